#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quelmor::ombre
{
/** The drop shadow of a card or a pill, exactly as juce::DropShadow (couleur, 20, { 0, 6 })
    draws it for `forme`, with its blur and its drawing each done once for what repeats.

    `g` draws into `image` (RGB, physical pixels) scaled by `echelle`, so that `forme` and
    `visible` (the clip) are in logical pixels; `reserveMasque` is the memory its mask is cut
    from, kept by the caller from one drawing to the next. */
void dessiner (juce::Graphics& g, juce::Image& image, juce::Image& reserveMasque, const juce::Path& forme,
               juce::Colour couleur, float echelle, juce::Rectangle<int> visible);
} // namespace quelmor::ombre

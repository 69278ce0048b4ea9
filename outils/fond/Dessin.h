#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quelmor::fond
{
/** The picture's size in pixels. */
inline constexpr int largeur = 1400;
inline constexpr int hauteur = 960;

/** The window's background: a dark warm gradient crossed by a bundle of thin orange lines,
    straight from the left edge, swelling into waves towards the right. RGB, and the same to the
    last bit at every call. */
juce::Image dessiner();
} // namespace quelmor::fond

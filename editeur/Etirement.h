#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quelmor
{
/** What g.drawImageTransformed (source, t) draws into `image`, which `g` draws into, pixel for
    pixel, for an RGB source and image (cleared) and a scale with a translation that covers the
    whole image, as fillDestination's does: JUCE's bilinear resampling at its medium quality, with
    the same integer sums taken one axis after the other, so that each source row's horizontal
    half is computed once for all the rows that read it. JUCE's edge tables give the outermost
    rows and columns coverages of their own: JUCE draws those itself, and any other case whole. */
void dessinerEtiree (juce::Graphics& g, juce::Image& image, const juce::Image& source, const juce::AffineTransform& t);
} // namespace quelmor

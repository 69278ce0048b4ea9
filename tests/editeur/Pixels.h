#pragma once

#include <juce_graphics/juce_graphics.h>

namespace essai
{
/** How many pixels of the image are not fully transparent. */
inline int pixelsVisibles (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return n;
}
} // namespace essai

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quelmor
{
/** A cleared `largeur` x `hauteur` corner of `reserve`, grown when too small: a live resize
    rebuilds at a new size every frame, and fresh memory of a few megabytes costs more to fault in
    than to clear. */
juce::Image coinEfface (juce::Image& reserve, juce::Image::PixelFormat format, int largeur, int hauteur);
} // namespace quelmor

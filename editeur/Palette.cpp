/*
 * Defines the two colour sets of the window and the pointer through which the card painters read
 * theirs. What stands on the picture goes through the function at the end, which gives the dark
 * set whichever of the two is current.
 */
#include "editeur/Palette.h"

namespace quelmor
{
// The values are positional, in the field order of Palette; both tables must follow that order.
const Palette paletteClaire {
    juce::Colour (0xffffffff), juce::Colour (0xffdddbe6), juce::Colour (0xffcbc8d8), juce::Colour (0xff17151f),
    juce::Colour (0xff4b485e), juce::Colour (0xff6d6a80), juce::Colour (0xff17151f), juce::Colour (0xffe11d48),
    juce::Colour (0xffea580c), juce::Colour (0xffa8a5ba), juce::Colour (0xc7eceaf2), juce::Colour (0xffffffff),
    juce::Colour (0xff17151f), juce::Colour (0xffc6c3d3),
};

const Palette paletteSombre {
    juce::Colour (0xff141414), juce::Colour (0xff262626), juce::Colour (0xff333333), juce::Colour (0xffe8e4dc),
    juce::Colour (0xffc8c4bc), juce::Colour (0x8ce8e4dc), juce::Colour (0xffffffff), juce::Colour (0xfffb7185),
    juce::Colour (0xfff97316), juce::Colour (0xff515151), juce::Colour (0x990a0a0a), juce::Colour (0x00000000),
    juce::Colour (0x00000000), juce::Colour (0x00000000),
};

const Palette* paletteCourante = &paletteSombre;

const Palette& paletteFond()
{
    return paletteCourante == &paletteClaire ? paletteSombre : *paletteCourante;
}
} // namespace quelmor

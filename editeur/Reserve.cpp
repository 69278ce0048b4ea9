/*
 * Lends a zeroed corner of an image kept by the caller, which only ever grows; the corner shares
 * its pixels, so the next call on the same reserve overwrites it.
 */
#include "editeur/Reserve.h"

#include <algorithm>
#include <cstring>

namespace quelmor
{
juce::Image coinEfface (juce::Image& reserve, juce::Image::PixelFormat format, int largeur, int hauteur)
{
    // `format` counts only when the image is made anew, so a reserve must keep to one format.
    if (reserve.getWidth() < largeur || reserve.getHeight() < hauteur)
        reserve = juce::Image (format, std::max (largeur, reserve.getWidth()), std::max (hauteur, reserve.getHeight()), false);
    auto s = reserve.getClippedImage ({ 0, 0, largeur, hauteur });
    const juce::Image::BitmapData bm (s, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < hauteur; ++y)
        std::memset (bm.getLinePointer (y), 0, (size_t) (largeur * bm.pixelStride));
    return s;
}
} // namespace quelmor

/*
 * Stretches an RGB picture over an RGB image with JUCE's own integer arithmetic, reusing work from
 * row to row. dessinerEtiree hands the cases it does not cover whole to JUCE; otherwise JUCE draws
 * the one-pixel border and the inner pixels are written straight into the image's memory. For
 * these, positionsJuce gives each column's place in the source, source rows are blended
 * horizontally into buffers, and two buffers are blended vertically. Output rows go downwards, so
 * one pair of buffers can serve several of them.
 */
#include "editeur/Etirement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace quelmor
{
namespace
{
using Octet = juce::uint8;

/** The 256ths of a source pixel JUCE's software renderer steps through along a span of `n` pixels
    whose ends map to `debut` and `fin`, `decalage` added: its Bresenham stepping, to the unit. */
void positionsJuce (int debut, int fin, int n, int decalage, std::vector<int>& positions)
{
    // `n` must be positive. The error term `modulo` stays in 1 - n to 0 between steps, and v gains
    // one more whenever it passes 0. From 0 to 10 in 4 steps: pas 2, reste 2, modulo -2, giving 0,
    // 2, 5, 7; `fin` itself is not reached.
    int pas = (fin - debut) / n, reste = (fin - debut) % n, modulo = reste, v = debut + decalage;
    if (modulo <= 0)
    {
        modulo += n;
        reste += n;
        --pas;
    }
    modulo -= n;
    positions.resize ((size_t) n);
    for (auto& p : positions)
    {
        p = v;
        modulo += reste;
        v += pas;
        if (modulo > 0)
        {
            modulo -= n;
            ++v;
        }
    }
}
} // namespace

void dessinerEtiree (juce::Graphics& g, juce::Image& image, const juce::Image& source, const juce::AffineTransform& t)
{
    const int lp = image.getWidth(), hp = image.getHeight();
    // Both scales must be this near 1 to count: a stretch along one axis alone is still resampled
    // here.
    const bool presqueTranslation = std::abs (t.mat00 - 1.0f) < 0.002f && std::abs (t.mat11 - 1.0f) < 0.002f;
    if (lp < 3 || hp < 3 || source.getFormat() != juce::Image::RGB || image.getFormat() != juce::Image::RGB
        || t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 <= 0.0f || t.mat11 <= 0.0f || presqueTranslation)
    {
        g.drawImageTransformed (source, t);
        return;
    }

    {
        juce::RectangleList<int> cadre;
        cadre.add ({ 0, 0, lp, 1 });
        cadre.add ({ 0, hp - 1, lp, 1 });
        cadre.add ({ 0, 1, 1, hp - 2 });
        cadre.add ({ lp - 1, 1, 1, hp - 2 });
        const juce::Graphics::ScopedSaveState etat (g);
        g.reduceClipRegion (cadre);
        g.drawImageTransformed (source, t);
    }

    // Every other row is one span from x = 1, of lp - 2 pixels, mapped through the inverse
    // transform from pixel centres as JUCE maps them.
    const auto inverse = t.inverted();
    // At least 1, thanks to the size test above; positionsJuce divides by it.
    const int n = lp - 2;
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    // Writes through this bypass `g`, so its clip and transform do not apply to them.
    const juce::Image::BitmapData dst (image, juce::Image::BitmapData::writeOnly);
    const int maxX = src.width - 1, maxY = src.height - 1;
    std::vector<int> positions, lx ((size_t) n), fx ((size_t) n);
    int debutJuce = 0, finJuce = 0, dedans0 = 0, dedans1 = 0;
    // Each horizontal half is at most 256 · 255 and each vertical sum under 2^24: the vertical
    // sums are exact in float, which multiplies four at a time where 32-bit integers would not.
    std::vector<std::int32_t> h0 ((size_t) n * 3), h1 ((size_t) n * 3), hBord ((size_t) n * 3);
    // The source rows held in h0 and h1; -1 matches no row, since they are compared only with a ly
    // of 0 or more.
    int rangH0 = -1, rangH1 = -1;

    const auto moitieHorizontale = [&] (int rang, std::vector<std::int32_t>& h)
    {
        const Octet* l = src.getLinePointer (rang);
        for (int k = dedans0; k < dedans1; ++k)
        {
            const Octet* p = l + lx[(size_t) k] * 3;
            // The weights sum to 256: position 700 is column 2 with b = 188, so a = 68 for column
            // 2 and 188 for column 3.
            const juce::uint32 b = (juce::uint32) fx[(size_t) k], a = 256u - b;
            for (int c = 0; c < 3; ++c)
                h[(size_t) k * 3 + (size_t) c] = (std::int32_t) (a * p[c] + b * p[c + 3]);
        }
    };

    for (int y = 1; y < hp - 1; ++y)
    {
        float x1 = 1.5f, y1 = (float) y + 0.5f, x2 = x1 + (float) n, y2 = y1;
        inverse.transformPoints (x1, y1, x2, y2);
        const int d = (int) (x1 * 256.0f), f = (int) (x2 * 256.0f);
        // With no shear the ends normally repeat from row to row; the columns are worked out again
        // only if rounding shifts them.
        if (y == 1 || d != debutJuce || f != finJuce)
        {
            debutJuce = d;
            finJuce = f;
            positionsJuce (d, f, n, -128, positions);
            dedans0 = n;
            dedans1 = 0;
            for (int k = 0; k < n; ++k)
            {
                lx[(size_t) k] = positions[(size_t) k] >> 8;
                fx[(size_t) k] = positions[(size_t) k] & 255;
                // Strictly below maxX, because the blend also reads the next column.
                if (juce::isPositiveAndBelow (lx[(size_t) k], maxX))
                {
                    dedans0 = std::min (dedans0, k);
                    dedans1 = k + 1;
                }
            }
            // With no column inside, this brings dedans0 from n to 0, so that bords visits each
            // column once, not twice.
            dedans0 = std::min (dedans0, dedans1);
            // The buffers were filled for the old columns.
            rangH0 = rangH1 = -1;
        }
        // Less half a pixel, to count from pixel centres: at scale 2, row 1 maps to 0.75, so 192 -
        // 128 = 64, which weighs rows 0 and 1 by 192 and 64.
        const int hy = (int) (y1 * 256.0f) - 128;
        const int ly = hy >> 8;
        const juce::uint32 by = (juce::uint32) (hy & 255), ay = 256u - by;
        const float fay = (float) ay, fby = (float) by;
        Octet* sortie = dst.getLinePointer (y) + 3;

        // The columns mapped before the source's first or past its last one.
        const auto bords = [&] (auto pixel)
        {
            for (int k = 0; k < dedans0; ++k)
                pixel (k, juce::jlimit (0, maxX, lx[(size_t) k]));
            for (int k = dedans1; k < n; ++k)
                pixel (k, juce::jlimit (0, maxX, lx[(size_t) k]));
        };

        if (juce::isPositiveAndBelow (ly, maxY))
        {
            if (rangH0 != ly)
            {
                // One source row further down, the old lower row becomes the upper one and only
                // the new lower row is computed.
                if (rangH1 == ly)
                    std::swap (h0, h1), rangH0 = ly;
                else
                    moitieHorizontale (rangH0 = ly, h0);
                moitieHorizontale (rangH1 = ly + 1, h1);
            }
            // 32768 is half of 65536, so the cast's truncation rounds to nearest; the largest sum
            // gives 255.5, hence 255.
            for (size_t i = (size_t) dedans0 * 3; i < (size_t) dedans1 * 3; ++i)
                sortie[i] = (Octet) (int) ((32768.0f + fay * (float) h0[i] + fby * (float) h1[i]) * (1.0f / 65536.0f));
            const Octet* haut = src.getLinePointer (ly);
            const Octet* bas = src.getLinePointer (ly + 1);
            bords ([&] (int k, int x)
            {
                for (int c = 0; c < 3; ++c)
                    sortie[k * 3 + c] = (Octet) ((128u + ay * haut[x * 3 + c] + by * bas[x * 3 + c]) >> 8);
            });
        }
        else
        {
            // Above the first row's centre or from the last one's on, a single row is read. It
            // goes to hBord, leaving the pair in h0 and h1 valid.
            const int rang = ly < 0 ? 0 : maxY;
            moitieHorizontale (rang, hBord);
            for (size_t i = (size_t) dedans0 * 3; i < (size_t) dedans1 * 3; ++i)
                sortie[i] = (Octet) ((128 + hBord[i]) >> 8);
            const Octet* l = src.getLinePointer (rang);
            bords ([&] (int k, int x) { std::memcpy (sortie + k * 3, l + x * 3, 3); });
        }
    }
}
} // namespace quelmor

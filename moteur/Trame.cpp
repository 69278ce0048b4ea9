/*
 * Computes the window values for a frame and picks the frame's FFT order from the sample rate.
 */
#include "moteur/Trame.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace quelmor
{
namespace
{
constexpr double deuxPi = juce::MathConstants<double>::twoPi;

constexpr int ordreDeBase = 11;             // 2048 points
constexpr double plafondOrdreDeBase = 56000.0; // Hz: 44.1 and 48 kHz keep the base order
} // namespace

template <typename T>
std::vector<T> calculerFenetre (FormeFenetre forme, int n)
{
    // For n = 4 the periodic Hann is 0, 0.5, 1, 0.5; the symmetric one reaches 0 again at its last
    // value, which needs n above 1.
    const T periode = static_cast<T> (forme == FormeFenetre::hannSymetrique ? n - 1 : n);
    std::vector<T> w ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const T hann = T (0.5) - T (0.5) * std::cos (T (deuxPi) * static_cast<T> (i) / periode);
        w[(size_t) i] = forme == FormeFenetre::racineHannPeriodique ? std::sqrt (hann) : hann;
    }
    return w;
}

// The template's body is visible here alone, so a further type needs its own line.
template std::vector<float> calculerFenetre<float> (FormeFenetre, int);
template std::vector<double> calculerFenetre<double> (FormeFenetre, int);

int ordreTrame (double frequenceEch) noexcept
{
    if (frequenceEch <= plafondOrdreDeBase)
        return ordreDeBase;
    // 96 kHz gives order 12, 4096 points; 192 kHz gives 13, 8192 points.
    return frequenceEch <= 2.0 * plafondOrdreDeBase ? ordreDeBase + 1 : ordreDeBase + 2;
}
} // namespace quelmor

/*
 * Synthesises the demo sound sample by sample. A vibrato tone, shaped by an envelope, is shared by
 * both channels; each channel then adds its own noise and its own pair of resonators. The finished
 * buffer is scaled to a fixed peak.
 */
#include "outils/rendu/Demo.h"

#include <cmath>
#include <vector>

namespace quelmor::rendu
{
namespace
{
constexpr double deuxPi = juce::MathConstants<double>::twoPi;
constexpr double fondamentale = 220.0;
constexpr double vibratoHz = 5.0;
constexpr double vibratoProfondeur = 0.006;   // relative pitch swing
constexpr double attaque = 0.25, extinction = 0.6;   // seconds
constexpr double niveauTon = 0.3;
constexpr float niveauBruit = 0.004f;
constexpr float niveauExcitation = 0.5f;      // broadband drive that keeps the modes ringing
constexpr float crete = 0.7f;                  // about -3 dBFS
constexpr juce::int64 graine = 0x50A0D41;

struct Mode
{
    // Centre in Hz, and centre divided by bandwidth: 1700 Hz with a q of 60 is about 28 Hz wide.
    double frequence, q;
    float gain;
};

// The two resonances the demo exists to show: narrow, fixed, well above the harmonics' floor.
constexpr Mode modes[] = { { 1700.0, 60.0, 10.0f }, { 3400.0, 80.0, 8.0f } };

// Two-pole band-pass (constant 0 dB peak): a narrow body or room mode.
struct Resonateur
{
    Resonateur (const Mode& m, double frequenceEch) : gain (m.gain)
    {
        // The coefficients are divided by a0 once here, so that traiter need not do it for each
        // sample.
        const double w = deuxPi * m.frequence / frequenceEch;
        const double alpha = std::sin (w) / (2.0 * m.q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }

    float traiter (float x)
    {
        // The x1 term is missing because its coefficient is zero in this filter, and that of x2 is
        // -b0. The shifts below must move the older value first, or x1 and y1 would be lost.
        const double y = b0 * (x - x2) - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x;
        y2 = y1; y1 = y;
        return gain * (float) y;
    }

    double b0 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float gain;
};
} // namespace

juce::AudioBuffer<float> genererDemo (double frequenceEch, double secondes)
{
    const int n = (int) std::lround (frequenceEch * secondes);
    juce::AudioBuffer<float> demo (2, n);
    juce::Random hasard (graine);

    // Keeps the top harmonic below half the sample rate, even with vibrato. At 48000 Hz the
    // quotient is 98, so 40 wins; at 8000 Hz it is 16, whose harmonic lies near 3520 Hz.
    const int harmoniques = juce::jmin (40, (int) (0.45 * frequenceEch / fondamentale));
    std::vector<Resonateur> resonateurs[2];
    for (auto& r : resonateurs)
        for (const auto& m : modes)
            r.emplace_back (m, frequenceEch);

    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / frequenceEch;
        const double f = fondamentale * (1.0 + vibratoProfondeur * std::sin (deuxPi * vibratoHz * t));
        // The pitch moves, so the phase is summed step by step. Wrapping it at a full turn does
        // not disturb the harmonics, as k is whole.
        phase = std::fmod (phase + deuxPi * f / frequenceEch, deuxPi);

        // Sawtooth-like: harmonic k at 1/k.
        double ton = 0.0;
        for (int k = 1; k <= harmoniques; ++k)
            ton += std::sin (k * phase) / k;

        // The smallest of the three wins: over 4 s the level is 0.5 at 0.125 s, 1 from 0.25 s to
        // 3.4 s, and 0.5 again at 3.7 s.
        const double enveloppe = juce::jmin (1.0, t / attaque, (secondes - t) / extinction);
        const float source = (float) (niveauTon * enveloppe * ton);

        for (int c = 0; c < 2; ++c)
        {
            const float bruit = niveauBruit * (2.0f * hasard.nextFloat() - 1.0f);
            const float excitation = source + niveauExcitation * (2.0f * hasard.nextFloat() - 1.0f);
            float y = source + bruit;
            for (auto& r : resonateurs[c])
                y += r.traiter (excitation);
            demo.setSample (c, i, y);
        }
    }

    // The peak is taken over both channels, so one gain keeps their balance. The test avoids
    // dividing by zero on an empty buffer.
    const float max = demo.getMagnitude (0, n);
    if (max > 0.0f)
        demo.applyGain (crete / max);
    return demo;
}
} // namespace quelmor::rendu

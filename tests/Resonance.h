#pragma once

// Seeded material for the tests that run the whole Auto: something it should find and correct.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace essai
{
/** Pink-ish noise with a narrow band ringing at 2.5 kHz, some 20 dB above the noise around it,
    the same on every channel. */
inline juce::AudioBuffer<float> passageResonant (double frequenceEch, double secondes, int canaux = 2)
{
    const int n = (int) std::lround (frequenceEch * secondes);
    juce::AudioBuffer<float> son (canaux, n);
    juce::Random hasard (2500);

    // A 30 Hz wide two-pole resonator on noise of its own.
    const double rayon = std::exp (-juce::MathConstants<double>::pi * 30.0 / frequenceEch);
    const double a1 = 2.0 * rayon * std::cos (juce::MathConstants<double>::twoPi * 2500.0 / frequenceEch);
    double y1 = 0.0, y2 = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0; // three leaky integrators: about 3 dB less per octave

    for (int i = 0; i < n; ++i)
    {
        const double blanc = hasard.nextDouble() * 2.0 - 1.0;
        b0 = 0.99765 * b0 + 0.0990460 * blanc;
        b1 = 0.96300 * b1 + 0.2965164 * blanc;
        b2 = 0.57000 * b2 + 1.0526913 * blanc;
        const double rose = b0 + b1 + b2 + 0.1848 * blanc;

        const double y = (1.0 - rayon) * (hasard.nextDouble() * 2.0 - 1.0) + a1 * y1 - rayon * rayon * y2;
        y2 = y1;
        y1 = y;

        for (int c = 0; c < canaux; ++c)
            son.setSample (c, i, (float) (0.05 * rose + 0.5 * y));
    }
    return son;
}
} // namespace essai

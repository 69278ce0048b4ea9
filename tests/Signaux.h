#pragma once

// Seeded test material shared by the golden references: every run makes the same samples.

#include "outils/rendu/Demo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>

namespace essai
{
/** A drum-like loop, mono: a kick (a falling sine thump) on every beat, a noisy snare with a
    ringing shell on the off-beats and a short bright hat on every eighth, at 120 BPM. */
inline juce::AudioBuffer<float> signalBatterie (double frequenceEch, double secondes)
{
    const int n = (int) std::lround (frequenceEch * secondes);
    juce::AudioBuffer<float> son (1, n);
    juce::Random hasard (20261215);
    const double croche = 0.25; // s
    double bruitPasseHaut = 0.0, precedent = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double t = i / frequenceEch;
        const int numero = (int) (t / croche);
        const double u = t - numero * croche; // time since this eighth began

        double x = 0.0;
        if (numero % 2 == 0) // kick
            x += 0.8 * std::exp (-u * 18.0) * std::sin (juce::MathConstants<double>::twoPi * (50.0 * u + 60.0 * (1.0 - std::exp (-u * 30.0)) / 30.0));

        const double bruit = hasard.nextDouble() * 2.0 - 1.0;
        if (numero % 4 == 2) // snare: noise and a 190 Hz shell
            x += std::exp (-u * 25.0) * (0.35 * bruit + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 190.0 * u));

        // Hat: high-passed noise, very short.
        bruitPasseHaut = 0.6 * (bruitPasseHaut + bruit - precedent);
        precedent = bruit;
        x += 0.25 * std::exp (-u * 90.0) * bruitPasseHaut;

        son.setSample (0, i, (float) x);
    }
    return son;
}

/** A voice-like vowel, mono: a glottal pulse train around 180 Hz with vibrato and a slow glide,
    through three formant resonators, with a little breath noise. */
inline juce::AudioBuffer<float> signalVoix (double frequenceEch, double secondes)
{
    const int n = (int) std::lround (frequenceEch * secondes);
    juce::AudioBuffer<float> son (1, n);
    juce::Random hasard (1801);

    struct Formant { double f, largeur, gain; double y1 = 0.0, y2 = 0.0; };
    Formant formants[] = { { 700.0, 90.0, 1.0 }, { 1200.0, 110.0, 0.5 }, { 2600.0, 160.0, 0.25 } };

    double phase = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / frequenceEch;
        const double f0 = 180.0 * (1.0 + 0.1 * t / secondes) * (1.0 + 0.01 * std::sin (juce::MathConstants<double>::twoPi * 5.5 * t));
        phase += f0 / frequenceEch;
        phase -= std::floor (phase);

        // A sharp-closing pulse and some breath.
        const double source = (phase < 0.6 ? std::sin (juce::MathConstants<double>::pi * phase / 0.6) : 0.0) - 0.38
                            + 0.02 * (hasard.nextDouble() * 2.0 - 1.0);

        double x = 0.0;
        for (auto& r : formants)
        {
            const double rayon = std::exp (-juce::MathConstants<double>::pi * r.largeur / frequenceEch);
            const double a1 = 2.0 * rayon * std::cos (juce::MathConstants<double>::twoPi * r.f / frequenceEch);
            const double y = (1.0 - rayon) * source + a1 * r.y1 - rayon * rayon * r.y2;
            r.y2 = r.y1;
            r.y1 = y;
            x += r.gain * y;
        }

        const double enveloppe = std::min (1.0, t / 0.05) * std::min (1.0, (secondes - t) / 0.05);
        son.setSample (0, i, (float) (0.5 * enveloppe * x));
    }
    return son;
}

struct SignalDeReference
{
    const char* nom;
    std::function<juce::AudioBuffer<float> (double frequenceEch, double secondes)> generer;
};

inline const SignalDeReference signauxDeReference[] = {
    { "demo", [] (double f, double s) { return quelmor::rendu::genererDemo (f, s); } },
    { "batterie", signalBatterie },
    { "voix", signalVoix },
};

/** Where the references are kept, and whether this run writes them instead of reading them:
    SONADRIN_REGENERER_REFERENCES=1, only for a change of sound that its commit says. */
inline juce::File dossierReferences() { return juce::File (SONADRIN_REFERENCES); }
inline bool regenererReferences() { return juce::SystemStats::getEnvironmentVariable ("SONADRIN_REGENERER_REFERENCES", {}) == "1"; }
} // namespace essai

#pragma once

// Seeded synthetic passages: every run makes the same samples. Plain C++ on JUCE's audio
// buffers, for the tests and the benchmarks alike.

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <vector>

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

/** A two-pole resonator's state, unity gain at its centre. */
struct Resonateur
{
    Resonateur (double frequence, double q, double frequenceEch)
    {
        const double w = juce::MathConstants<double>::twoPi * frequence / frequenceEch;
        const double alpha = std::sin (w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        b0 = alpha / a0;
        a1 = -2.0 * std::cos (w) / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double operator() (double x)
    {
        const double y = b0 * (x - x2) - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
    double b0, a1, a2, x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

/** Noise falling gently with frequency, with resonances of quality `q` that ring `gain` times
    above it at the given frequencies; the channels hold independent noise through the same resonances. */
inline juce::AudioBuffer<float> signalResonant (double frequenceEch, double secondes, const std::vector<double>& resonances,
                                               int canaux = 2, double gain = 4.0, double q = 40.0,
                                               juce::int64 graine = 4242)
{
    const int n = (int) std::lround (frequenceEch * secondes);
    juce::AudioBuffer<float> son (canaux, n);
    juce::Random hasard (graine);
    for (int c = 0; c < canaux; ++c)
    {
        std::vector<Resonateur> filtres;
        for (const double f : resonances)
            filtres.emplace_back (f, q, frequenceEch);
        const double coupure = std::exp (-juce::MathConstants<double>::twoPi * 1500.0 / frequenceEch);
        double grave = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double blanc = hasard.nextDouble() * 2.0 - 1.0;
            grave = coupure * grave + (1.0 - coupure) * blanc;
            const double fond = 0.3 * blanc + 1.5 * grave;
            double x = fond;
            for (auto& f : filtres)
                x += gain * f (fond);
            son.setSample (c, i, (float) (0.2 * x));
        }
    }
    return son;
}

/** A pad, stereo: a sustained three-note chord of soft saw-like tones whose level breathes
    slowly, over a little noise. */
inline juce::AudioBuffer<float> signalNappe (double frequenceEch, double secondes)
{
    const int n = (int) std::lround (frequenceEch * secondes);
    juce::AudioBuffer<float> son (2, n);
    juce::Random hasard (7);
    const double notes[] = { 220.0, 277.18, 329.63, 440.0 * 1.001 };
    for (int i = 0; i < n; ++i)
    {
        const double t = i / frequenceEch;
        double x = 0.0;
        for (const double f : notes)
            for (int k = 1; k <= 12; ++k)
                x += std::sin (juce::MathConstants<double>::twoPi * k * f * t) / (k * k * 0.7 + 0.3 * k);
        const double souffle = 0.75 + 0.25 * std::sin (juce::MathConstants<double>::twoPi * 0.3 * t);
        for (int c = 0; c < 2; ++c)
            son.setSample (c, i, (float) (0.12 * souffle * x + 0.01 * (hasard.nextDouble() * 2.0 - 1.0)));
    }
    return son;
}
} // namespace essai

#pragma once

// What the Auto tests share: a stand-in analysis, a passage whose every sample is known, and
// waiting for the worker without timing anything.

#include "autoreglage/Auto.h"
#include "commun/Texte.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <thread>

namespace quelmor::autoreglage
{
inline void PrintTo (EtatAuto etat, std::ostream* flux)
{
    const char* const noms[] = { "Repos", "Ecoute", "Calcul", "Applique", "Echec" };
    *flux << noms[(int) etat];
}
} // namespace quelmor::autoreglage

namespace essai
{
using quelmor::fr;

/** Sample t of channel c of the test passage: never below the silence threshold, and each channel
    different, so that a misplaced or misrouted sample shows. */
inline float echantillon (int c, int t) { return 0.1f + 0.4f * (float) (t % 997) / 997.0f + 0.25f * (float) c; }

/** The next n samples of the passage from position t, on `canaux` channels, scaled. */
inline juce::AudioBuffer<float> bloc (int canaux, int t, int n, float echelle = 1.0f)
{
    juce::AudioBuffer<float> b (canaux, n);
    for (int c = 0; c < canaux; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, echelle * echantillon (c, t + i));
    return b;
}

/** Polls a condition the worker makes true; the generous limit only keeps a broken run from hanging. */
template <typename Condition>
bool attendre (Condition condition)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > limite)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

/** Capture channel c holds input channel min(c, entree − 1) of the passage, from its start. */
inline void verifierPassage (const juce::AudioBuffer<float>& recu, int canauxEntree, int n)
{
    ASSERT_EQ (recu.getNumSamples(), n);
    for (int c = 0; c < recu.getNumChannels(); ++c)
        for (int t = 0; t < n; ++t)
            ASSERT_EQ (recu.getSample (c, t), echantillon (std::min (c, canauxEntree - 1), t)) << c << " " << t;
}
} // namespace essai

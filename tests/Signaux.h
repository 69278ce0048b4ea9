#pragma once

// Seeded test material shared by the golden references: every run makes the same samples.

#include "tests/Passages.h"
#include "outils/rendu/Demo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>

namespace essai
{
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

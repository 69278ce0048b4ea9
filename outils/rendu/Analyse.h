#pragma once

#include "processeur/SonadrinProcessor.h"

#include <iosfwd>

namespace quelmor::rendu
{
/** Plays `entree` to the processor's Auto the way a host would, without rendering: the Auto
    keeps the first six seconds of sound, and what its analysis measures on them (statistics,
    tone profile, category for the track name `piste`) is written in French on `journal`.
    Returns an empty string, or the French error message. */
juce::String analyser (SonadrinProcessor& processeur, const juce::File& entree, const juce::String& piste,
                       int bloc, std::ostream& journal);

/** The report on one passage, as `analyser` writes it. */
juce::String decrirePassage (const juce::AudioBuffer<float>& passage, double frequence, const juce::String& piste);
} // namespace quelmor::rendu

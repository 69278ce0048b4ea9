#pragma once

#include "processeur/SonadrinProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iosfwd>
#include <memory>

namespace quelmor::rendu
{
/** Plays `entree` to the processor's Auto the way a host would, without rendering: the Auto
    keeps the first six seconds of sound, and what its analysis measures on them (statistics,
    tone profile, category for the track name `piste`) is written in French on `journal`.
    Returns an empty string, or the French error message. */
juce::String analyser (SonadrinProcessor& processeur, const juce::File& entree, const juce::String& piste,
                       int bloc, std::ostream& journal);

/** Lets the processor's Auto choose the settings for `entree`: its own analysis, with the
    processor's "equilibre" and "brillance" and the track name `piste`, on the first six seconds
    of sound fed as `analyser` feeds them. On success the chosen values are set on the processor's
    parameters, and the Auto's summary and those values are written in French on `journal`.
    Returns an empty string, or the French error message (the Auto's own for a failed analysis). */
juce::String reglerAutomatiquement (SonadrinProcessor& processeur, const juce::File& entree,
                                    const juce::String& piste, int bloc, std::ostream& journal);

/** The same on a sound not yet written, heard as a WAV file of `bits` bits would hold it and
    named `nom` in the report. */
juce::String reglerAutomatiquement (SonadrinProcessor& processeur, const juce::AudioBuffer<float>& son,
                                    double frequence, int bits, const juce::String& nom,
                                    const juce::String& piste, int bloc, std::ostream& journal);

/** Opens a sound file the way the tools read one (WAV, AIFF or FLAC); null with the French
    message in `erreur` when it is missing or unreadable. */
std::unique_ptr<juce::AudioFormatReader> ouvrirSon (const juce::File& entree, juce::String& erreur);

/** The report on one passage, as `analyser` writes it. */
juce::String decrirePassage (const juce::AudioBuffer<float>& passage, double frequence, const juce::String& piste);
} // namespace quelmor::rendu

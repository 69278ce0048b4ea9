#pragma once

#include "processeur/SonadrinProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iosfwd>

namespace quelmor::rendu
{
/** Runs the whole of `entree` through the processor in host blocks of `bloc` samples and writes
    the result, time-aligned and of the same length, format, rate, bit depth and channel count.
    With no `sortie`, writes "<entree>-corrige.<ext>" next to the input. Reports in French on
    `journal`. Returns an empty string, or the French error message; on error neither the
    output nor its temporary file is left behind. */
juce::String rendre (SonadrinProcessor& processeur, const juce::File& entree, juce::File sortie,
                     int bloc, std::ostream& journal);

/** Writes a buffer as a WAV file through the same temporary-then-rename path. */
juce::String ecrireWav (const juce::AudioBuffer<float>& audio, double frequence, int bits,
                        const juce::File& fichier);
} // namespace quelmor::rendu

#pragma once

#include "processeur/SonadrinProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <iosfwd>

namespace quelmor::rendu
{
/** What a caller follows of a render, both optional: its progress (the part of the input done,
    0 … 1, after each block) and a flag that stops it between two blocks. */
struct Suivi
{
    std::function<void (double part)> progression;
    const std::atomic<bool>* arret = nullptr;
};

/** Runs the whole of `entree` through the processor in host blocks of `bloc` samples and writes
    the result, time-aligned and of the same length, format, rate, bit depth and channel count.
    With no `sortie`, writes "<entree>-corrige.<ext>" next to the input. Reports in French on
    `journal`. Returns an empty string, or the French error message; on error, and when
    stopped, neither the output nor its temporary file is left behind. */
juce::String rendre (SonadrinProcessor& processeur, const juce::File& entree, juce::File sortie,
                     int bloc, std::ostream& journal, const Suivi& suivi = {});

/** The duration of a sound file in seconds, 0 when it cannot be read. */
double dureeDe (const juce::File& fichier);

/** Writes a buffer as a WAV file through the same temporary-then-rename path. */
juce::String ecrireWav (const juce::AudioBuffer<float>& audio, double frequence, int bits,
                        const juce::File& fichier);
} // namespace quelmor::rendu

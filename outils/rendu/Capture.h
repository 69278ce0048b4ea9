#pragma once

#include "processeur/SonadrinProcessor.h"

namespace quelmor::rendu
{
inline constexpr int largeurCapture = 700, hauteurCapture = 480;

/** Plays `son` through the processor in host blocks, as a host would, then opens the plug-in's
    window at `largeur` × `hauteur` in this process, lets its timer tick once so that it shows
    what the engine last saw, and writes it as a PNG picture. Returns an empty string, or the
    French error message; on error no picture is left behind. Message thread. */
juce::String capturerEditeur (SonadrinProcessor& processeur, const juce::AudioBuffer<float>& son, double frequence,
                              int bloc, int largeur, int hauteur, const juce::File& image);
} // namespace quelmor::rendu

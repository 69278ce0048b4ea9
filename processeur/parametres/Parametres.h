#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quelmor::parametres
{
// Parameter IDs, in the order hosts list them.
inline constexpr const char* resonances = "resonances";
inline constexpr const char* equilibre = "equilibre";
inline constexpr const char* brillance = "brillance";
inline constexpr const char* retrait = "retrait";
inline constexpr const char* mode = "mode";
inline constexpr const char* profondeur = "profondeur";
inline constexpr const char* bas = "bas";
inline constexpr const char* haut = "haut";

inline constexpr const char* const ordre[] = { resonances, equilibre, brillance, retrait,
                                               mode, profondeur, bas, haut };

/** The eight parameters, created once in the processor's constructor. */
juce::AudioProcessorValueTreeState::ParameterLayout creerDisposition();

/** Logarithmic range of "bas" and "haut": 1 Hz steps below 1 kHz, 10 Hz steps above. */
juce::NormalisableRange<float> plageFrequence (float debut, float fin);

/** The legal value nearest to v within [debut, fin]. */
float valeurLegale (float debut, float fin, float v);

/** "20 Hz", "999 Hz", "1,5 kHz", "12,34 kHz": shared with the editor's zone display. */
juce::String texteFrequence (float hz);

/** Reads back what texteFrequence writes, with a comma or a point, a bare number in Hz or a
    "k" for kHz ("1,5 kHz", "4.5k", "999"), case and spaces forgiven; any other text is read as a
    plain number in Hz, as the framework would. NaN for a text JUCE's reader would overflow on. */
float lireFrequence (const juce::String& texte);
} // namespace quelmor::parametres

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the processor gives the instance network: its parameter list, and the two ways a leader
// sets a parameter. Every change is a host-recorded gesture.
namespace quelmor::services
{
/** One entry per ranged parameter, in the processor's order: "id", "nom", "valeur", "brut",
    "texte", "pas". */
juce::var listeParametres (const juce::AudioProcessor& processeur);

/** Sets a parameter from a normalised value, clamped to 0 … 1. Unknown IDs and NaN do nothing. */
void reglerNormalise (juce::AudioProcessorValueTreeState& etat, const juce::String& id, float valeur);

/** Sets a parameter from a value in its own units, clamped to its range and made legal. */
void reglerBrut (juce::AudioProcessorValueTreeState& etat, const juce::String& id, float valeur);
} // namespace quelmor::services

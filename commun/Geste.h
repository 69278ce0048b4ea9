#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Parameter changes that do not come from an editor control: each one is wrapped in a begin and
// an end change gesture so that hosts record it. Message thread.
namespace quelmor::geste
{
/** Sets a normalised value, clamped to 0 … 1. NaN does nothing. */
void reglerNormalise (juce::RangedAudioParameter& parametre, float normalise);

/** Sets a value in the parameter's own units, clamped to its range and made legal. NaN does nothing. */
void reglerBrut (juce::RangedAudioParameter& parametre, float valeur);

/** The current value in the parameter's own units, legal. */
float lireBrut (const juce::RangedAudioParameter& parametre);
} // namespace quelmor::geste

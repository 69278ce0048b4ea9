#pragma once

#include "outils/rendu/Arguments.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace quelmor::rendu
{
/** Sets each parameter from its typed text the way a host does: plain value, then the
    parameter's own normalisation, then setValueNotifyingHost. Out-of-range values are
    clamped by the parameter. Returns an empty string, or the French error message for the
    first text that is not a value of its parameter. */
juce::String appliquerReglages (juce::AudioProcessorValueTreeState& parametres,
                                const std::vector<Reglage>& reglages);

/** One line per parameter in host order: its name and its current value as the host shows it. */
juce::StringArray decrireReglages (juce::AudioProcessorValueTreeState& parametres);

/** The same lines for the given parameters only, in the given order; unknown IDs are left out. */
juce::StringArray decrireReglages (juce::AudioProcessorValueTreeState& parametres,
                                   const juce::StringArray& identifiants);

/** The French usage text printed by --aide, with each parameter's range and default. */
juce::String texteAide (juce::AudioProcessorValueTreeState& parametres);
} // namespace quelmor::rendu

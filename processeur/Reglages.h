#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace quelmor
{
/** An ordered list of (parameter ID, value). Whether the values are normalised or plain is
    fixed by the list's user: the A/B memories hold normalised values. */
using Reglages = std::vector<std::pair<juce::String, float>>;

/** "id=0.600000;id=…": each value with exactly six decimals, rounded half up. */
juce::String texteReglages (const Reglages& reglages);

/** Reads a text form. A piece without "=" carries no value and is skipped; a value that is not
    a number reads as 0. IDs are not checked here. */
Reglages lireReglages (const juce::String& texte);
} // namespace quelmor

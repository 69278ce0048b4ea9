#pragma once

#include "commun/Reglages.h"

namespace quelmor
{
/** "id=0.600000;id=…": each value with exactly six decimals, rounded half up. */
juce::String texteReglages (const Reglages& reglages);

/** Reads a text form. A piece without "=" carries no value and is skipped; a value that is not
    a number reads as 0; a decimal comma reads as a point. IDs are not checked here. */
Reglages lireReglages (const juce::String& texte);
} // namespace quelmor

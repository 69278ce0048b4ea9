#pragma once

namespace quelmor
{
/** Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. JUCE's own check
    lets overlong forms through and its strings then miscount them, so no text from outside
    (a saved project, a network peer) becomes a string without passing this. */
bool estUtf8 (const char* texte, int octets);
} // namespace quelmor

#pragma once

#include <juce_core/juce_core.h>

namespace quelmor
{
/** A French text, written as it reads in these UTF-8 sources. */
inline juce::String fr (const char* utf8) { return juce::String::fromUTF8 (utf8); }
} // namespace quelmor

#pragma once

#include <juce_core/juce_core.h>

namespace quelmor::chef
{
/** The console's French texts, written as they read in these UTF-8 sources. */
inline juce::String fr (const char* utf8) { return juce::String::fromUTF8 (utf8); }
} // namespace quelmor::chef

#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace quelmor
{
/** An ordered list of (parameter ID, value). Whether the values are normalised or plain is
    fixed by the list's user: the A/B memories hold normalised values, the Auto plain ones. */
using Reglages = std::vector<std::pair<juce::String, float>>;
} // namespace quelmor

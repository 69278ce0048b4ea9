#pragma once

// Frames made by hand, apart from the code's own encoder and decoder, so that the tests and the
// code cannot share one mistake.

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace essai
{
inline constexpr juce::uint32 magie = 0x5155454C;
inline constexpr juce::uint32 maximum = 1u << 20;

inline void ajouter32 (std::string& octets, juce::uint32 v)
{
    for (int i = 0; i < 4; ++i)
        octets += (char) ((v >> (8 * i)) & 0xFF);
}

inline juce::uint32 lire32 (const char* octets)
{
    juce::uint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (unsigned char) octets[i];
    return v;
}

inline std::string trame (const std::string& charge, juce::uint32 nombre = magie, std::optional<juce::uint32> longueur = {})
{
    std::string t;
    ajouter32 (t, nombre);
    ajouter32 (t, longueur.value_or ((juce::uint32) charge.size()));
    return t + charge;
}
} // namespace essai

#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

namespace quelmor::reseau
{
/** A peer that claims a longer payload is cut off before anything that size is allocated. */
inline constexpr juce::uint32 chargeMaximum = 1u << 20;

/** The frame carrying a message: magic number, payload length, one line of JSON. */
juce::MemoryBlock trame (const juce::var& message);

/** Cuts a peer's byte stream into payloads, however the bytes happen to arrive. */
class Decodeur
{
public:
    enum class Etat
    {
        incomplet,   // wait for more bytes
        charge,      // a payload was taken out
        magieFausse, // not our protocol
        tropLongue   // claims more than chargeMaximum
    };

    void ajouter (const void* octets, size_t taille);

    /** The next complete payload; empty frames are skipped. The two faults are final: once the
        stream lost its framing nothing after it can be trusted. */
    Etat extraire (juce::MemoryBlock& charge);

    /** Adds bytes as a read brought them and hands each payload now complete to `traiter`; false
        once the stream has lost its framing. */
    bool recevoir (const void* octets, size_t taille, const std::function<void (const juce::MemoryBlock&)>& traiter);

private:
    std::string tampon;
    Etat faute = Etat::incomplet;
};
} // namespace quelmor::reseau

#pragma once

#include "reseau/Trames.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace quelmor::reseau
{
/** One connection of the instance network, either side's: frames out, each given a bounded time,
    and frames in through one decoder. One thread receives; anyone may send or close. */
class Liaison
{
public:
    /** `patience`: the milliseconds a frame may wait for room before the peer counts as no
        longer reading. */
    Liaison (std::unique_ptr<juce::StreamingSocket> socket, int patience);
    ~Liaison();

    /** Sends the whole frame within the patience, or closes the connection: a peer that leaves
        it unread has stopped reading, and is cut off rather than allowed to stall the sender.
        `abandonner`, asked while the frame waits for room, cuts the wait short the same way. */
    bool envoyer (const juce::MemoryBlock& trame, const std::function<bool()>& abandonner = nullptr);

    /** Hands each payload that came within `attente` ms to `traiter`; false once the connection
        is closed, by either side, or its stream lost its framing (it is then closed). */
    bool recevoir (int attente, const std::function<void (const juce::MemoryBlock&)>& traiter);

    bool ouverte() const noexcept { return ! coupee; }
    void fermer();

private:
    /** The caller holds the lock. */
    void couper();

    std::unique_ptr<juce::StreamingSocket> socket;
    const int patience;
    Decodeur decodeur; // the receiving thread's
    std::mutex verrou; // a close never lands in the middle of a send
    std::atomic<bool> coupee { false };

    JUCE_DECLARE_NON_COPYABLE (Liaison)
};
} // namespace quelmor::reseau

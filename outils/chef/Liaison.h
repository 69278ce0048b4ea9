#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace quelmor::chef
{
/** One member's connection. Its reader thread alone reads and closes it; anyone may send. */
class Liaison
{
public:
    explicit Liaison (std::unique_ptr<juce::StreamingSocket> socket);
    ~Liaison();

    /** Sends the whole frame or nothing usable: a member that cannot take a frame at once has
        stopped reading, and is cut off rather than allowed to stall the console. */
    bool envoyer (const juce::var& message);

    /** Bytes that came within `attente` ms: how many, 0 if none, -1 once the member is gone. */
    int lire (void* ou, int taille, int attente);

    void fermer();

private:
    std::unique_ptr<juce::StreamingSocket> socket;
    std::mutex verrou; // a close never lands in the middle of a send
    std::atomic<bool> coupee { false };

    JUCE_DECLARE_NON_COPYABLE (Liaison)
};
} // namespace quelmor::chef

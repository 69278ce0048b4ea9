#pragma once

namespace quelmor::reseau
{
/** The pauses of the member's thread between two rounds. A host's member pauses in real time; a
    test's pauses until the test moves its time on, so the member takes a round when told to.
    One member, one Attente: an interruption is meant for the thread that pauses on it. */
class Attente
{
public:
    virtual ~Attente() = default;

    /** Returns once `ms` milliseconds have passed, or at once after interrompre(). */
    virtual void attendre (int ms) = 0;

    /** Ends the pause under way and every later one: the member is stopping. Any thread. */
    virtual void interrompre() = 0;
};
} // namespace quelmor::reseau

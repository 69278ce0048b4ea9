#pragma once

#include "reseau/Attente.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace essai
{
/** Real milliseconds a network test waits for what should come at once: only a fault uses them
    up, whatever the load. Far beyond a search of six ports that each use up their time-out. */
inline constexpr int garde = 30000;

/** A member's time that moves only when the test moves it: each pause of the member lasts until
    the test ends it, so the member takes its rounds when the test says. The test waits in real
    time only for the member to reach a pause. */
class AttenteManuelle : public quelmor::reseau::Attente
{
public:
    void attendre (int ms) override
    {
        std::unique_lock<std::mutex> verrou (acces);
        const int numero = ++commencees;
        duree = ms;
        changement.notify_all();
        changement.wait (verrou, [&] { return finies >= numero || interrompue; });
    }

    void interrompre() override
    {
        const std::lock_guard<std::mutex> verrou (acces);
        interrompue = true;
        changement.notify_all();
    }

    /** The length in ms of the pause the member is in, once it is in one; 0 when it never is. */
    int pause()
    {
        std::unique_lock<std::mutex> verrou (acces);
        return enPause (verrou) ? duree : 0;
    }

    /** Moves time to the end of the pause under way, once there is one, and returns at once:
        the member is then on its next round. False when it never paused. */
    bool finir()
    {
        std::unique_lock<std::mutex> verrou (acces);
        if (! enPause (verrou))
            return false;
        finies = commencees;
        changement.notify_all();
        return true;
    }

    /** One round: ends the pause under way and returns the length of the next, once the member
        is in it (anything the round sends has then been sent); 0 when it never gets there. */
    int tour() { return finir() ? pause() : 0; }

private:
    bool enPause (std::unique_lock<std::mutex>& verrou)
    {
        return changement.wait_for (verrou, std::chrono::milliseconds (garde), [this] { return commencees > finies; });
    }

    std::mutex acces;
    std::condition_variable changement;
    int commencees = 0; // pauses begun by the member
    int finies = 0;     // pauses ended by the test
    int duree = 0;      // ms asked for by the latest pause
    bool interrompue = false;
};
} // namespace essai

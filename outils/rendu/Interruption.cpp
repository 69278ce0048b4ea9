/*
 * Turns requests to stop into one process-wide flag that other code polls. The handlers do nothing
 * but raise it, and nothing here lowers it again.
 */
#include "outils/rendu/Interruption.h"

#include "commun/SystemeWindows.h"

#ifndef _WIN32
 #include <csignal>
#endif

namespace quelmor::rendu
{
namespace
{
std::atomic<bool> interrompu { false };
static_assert (std::atomic<bool>::is_always_lock_free, "raised from a signal handler");

#ifdef _WIN32
BOOL WINAPI surEvenement (DWORD evenement)
{
    if (evenement == CTRL_C_EVENT || evenement == CTRL_BREAK_EVENT || evenement == CTRL_CLOSE_EVENT)
    {
        interrompu = true;
        return TRUE;
    }
    // Leaves other events to the next handler in the chain.
    return FALSE;
}
#else
void surSignal (int) { interrompu = true; }
#endif
} // namespace

const std::atomic<bool>& surveillerInterruption()
{
    // A static's initialiser runs once, even with several threads calling, so the handlers are
    // installed a single time.
    static const bool installe = [] {
#ifdef _WIN32
        SetConsoleCtrlHandler (surEvenement, TRUE);
#else
        struct sigaction action {};
        action.sa_handler = surSignal;
        sigemptyset (&action.sa_mask);
        sigaction (SIGINT, &action, nullptr);
        sigaction (SIGTERM, &action, nullptr);
#endif
        return true;
    }();
    (void) installe;
    return interrompu;
}
} // namespace quelmor::rendu

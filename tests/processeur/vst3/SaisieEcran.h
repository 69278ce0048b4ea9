#pragma once

#include <cstdint>
#include <string>

// What a person does at the screen, through the system's own input path, for the screen test:
// X11's XTest extension on Linux, SendInput on Windows (under Wine, its X11 driver). Apart from
// JUCE's headers: the X11 headers' macros clash with JUCE's names.
namespace essai::saisie
{
/** The window that has the keyboard now (an X window, or an HWND), 0 for none. */
std::uintptr_t focus();
/** The window and, on Windows, its parents with their classes: whose window it is. */
std::string decrire (std::uintptr_t fenetre);
/** Gives the keyboard to `fenetre`. */
void donnerFocus (std::uintptr_t fenetre);
/** Where a host keeps the keyboard inside its window `hote`. On X11 a hidden window of its own,
    as GTK's hosts do, so that keys go there wherever the pointer is; on Windows `hote` itself. */
std::uintptr_t relaisClavier (std::uintptr_t hote);
/** The keys `relais` has received so far (X11 only: on Windows the host's window counts them). */
int touchesRecues (std::uintptr_t relais);
/** Moves the pointer to (x, y) on the screen, then presses and releases the left button there. */
void cliquer (int x, int y);
/** Presses and releases the space bar. */
void taperEspace();
} // namespace essai::saisie

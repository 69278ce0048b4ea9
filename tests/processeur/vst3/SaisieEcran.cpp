/*
 * Produces real pointer and keyboard input and moves the keyboard focus, with one set of functions
 * for Windows and another for X11 behind the same signatures. Windows travel as plain integers, so
 * callers need no system types. A press and its release are sent separately with a 50 ms pause
 * between them, and on X11 each step is synchronised first, so that the pause starts once the
 * server has it.
 */
#include "SaisieEcran.h"

#include "commun/SystemeWindows.h"

#if ! defined(_WIN32)
 #include <X11/Xlib.h>
 #include <X11/extensions/XTest.h>
 #include <X11/keysym.h>
#endif

#include <chrono>
#include <thread>

namespace essai::saisie
{
namespace
{
// A person's press lasts a while: the window's code sees the press before the release.
void pause() { std::this_thread::sleep_for (std::chrono::milliseconds (50)); }
} // namespace

#if defined(_WIN32)

// GetFocus knows only the windows of the calling thread, so it gives 0 while another thread's
// window has the keyboard.
std::uintptr_t focus() { return (std::uintptr_t) GetFocus(); }

void donnerFocus (std::uintptr_t fenetre) { SetFocus ((HWND) fenetre); }

std::string decrire (std::uintptr_t fenetre)
{
    std::string texte;
    // Climbs from the window to its outermost parent, giving text such as "12 (A) < 7 (B)".
    for (auto h = (HWND) fenetre; h != nullptr; h = GetParent (h))
    {
        char classe[256] {};
        GetClassNameA (h, classe, sizeof (classe));
        texte += (texte.empty() ? "" : " < ") + std::to_string ((std::uintptr_t) h) + " (" + classe + ")";
    }
    return texte;
}

std::uintptr_t relaisClavier (std::uintptr_t hote) { return hote; }

int touchesRecues (std::uintptr_t) { return 0; }

namespace
{
void envoyer (INPUT entree)
{
    SendInput (1, &entree, sizeof (INPUT));
}
} // namespace

void cliquer (int x, int y)
{
    SetCursorPos (x, y);
    pause();
    // The zeroed structure carries no movement, so the button acts where SetCursorPos has just put
    // the pointer.
    INPUT e {};
    e.type = INPUT_MOUSE;
    e.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    envoyer (e);
    pause();
    e.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    envoyer (e);
}

void taperEspace()
{
    INPUT e {};
    e.type = INPUT_KEYBOARD;
    e.ki.wVk = VK_SPACE;
    envoyer (e);
    pause();
    e.ki.dwFlags = KEYEVENTF_KEYUP;
    envoyer (e);
}

#else

namespace
{
/** A connection of the test's own, apart from JUCE's. */
Display* ecran()
{
    // Opened on first use and then shared by all the functions below.
    static Display* d = XOpenDisplay (nullptr);
    return d;
}
} // namespace

std::uintptr_t focus()
{
    ::Window w = 0;
    int retour = 0;
    XGetInputFocus (ecran(), &w, &retour);
    return (std::uintptr_t) w;
}

std::string decrire (std::uintptr_t fenetre) { return std::to_string (fenetre); }

void donnerFocus (std::uintptr_t fenetre)
{
    XSetInputFocus (ecran(), (::Window) fenetre, RevertToParent, CurrentTime);
    XSync (ecran(), False);
}

std::uintptr_t relaisClavier (std::uintptr_t hote)
{
    auto* d = ecran();
    // Lies just outside its parent's corner and takes input only, so nothing is drawn. It must
    // still be mapped, since X11 refuses the focus to a window that is not viewable.
    const auto relais = XCreateWindow (d, (::Window) hote, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, 0, nullptr);
    XSelectInput (d, relais, KeyPressMask);
    XMapWindow (d, relais);
    XSync (d, False);
    return (std::uintptr_t) relais;
}

int touchesRecues (std::uintptr_t relais)
{
    static int n = 0;
    XEvent e;
    // Each matching event leaves the queue as it is counted, so the total is kept between calls.
    while (XCheckTypedWindowEvent (ecran(), (::Window) relais, KeyPress, &e))
        ++n;
    return n;
}

void cliquer (int x, int y)
{
    auto* d = ecran();
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XSync (d, False);
    pause();
    XTestFakeButtonEvent (d, 1, True, CurrentTime);
    XSync (d, False);
    pause();
    XTestFakeButtonEvent (d, 1, False, CurrentTime);
    XSync (d, False);
}

void taperEspace()
{
    auto* d = ecran();
    // XTest sends physical key codes, so the symbol is looked up in the current keyboard map.
    const auto code = XKeysymToKeycode (d, XK_space);
    XTestFakeKeyEvent (d, code, True, CurrentTime);
    XSync (d, False);
    pause();
    XTestFakeKeyEvent (d, code, False, CurrentTime);
    XSync (d, False);
}

#endif
} // namespace essai::saisie

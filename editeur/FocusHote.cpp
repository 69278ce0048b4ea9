// Where the keyboard is, at the level of the system's windows. Apart from the other keyboard code:
// the X11 headers' macros (KeyPress, None, Bool …) clash with JUCE's names.

#include "editeur/Clavier.h"

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
 #include <X11/keysym.h>
 #include <dlfcn.h>
#endif
#include "commun/SystemeWindows.h"

namespace quelmor::clavier
{
#if JUCE_LINUX || JUCE_BSD

namespace
{
int ignorerErreur (Display*, XErrorEvent*) { return 0; }
} // namespace

/** A connection of its own to the X server, through the libX11 that JUCE loads at run time too,
    so the plug-in links no X library. Opened on first use: a window the pointer never visits
    costs nothing. */
struct FocusHote::Systeme
{
    Systeme()
    {
        bibliotheque = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (bibliotheque == nullptr)
            return;
        const auto lier = [this] (auto& fonction, const char* nom) {
            fonction = reinterpret_cast<std::remove_reference_t<decltype (fonction)>> (dlsym (bibliotheque, nom));
            return fonction != nullptr;
        };
        const bool complet = lier (ouvrir, "XOpenDisplay") && lier (fermer, "XCloseDisplay")
                          && lier (lireFocus, "XGetInputFocus") && lier (donnerFocus, "XSetInputFocus")
                          && lier (synchroniser, "XSync") && lier (gestionnaireErreurs, "XSetErrorHandler")
                          && lier (lireClavier, "XQueryKeymap") && lier (codeTouche, "XKeysymToKeycode")
                          && lier (lireArbre, "XQueryTree") && lier (liberer, "XFree");
        if (complet)
            affichage = ouvrir (nullptr);
    }

    ~Systeme()
    {
        if (affichage != nullptr)
            fermer (affichage);
        if (bibliotheque != nullptr)
            dlclose (bibliotheque);
    }

    ::Window focus() const
    {
        ::Window w = 0;
        int retour = 0;
        lireFocus (affichage, &w, &retour);
        return w;
    }

    /** The child of the root window that holds `w`: the host's top-level window. */
    ::Window fenetreDeTete (::Window w) const
    {
        for (;;)
        {
            ::Window racine = 0, parent = 0, *enfants = nullptr;
            unsigned int n = 0;
            if (lireArbre (affichage, w, &racine, &parent, &enfants, &n) == 0)
                return 0;
            if (enfants != nullptr)
                liberer (enfants);
            if (parent == 0 || parent == racine)
                return w;
            w = parent;
        }
    }

    bool enfoncee (KeySym touche) const
    {
        char etat[32] {};
        lireClavier (affichage, etat);
        const auto code = codeTouche (affichage, touche);
        return code != 0 && (etat[code / 8] & (1 << (code % 8))) != 0;
    }

    void* bibliotheque = nullptr;
    Display* affichage = nullptr;
    ::Window hote = 0; // where the keyboard was when the pointer came over the window

    Display* (*ouvrir) (const char*) = nullptr;
    int (*fermer) (Display*) = nullptr;
    int (*lireFocus) (Display*, ::Window*, int*) = nullptr;
    int (*donnerFocus) (Display*, ::Window, int, ::Time) = nullptr;
    int (*synchroniser) (Display*, int) = nullptr;
    XErrorHandler (*gestionnaireErreurs) (XErrorHandler) = nullptr;
    int (*lireClavier) (Display*, char*) = nullptr;
    KeyCode (*codeTouche) (Display*, KeySym) = nullptr;
    Status (*lireArbre) (Display*, ::Window, ::Window*, ::Window*, ::Window**, unsigned int*) = nullptr;
    int (*liberer) (void*) = nullptr;
};

FocusHote::FocusHote() = default;
FocusHote::~FocusHote() = default;

namespace
{
::Window fenetreDe (juce::ComponentPeer& peer) { return (::Window) (juce::pointer_sized_uint) peer.getNativeHandle(); }
} // namespace

void FocusHote::retenir (juce::ComponentPeer& fenetre)
{
    if (systeme == nullptr)
        systeme = std::make_unique<Systeme>();
    if (systeme->affichage == nullptr)
        return;
    const auto w = systeme->focus();
    if (w != None && w != fenetreDe (fenetre))
        systeme->hote = w;
}

void FocusHote::rendre (juce::ComponentPeer& fenetre)
{
    if (systeme == nullptr || systeme->affichage == nullptr)
        return;
    const auto nous = fenetreDe (fenetre);
    if (systeme->focus() != nous)
        return;
    const auto cible = systeme->hote != 0 ? systeme->hote : systeme->fenetreDeTete (nous);
    if (cible == 0 || cible == nous)
        return;
    // The window noted may have gone since: its error must not reach the host's handler, which
    // may end the process on an error it did not expect.
    const auto ancien = systeme->gestionnaireErreurs (ignorerErreur);
    systeme->donnerFocus (systeme->affichage, cible, RevertToParent, CurrentTime);
    systeme->synchroniser (systeme->affichage, False);
    systeme->gestionnaireErreurs (ancien);
}

bool FocusHote::tabulationEnfoncee()
{
    if (systeme == nullptr)
        systeme = std::make_unique<Systeme>();
    return systeme->affichage != nullptr && systeme->enfoncee (XK_Tab);
}

bool FocusHote::majusculeEnfoncee()
{
    return systeme != nullptr && systeme->affichage != nullptr
        && (systeme->enfoncee (XK_Shift_L) || systeme->enfoncee (XK_Shift_R));
}

#elif JUCE_WINDOWS

// JUCE's window itself takes no focus on a click, but the system may give it (Wine does, before
// JUCE sees the click): it goes back the same way as on X11. The plug-in's window lives on the
// host's thread, whose focus GetFocus reads.
struct FocusHote::Systeme
{
    HWND hote = nullptr;
};

FocusHote::FocusHote() : systeme (std::make_unique<Systeme>()) {}
FocusHote::~FocusHote() = default;

void FocusHote::retenir (juce::ComponentPeer& fenetre)
{
    const auto w = GetFocus();
    if (w != nullptr && w != (HWND) fenetre.getNativeHandle())
        systeme->hote = w;
}

void FocusHote::rendre (juce::ComponentPeer& fenetre)
{
    const auto nous = (HWND) fenetre.getNativeHandle();
    if (GetFocus() != nous)
        return;
    const auto cible = systeme->hote != nullptr && IsWindow (systeme->hote) ? systeme->hote : GetAncestor (nous, GA_ROOT);
    if (cible != nullptr && cible != nous)
        SetFocus (cible);
}

bool FocusHote::tabulationEnfoncee() { return (GetAsyncKeyState (VK_TAB) & 0x8000) != 0; }
bool FocusHote::majusculeEnfoncee() { return (GetAsyncKeyState (VK_SHIFT) & 0x8000) != 0; }

#else

// Elsewhere nothing is known of the system's keyboard.
struct FocusHote::Systeme {};

FocusHote::FocusHote() = default;
FocusHote::~FocusHote() = default;
void FocusHote::retenir (juce::ComponentPeer&) {}
void FocusHote::rendre (juce::ComponentPeer&) {}
bool FocusHote::tabulationEnfoncee() { return false; }
bool FocusHote::majusculeEnfoncee() { return false; }

#endif
} // namespace quelmor::clavier

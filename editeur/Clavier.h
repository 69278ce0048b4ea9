#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quelmor::clavier
{
/** What a key asks of an adjustable value. */
enum class Geste
{
    aucun,
    plus,      // Up, Right
    moins,     // Down, Left
    pagePlus,  // Page Up
    pageMoins, // Page Down
    debut,     // Home: the lower limit
    fin,       // End: the upper limit
    defaut     // Delete, Backspace
};

/** The adjustment a key asks for; `aucun` for any other key, and for any key held with Ctrl, Alt
    or Cmd, which stay the host's shortcuts. */
Geste lireGeste (const juce::KeyPress&);

/** Space or Return alone: what presses a button. */
bool estActivation (const juce::KeyPress&);

/** The keyboard between the host's window and the plug-in's: remembers where the host had it
    while the pointer comes over the window, gives it back there after a click, and reads the Tab
    key while the window does not have the keyboard. JUCE's X11 window takes the keyboard on every
    click; on Windows the system may give it to the window on a click. */
class FocusHote
{
public:
    FocusHote();
    ~FocusHote();

    /** Notes the window that has the keyboard now, unless it is `fenetre`'s own. */
    void retenir (juce::ComponentPeer& fenetre);
    /** When `fenetre`'s window has the keyboard, gives it to the window noted, or else to the
        top-level window `fenetre` lives in. */
    void rendre (juce::ComponentPeer& fenetre);

    bool tabulationEnfoncee();
    bool majusculeEnfoncee();

private:
    struct Systeme;
    std::unique_ptr<Systeme> systeme;

    JUCE_DECLARE_NON_COPYABLE (FocusHote)
};

/** Watches the window's mouse for the keyboard's sake. A press anywhere in it gives the keyboard
    back to the host (`surClic` runs first); while the pointer is over it, a Tab pressed while it
    does not have the keyboard brings the keyboard in (`entrer`, true for Shift+Tab). */
class GardienClavier : private juce::MouseListener, private juce::Timer
{
public:
    GardienClavier (juce::Component& fenetre, std::function<void (bool arriere)> entrer, std::function<void()> surClic);
    ~GardienClavier() override;

    /** Gives the keyboard back to the host's window (a key the window does not use). */
    void rendreAuHote();

private:
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void timerCallback() override;

    juce::Component& fenetre;
    std::function<void (bool)> entrer;
    std::function<void()> surClic;
    FocusHote hote;
    bool tabulationAvant = false;

    JUCE_DECLARE_NON_COPYABLE (GardienClavier)
};
} // namespace quelmor::clavier

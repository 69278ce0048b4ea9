/*
 * Translates keys into adjustments and activations, and passes the keyboard between the host and
 * the plug-in by watching the mouse. When the pointer enters, the window that has the keyboard is
 * noted and a timer starts to poll Tab; a new press brings the keyboard in, and a click gives it
 * back.
 */
#include "editeur/Clavier.h"

namespace quelmor::clavier
{
namespace
{
constexpr int periodeSondageMs = 20; // a Tab press lasts longer
} // namespace

Geste lireGeste (const juce::KeyPress& touche)
{
    // Shift counts as well: Shift+Up gives `aucun`, not `plus`.
    const auto m = touche.getModifiers();
    if (m.isCtrlDown() || m.isAltDown() || m.isCommandDown() || m.isShiftDown())
        return Geste::aucun;
    const int code = touche.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        return Geste::plus;
    if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        return Geste::moins;
    if (code == juce::KeyPress::pageUpKey)
        return Geste::pagePlus;
    if (code == juce::KeyPress::pageDownKey)
        return Geste::pageMoins;
    if (code == juce::KeyPress::homeKey)
        return Geste::debut;
    if (code == juce::KeyPress::endKey)
        return Geste::fin;
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return Geste::defaut;
    return Geste::aucun;
}

bool estActivation (const juce::KeyPress& touche)
{
    // The modifiers can carry held mouse buttons, which must not stop a key from activating.
    return touche.getModifiers().withoutMouseButtons() == juce::ModifierKeys()
        && (touche.getKeyCode() == juce::KeyPress::spaceKey || touche.getKeyCode() == juce::KeyPress::returnKey);
}

GardienClavier::GardienClavier (juce::Component& f, std::function<void (bool)> e, std::function<void()> c)
    : fenetre (f), entrer (std::move (e)), surClic (std::move (c))
{
    // `true` brings in the events of nested children too, so `mouseEnter` also runs when the
    // pointer passes from one control to another.
    fenetre.addMouseListener (this, true);
}

GardienClavier::~GardienClavier()
{
    fenetre.removeMouseListener (this);
}

void GardienClavier::rendreAuHote()
{
    if (auto* peer = fenetre.getPeer())
        hote.rendre (*peer);
}

void GardienClavier::mouseEnter (const juce::MouseEvent&)
{
    if (auto* peer = fenetre.getPeer())
        hote.retenir (*peer);
    tabulationAvant = true; // a Tab held while the pointer arrives is not a new press
    startTimer (periodeSondageMs);
}

void GardienClavier::mouseDown (const juce::MouseEvent&)
{
    if (surClic)
        surClic();
    rendreAuHote();
}

void GardienClavier::timerCallback()
{
    // No handler waits for the pointer to leave: the next tick notices it and stops the polling,
    // and `mouseEnter` starts it again.
    if (! fenetre.isMouseOver (true))
    {
        stopTimer();
        return;
    }
    const bool tabulation = hote.tabulationEnfoncee();
    // Only a change from up to down counts: after an entry, the readings down, up, down give one
    // new press, at the third.
    const bool nouvelle = tabulation && ! tabulationAvant;
    tabulationAvant = tabulation;
    auto* peer = fenetre.getPeer();
    // When the window already has the keyboard, Tab reaches it as an ordinary key, so acting here
    // too would handle one press twice.
    if (nouvelle && peer != nullptr && ! peer->isFocused() && entrer)
        entrer (hote.majusculeEnfoncee());
}
} // namespace quelmor::clavier

// What every control the keyboard reaches shares, and the listen switch.

#include "editeur/SonadrinEditor.h"

#include "commun/Texte.h"
#include "editeur/Accessible.h"

using quelmor::fr;

namespace
{
constexpr float ecartAnneau = 3.0f; // px between a pill and its ring

// The tracker is looked up among the parents at each change of focus, so a control need not know
// it; outside of one, nothing is reported.
void signaler (juce::Component& controle, bool gagne)
{
    if (auto* suivi = controle.findParentComponentOfClass<SuiviFocus>())
        suivi->focaliser (controle, gagne);
}
} // namespace

Focalisable::Focalisable()
{
    setWantsKeyboardFocus (true);
    // A click leaves the keyboard where it was; focus still comes by keyboard traversal or by an
    // explicit grab.
    setMouseClickGrabsKeyboardFocus (false);
}

juce::Path Focalisable::formeAnneau() const
{
    // Half the enlarged height as radius keeps the ends round: a control 24 px high gets a ring 30
    // px high with a radius of 15. The ring lies outside the control's bounds, so the control's
    // own clipped painting cannot show it.
    const auto b = getLocalBounds().toFloat().expanded (ecartAnneau);
    juce::Path p;
    p.addRoundedRectangle (b, b.getHeight() / 2.0f);
    return p;
}

void Focalisable::focusGained (FocusChangeType) { signaler (*this, true); }
void Focalisable::focusLost (FocusChangeType) { signaler (*this, false); }

// ---------------------------------------------------------------------------------------------

BoutonEcoute::BoutonEcoute (const juce::String& texte) : juce::ToggleButton (texte)
{
    setMouseClickGrabsKeyboardFocus (false);
}

void BoutonEcoute::basculer()
{
    // Through the click, as the mouse does: the attachment makes it one gesture.
    setToggleState (! getToggleState(), juce::sendNotificationSync);
}

bool BoutonEcoute::keyPressed (const juce::KeyPress& touche)
{
    // Returning false leaves other keys to JUCE, which offers them to the parents next.
    if (! quelmor::clavier::estActivation (touche))
        return false;
    basculer();
    return true;
}

// Reported as Focalisable does it, through the same helper.
void BoutonEcoute::focusGained (FocusChangeType) { signaler (*this, true); }
void BoutonEcoute::focusLost (FocusChangeType) { signaler (*this, false); }

std::unique_ptr<juce::AccessibilityHandler> BoutonEcoute::createAccessibilityHandler()
{
    using namespace quelmor::accessible;
    // Assistive technology goes through the same switch as the keyboard, for press and toggle
    // alike.
    const auto basculer = [this] { this->basculer(); };
    juce::AccessibilityHandler::Interfaces valeur {
        std::make_unique<ValeurTexte> ([this] { return fr (getToggleState() ? "activé" : "désactivé"); })
    };
    // Name, value and state are read from the button when asked for, so they follow later changes.
    // The state is checkable even when off, which tells an unchecked switch from a plain button.
    return std::make_unique<Element> (
        *this, juce::AccessibilityRole::toggleButton, Textes { [this] { return getButtonText(); }, {} },
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, basculer)
                                    .addAction (juce::AccessibilityActionType::toggle, basculer),
        std::move (valeur),
        [this] (juce::AccessibleState e) { e = e.withCheckable(); return getToggleState() ? e.withChecked() : e; });
}

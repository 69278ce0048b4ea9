/*
 * Answers a screen reader by calling, at each question, the functions a control supplied, with
 * JUCE's own answers as the fallback for title, help and state.
 */
#include "editeur/Accessible.h"

namespace quelmor::accessible
{
Element::Element (juce::Component& c, juce::AccessibilityRole role, Textes t, juce::AccessibilityActions actions,
                  Interfaces interfaces, std::function<juce::AccessibleState (juce::AccessibleState)> e)
    : juce::AccessibilityHandler (c, role, std::move (actions), std::move (interfaces)),
      textes (std::move (t)),
      etat (std::move (e))
{
}

juce::String Element::getTitle() const
{
    return textes.titre ? textes.titre() : juce::AccessibilityHandler::getTitle();
}

juce::String Element::getHelp() const
{
    // The order matters: a supplied text wins even when it is empty, then a tooltip that is not
    // empty, then the component's own help.
    if (textes.aide)
        return textes.aide();
    // A control's tooltip is its help.
    // JUCE's TooltipClient::getTooltip is not const, though asking changes nothing.
    if (auto* bulle = dynamic_cast<juce::TooltipClient*> (const_cast<juce::Component*> (&getComponent())))
        if (auto texte = bulle->getTooltip(); texte.isNotEmpty())
            return texte;
    return juce::AccessibilityHandler::getHelp();
}

juce::AccessibleState Element::getCurrentState() const
{
    // JUCE's state is passed in, so `etat` can add to it instead of rebuilding it.
    const auto e = juce::AccessibilityHandler::getCurrentState();
    return etat ? etat (e) : e;
}

ValeurTexte::ValeurTexte (std::function<juce::String()> l, std::function<void (const juce::String&)> e)
    : lire (std::move (l)), ecrire (std::move (e))
{
}

void ValeurTexte::setValueAsString (const juce::String& texte)
{
    // Without `ecrire` the value is read-only, and calling an empty std::function would throw.
    if (ecrire)
        ecrire (texte);
}

// All five functions must be set: the methods call them without a test.
ValeurReglable::ValeurReglable (Acces a) : acces (std::move (a)) {}
} // namespace quelmor::accessible

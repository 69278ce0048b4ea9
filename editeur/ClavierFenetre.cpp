// The window and the keyboard: where the keyboard comes in, the focus ring, and the keys no
// control uses, which belong to the host.

#include "editeur/SonadrinEditor.h"

namespace
{
constexpr float epaisseurAnneau = 2.0f;
constexpr float rayonAnneauEcoute = 6.0f;
} // namespace

juce::Path SonadrinEditor::anneauDe (juce::Component& controle) const
{
    if (! isParentOf (&controle))
        return {};
    juce::Path p;
    if (auto* f = dynamic_cast<Focalisable*> (&controle))
        p = f->formeAnneau();
    else if (&controle == &ecoute)
        // Inside the switch: its text does not reach its edges.
        p.addRoundedRectangle (ecoute.getLocalBounds().toFloat().reduced (epaisseurAnneau / 2.0f), rayonAnneauEcoute);
    const auto origine = getLocalPoint (&controle, juce::Point<int>());
    p.applyTransform (juce::AffineTransform::translation ((float) origine.x, (float) origine.y));
    return p;
}

void SonadrinEditor::repeindreAnneau (juce::Component* controle)
{
    if (controle == nullptr)
        return;
    const auto p = anneauDe (*controle);
    if (! p.isEmpty())
        repaint (p.getBounds().expanded (epaisseurAnneau).getSmallestIntegerContainer());
}

void SonadrinEditor::paintOverChildren (juce::Graphics& g)
{
    // A window the keyboard never reached gets nothing here.
    if (! anneau)
        return;
    auto* controle = juce::Component::getCurrentlyFocusedComponent();
    if (controle == nullptr)
        return;
    const auto p = anneauDe (*controle);
    if (p.isEmpty())
        return;
    const auto* f = dynamic_cast<Focalisable*> (controle);
    g.setColour (juce::Colour (f != nullptr && f->surCarte() ? quelmor::couleurs::accentDebut : quelmor::couleurs::chaudDebut));
    g.strokePath (p, juce::PathStrokeType (epaisseurAnneau));
}

void SonadrinEditor::focaliser (juce::Component& controle, bool gagne)
{
    // A click never gives a control the keyboard: whatever did came from the keyboard, the host
    // or a screen reader.
    if (gagne)
        anneau = true;
    repeindreAnneau (&controle);
}

void SonadrinEditor::cacherAnneau()
{
    if (! anneau)
        return;
    anneau = false;
    repeindreAnneau (juce::Component::getCurrentlyFocusedComponent());
}

void SonadrinEditor::entrerAuClavier (bool arriere)
{
    const auto ordre = createKeyboardFocusTraverser()->getAllComponents (this);
    if (ordre.empty())
        return;
    anneau = true;
    auto* cible = arriere ? ordre.back() : ordre.front();
    // The control may have kept JUCE's focus while the window lost the system's.
    if (auto* peer = getPeer(); peer != nullptr && cible->hasKeyboardFocus (false))
        peer->grabFocus();
    cible->grabKeyboardFocus();
    repeindreAnneau (cible);
}

bool SonadrinEditor::keyPressed (const juce::KeyPress& touche)
{
    // Tab goes on through the controls; any other key is the host's.
    if (touche.getKeyCode() != juce::KeyPress::tabKey && gardien != nullptr)
        gardien->rendreAuHote();
    return false;
}

void SonadrinEditor::parentHierarchyChanged()
{
    // The plug-in wrappers raise their window on a click, which takes the keyboard from the host.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        parent->setBroughtToFrontOnMouseClick (false);
}

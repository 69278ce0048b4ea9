// The two-segment controls: the "Voix" / "Instrument" tabs and the A/B memory selector.

#include "editeur/SonadrinEditor.h"

#include "editeur/Accessible.h"

namespace couleurs = quelmor::couleurs;

DeuxSegments::DeuxSegments (juce::String gauche, juce::String droite, float police)
    : etiquettes { std::move (gauche), std::move (droite) }, hauteurPolice (police)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

// Integer halves: on 196 px, x from 0 to 97 is the first segment and 98 onwards the second. There
// is no bounds check here; mouseUp makes its own first.
int DeuxSegments::moitieSous (const juce::MouseEvent& e) const
{
    return e.x >= getWidth() / 2 ? 1 : 0;
}

// Changes only what is shown. User input goes through demander instead, and the derived class
// decides what follows, so an update coming from outside never turns into a new request.
void DeuxSegments::choisir (int moitie)
{
    selection = moitie;
    repaint();
}

void DeuxSegments::mouseMove (const juce::MouseEvent& e)
{
    const int moitie = moitieSous (e);
    // The mouse moves far more often than it changes halves, so only a change of half repaints.
    if (moitie != survole)
    {
        survole = moitie;
        repaint();
    }
}

void DeuxSegments::mouseExit (const juce::MouseEvent&)
{
    // -1 matches neither segment index, so no segment is drawn as hovered.
    survole = -1;
    repaint();
}

void DeuxSegments::mouseUp (const juce::MouseEvent& e)
{
    if (! getLocalBounds().contains (e.getPosition()))
        return;
    const int moitie = moitieSous (e);
    if (moitie != selection)
        demander (moitie);
}

bool DeuxSegments::keyPressed (const juce::KeyPress& touche)
{
    const auto m = touche.getModifiers();
    // Arrows held with a modifier are left to the parent, as are the other keys.
    if (m.isAnyModifierKeyDown())
        return false;
    const int code = touche.getKeyCode();
    if (code != juce::KeyPress::leftKey && code != juce::KeyPress::rightKey)
        return false;
    // The arrows name a side rather than toggle: right asks for the second half, left for the
    // first. An arrow towards the half already selected asks for nothing but is still consumed.
    const int moitie = code == juce::KeyPress::rightKey ? 1 : 0;
    if (moitie != selection)
        demander (moitie);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> DeuxSegments::createAccessibilityHandler()
{
    using namespace quelmor::accessible;
    // A screen reader may also set the value by its label, ignoring case and outer spaces: " voix
    // " selects "Voix". Unknown text, or the label already selected, changes nothing.
    juce::AccessibilityHandler::Interfaces valeur { std::make_unique<ValeurTexte> (
        [this] { return etiquettes[selection]; },
        [this] (const juce::String& t) {
            for (int i = 0; i < 2; ++i)
                if (t.trim().equalsIgnoreCase (etiquettes[i]) && i != selection)
                    demander (i);
        }) };
    // Pressed, it takes the other half, as a click on it does.
    return std::make_unique<Element> (
        *this, juce::AccessibilityRole::comboBox, Textes {},
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this] { demander (1 - selection); }),
        std::move (valeur));
}

void DeuxSegments::paint (juce::Graphics& g)
{
    const auto& p = *quelmor::paletteCourante;
    const float w = (float) std::max (getWidth() - 1, 0), h = (float) std::max (getHeight() - 1, 0);
    const juce::Rectangle<float> corps { 0.5f, 0.5f, w, h };
    g.setColour (p.carte);
    g.fillRoundedRectangle (corps, h / 2.0f);
    g.setColour (p.bord);
    g.drawRoundedRectangle (corps, h / 2.0f, 1.0f);

    // Each segment is half the body less 5 px. For a control of 196 x 30, w is 195 and the
    // segments run from 3 to 95.5 and from 100.5 to 193, which leaves 2.5 px to the body at each
    // end and 5 px between them.
    const float largeur = std::max (std::max (w / 2.0f, 0.0f) - 5.0f, 0.0f);
    const float hauteur = std::max (h - 5.0f, 0.0f);
    g.setFont (juce::Font (hauteurPolice, juce::Font::bold));
    for (int i = 0; i < 2; ++i)
    {
        const juce::Rectangle<float> segment { i * w / 2.0f + 3.0f, 3.0f, largeur, hauteur };
        // Selection is tested first, so hovering the selected segment does not change its look.
        if (i == selection)
        {
            g.setGradientFill ({ juce::Colour (couleurs::accentDebut), segment.getX(), 0.0f,
                                 juce::Colour (couleurs::accentFin), segment.getRight(), 0.0f, false });
            g.fillRoundedRectangle (segment, hauteur / 2.0f);
        }
        else if (i == survole)
        {
            g.setColour (p.trait);
            g.fillRoundedRectangle (segment, hauteur / 2.0f);
        }
        g.setColour (i == selection ? juce::Colour (couleurs::blanc) : p.texteDoux);
        g.drawText (etiquettes[i], segment, juce::Justification::centred, true);
    }
}

// ---------------------------------------------------------------------------------------------

SonadrinEditor::Onglets::Onglets (juce::RangedAudioParameter& mode, std::function<void()> rappel, juce::UndoManager* annulation)
    : DeuxSegments ("Voix", "Instrument", 12.5f),
      surChangement (std::move (rappel)),
      attache (mode,
               [this] (float valeur) {
                   // The selection is set before the callback runs, because the editor's
                   // majDescriptions reads it back from the tabs.
                   choisir (valeur > 0.5f ? 1 : 0);
                   if (surChangement)
                       surChangement();
               },
               annulation)
{
    // Runs the callback above at once, while the owner does not hold these tabs yet; the callback
    // has to cope with that.
    attache.sendInitialUpdate();
}

SonadrinEditor::Onglets::~Onglets() = default;

void SonadrinEditor::Onglets::demander (int moitie)
{
    // The tab follows once the parameter has changed.
    attache.setValueAsCompleteGesture ((float) moitie);
}

// ---------------------------------------------------------------------------------------------

SonadrinEditor::ChoixAB::ChoixAB() : DeuxSegments ("A", "B", 13.0f) {}

SonadrinEditor::ChoixAB::~ChoixAB() = default;

// Shows the given half without calling surChoix, so the editor can call it from within surChoix
// without a loop.
void SonadrinEditor::ChoixAB::changerSelection (int moitie)
{
    choisir (moitie);
}

void SonadrinEditor::ChoixAB::demander (int moitie)
{
    // The selection is not touched here; it moves when the owner answers with changerSelection.
    if (surChoix)
        surChoix (moitie);
}

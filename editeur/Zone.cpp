// The display's frequency axis and its two zone edges, dragged with the mouse or moved with the
// keyboard.

#include "editeur/SonadrinEditor.h"

#include "commun/Texte.h"
#include "editeur/Accessible.h"
#include "processeur/parametres/Parametres.h"

#include <cmath>

namespace
{
// Both axis conversions divide or multiply logarithms by this one ratio, which keeps them inverses
// of each other.
constexpr double rapportAxe = SonadrinEditor::axeFin / SonadrinEditor::axeDebut; // 800
constexpr float margeAxe = 8.0f;
constexpr int portee = 9; // px either side of an edge that take it
// The ranges of the two edges overlap from 1000 to 5000 Hz, so they alone would not keep "bas"
// below "haut"; rapportZone does that.
constexpr float basMin = 20.0f, basMax = 5000.0f, hautMin = 1000.0f, hautMax = 20000.0f;
constexpr float rapportZone = 1.5f; // a drag keeps "haut" at least this times "bas"
// Not constexpr because std::pow is not; it is computed once, at start-up.
const float demiTon = std::pow (2.0f, 1.0f / 12.0f); // an arrow key's step: 1/12 octave
constexpr float octave = 2.0f;                       // a Page key's
constexpr float demiPoignee = 14.0f, demiLargeurPoignee = 4.0f; // the grip, drawn with the zone
constexpr float ecartAnneau = 3.0f;
} // namespace

// Clamps to the axis before taking the logarithm, so an edge at 20 Hz is placed where 25 Hz is.
// With a card 416 px wide the usable length is 400 px: 25 Hz falls 8 px from the card's left,
// about 707 Hz at 208 px and 20 kHz at 408 px.
float SonadrinEditor::versX (double hz) const
{
    const float l = std::max ((float) affichage.getWidth() - 2.0f * margeAxe, 0.0f);
    const double u = std::log (juce::jlimit (axeDebut, axeDebut * rapportAxe, hz) / axeDebut) / std::log (rapportAxe);
    return (float) affichage.getX() + margeAxe + l * (float) u;
}

double SonadrinEditor::versFrequence (float x) const
{
    // The length is at least 1 here, where versX accepts 0, because the next line divides by it.
    const float l = std::max ((float) affichage.getWidth() - 2.0f * margeAxe, 1.0f);
    // A pointer in the margins or beyond the card counts as the nearest end of the axis, so the
    // result stays within 25 Hz to 20 kHz.
    const double u = juce::jlimit (0.0, 1.0, (double) (x - ((float) affichage.getX() + margeAxe)) / l);
    return axeDebut * std::pow (rapportAxe, u);
}

int SonadrinEditor::bordSous (juce::Point<int> point) const
{
    if (! affichage.contains (point))
        return -1;
    const float db = std::abs ((float) point.x - versX (bas));
    const float dh = std::abs ((float) point.x - versX (haut));
    // A distance of exactly 9 px still takes the edge. With edges at x = 100 and 112, a pointer at
    // 107 is 7 px from the first and 5 px from the second, so it takes "haut".
    if (std::min (db, dh) > (float) portee)
        return -1;
    return db <= dh ? 0 : 1;
}

void SonadrinEditor::survoler (int bord)
{
    setMouseCursor (bord >= 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    // The cursor is set on every call, but the card is repainted only when the highlighted edge
    // changes, since this runs on each mouse move.
    if (bord != bordSurvole)
    {
        bordSurvole = bord;
        repaint (affichage);
    }
}

void SonadrinEditor::mouseMove (const juce::MouseEvent& e)
{
    survoler (bordSous (e.getPosition()));
}

// Out of the window, or onto a control over it such as the status line: no move says so.
void SonadrinEditor::mouseExit (const juce::MouseEvent&)
{
    survoler (-1);
}

void SonadrinEditor::mouseDown (const juce::MouseEvent& e)
{
    // Remembers the edge for the whole drag, so the pointer may leave its 9 px reach. The gesture
    // opened here is closed by mouseUp.
    bordTire = bordSous (e.getPosition());
    if (bordTire >= 0)
        attacheDuBord (bordTire).beginGesture();
}

void SonadrinEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (bordTire < 0)
        return;
    // Each edge is held against the other's current value as well as its own range: with "haut" at
    // 3000 Hz, "bas" stops at 2000 Hz; with "bas" at 4000 Hz, "haut" stops at 6000 Hz.
    const float v = (float) versFrequence ((float) e.position.x);
    // The values follow through the attachments' callbacks, already made legal.
    if (bordTire == 0)
        attacheBas->setValueAsPartOfGesture (v < basMin ? basMin : std::min (v, std::min (haut / rapportZone, basMax)));
    else
        attacheHaut->setValueAsPartOfGesture (juce::jlimit (std::max (bas * rapportZone, hautMin), hautMax, v));
}

void SonadrinEditor::mouseUp (const juce::MouseEvent& e)
{
    // The test is needed because attacheDuBord returns the attachment of "haut" for anything but
    // 0, including -1. The gesture must end before bordTire is reset, or its edge is lost.
    if (bordTire >= 0)
        attacheDuBord (bordTire).endGesture();
    bordTire = -1;
    repaint (affichage);
    // A drag that ends away from the edge leaves no move behind it to say so.
    survoler (bordSous (e.getPosition()));
}

void SonadrinEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int h = bordSous (e.getPosition());
    if (h < 0)
        return;
    const float defaut = h == 0 ? basMin : hautMax;
    // An edge already at its default gets no new gesture.
    if ((h == 0 ? bas : haut) != defaut)
        attacheDuBord (h).setValueAsCompleteGesture (defaut);
}

// The outer max and min keep the range from inverting when the other edge lies beyond what a drag
// allows: with "haut" at 24 Hz, 24 / 1.5 = 16 falls below 20, and the range shrinks to 20 Hz
// alone.
juce::Range<float> SonadrinEditor::limitesBord (int bord) const
{
    if (bord == 0)
        return { basMin, std::max (basMin, std::min (haut / rapportZone, basMax)) };
    return { std::min (std::max (bas * rapportZone, hautMin), hautMax), hautMax };
}

// Clips rather than refuses: with "haut" at 3000 Hz, asking for "bas" at 3800 Hz gives 2000 Hz.
// Keys and screen readers both come through here, so neither has to check limits itself.
void SonadrinEditor::reglerBord (int bord, float hz)
{
    // The attachment sets the parameter only when its legal value changes.
    attacheDuBord (bord).setValueAsCompleteGesture (limitesBord (bord).clipValue (hz));
}

// ---------------------------------------------------------------------------------------------

SonadrinEditor::CarteAffichage::CarteAffichage (SonadrinEditor& f) : fenetre (f)
{
    setInterceptsMouseClicks (false, false);
    setMouseClickGrabsKeyboardFocus (false);
    // Readers find the edges inside the card's element; Tab goes through them in the window's order.
    setFocusContainerType (FocusContainerType::focusContainer);
    for (int i = 0; i < 2; ++i)
    {
        bords[(size_t) i] = std::make_unique<BordZone> (fenetre, i);
        // Starts at 1 because JUCE reads an explicit order of 0 as no order set.
        bords[(size_t) i]->setExplicitFocusOrder (i + 1);
        addAndMakeVisible (*bords[(size_t) i]);
    }
}

SonadrinEditor::CarteAffichage::~CarteAffichage() = default;

void SonadrinEditor::CarteAffichage::placer()
{
    for (int i = 0; i < 2; ++i)
    {
        // versX answers in the window's coordinates, hence the subtraction of the card's left.
        // Call this again whenever the card or an edge moves, as nothing here follows them.
        const int x = juce::roundToInt (fenetre.versX (fenetre.lireBord (i))) - getX();
        // 19 px wide, centred on the edge's pixel: the same reach that bordSous gives the mouse.
        bords[(size_t) i]->setBounds (x - portee, 0, 2 * portee + 1, getHeight());
    }
}

std::unique_ptr<juce::AccessibilityHandler> SonadrinEditor::CarteAffichage::createAccessibilityHandler()
{
    using namespace quelmor::accessible;
    return std::make_unique<Element> (*this, juce::AccessibilityRole::group,
                                      Textes { [this] { return fenetre.lectureAffichage(); },
                                               [] { return quelmor::fr ("le spectre de la piste et la correction appliquée"); } });
}

// ---------------------------------------------------------------------------------------------

SonadrinEditor::BordZone::BordZone (SonadrinEditor& f, int i) : fenetre (f), indice (i)
{
    setInterceptsMouseClicks (false, false);
    setTitle (quelmor::fr (i == 0 ? "Zone traitée : début" : "Zone traitée : fin"));
    setHelpText (quelmor::fr (i == 0 ? "les fréquences en dessous ne sont pas corrigées"
                                     : "les fréquences au-dessus ne sont pas corrigées"));
}

SonadrinEditor::BordZone::~BordZone() = default;

// Steps multiply or divide, so they look equally long on the logarithmic axis: an up step from 440
// Hz gives about 466 Hz. A recognised key is consumed even when the edge is already at its limit;
// any other returns false and goes on to the parents.
bool SonadrinEditor::BordZone::keyPressed (const juce::KeyPress& touche)
{
    using quelmor::clavier::Geste;
    const float v = fenetre.lireBord (indice);
    const auto limites = fenetre.limitesBord (indice);
    switch (quelmor::clavier::lireGeste (touche))
    {
        case Geste::plus:      fenetre.reglerBord (indice, v * demiTon); return true;
        case Geste::moins:     fenetre.reglerBord (indice, v / demiTon); return true;
        case Geste::pagePlus:  fenetre.reglerBord (indice, v * octave); return true;
        case Geste::pageMoins: fenetre.reglerBord (indice, v / octave); return true;
        case Geste::debut:     fenetre.reglerBord (indice, limites.getStart()); return true;
        case Geste::fin:       fenetre.reglerBord (indice, limites.getEnd()); return true;
        case Geste::defaut:    fenetre.reglerBord (indice, indice == 0 ? basMin : hautMax); return true;
        case Geste::aucun:     break;
    }
    return false;
}

// Works from the edge's exact position rather than from the element's bounds, which placer rounds
// to whole pixels.
juce::Path SonadrinEditor::BordZone::formeAnneau() const
{
    // The grip is drawn in the window's coordinates at the edge's x, in the card's middle.
    const float x = fenetre.versX (fenetre.lireBord (indice)) - (float) fenetre.getLocalPoint (this, juce::Point<int>()).x;
    const float milieu = (float) getHeight() / 2.0f;
    const juce::Rectangle<float> poignee { x - demiLargeurPoignee, milieu - demiPoignee, 2.0f * demiLargeurPoignee, 2.0f * demiPoignee };
    // The 8 by 28 px grip grows by 3 px on each side to 14 by 34; a radius of half the width, 7
    // px, makes it a pill.
    const auto anneau = poignee.expanded (ecartAnneau);
    juce::Path p;
    p.addRoundedRectangle (anneau, anneau.getWidth() / 2.0f);
    return p;
}

std::unique_ptr<juce::AccessibilityHandler> SonadrinEditor::BordZone::createAccessibilityHandler()
{
    using namespace quelmor::accessible;
    using quelmor::parametres::lireFrequence;
    using quelmor::parametres::texteFrequence;
    // Values set by a screen reader go through reglerBord, so they get the same clipping and
    // single gesture as the keys.
    juce::AccessibilityHandler::Interfaces valeur { std::make_unique<ValeurReglable> (ValeurReglable::Acces {
        [this] { return (double) fenetre.lireBord (indice); },
        [this] (double v) { fenetre.reglerBord (indice, (float) v); },
        [this] { return texteFrequence (fenetre.lireBord (indice)); },
        [] (const juce::String& t) { return (double) lireFrequence (t); },
        [this] {
            // Worked out at each request because the limits move with the other edge: "bas" at
            // 2000 Hz makes "haut" run from 3000 Hz to 20 kHz.
            const auto l = fenetre.limitesBord (indice);
            return juce::AccessibilityValueInterface::AccessibleValueRange ({ l.getStart(), l.getEnd() }, 0.0);
        } }) };
    return std::make_unique<Element> (*this, juce::AccessibilityRole::slider, Textes {}, juce::AccessibilityActions(),
                                      std::move (valeur));
}

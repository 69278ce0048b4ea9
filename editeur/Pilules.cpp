// The pill-shaped controls: the push button, the Auto button and the Auto's status line.

#include "editeur/SonadrinEditor.h"

#include "editeur/Accessible.h"

using quelmor::autoreglage::EtatAuto;
namespace couleurs = quelmor::couleurs;

namespace
{
constexpr float policePilule = 12.5f;
constexpr float policeAuto = 12.0f;
constexpr float policeLigne = 11.5f;
constexpr int margeTexteAuto = 10;       // px on each side of the Auto button's text
constexpr float serrageAuto = 0.8f;      // narrowest the Auto button's text may be squeezed
constexpr float serrageLigne = 0.85f;
constexpr int largeurPuce = 14;          // room left of the status text
constexpr float diametrePuce = 6.0f;

/** The body of a pill: (0.5, 0.5, W′, H′). */
juce::Rectangle<float> corps (const juce::Component& c)
{
    // The half-pixel inset centres a 1 px outline on the outermost pixels. A control of 116 x 26
    // gives a body from 0.5 to 115.5 across, whose stroke covers 0 to 116 exactly. The clamp keeps
    // a control of zero size from giving a negative width or height.
    return { 0.5f, 0.5f, (float) std::max (c.getWidth() - 1, 0), (float) std::max (c.getHeight() - 1, 0) };
}

/** A horizontal gradient across the pill's body, from x = 0.5 to x = W′ + 0.5. */
juce::ColourGradient degrade (juce::Colour debut, juce::Colour fin, juce::Rectangle<float> b)
{
    // Both end points lie at y = 0, so the colour changes along x only.
    return { debut, b.getX(), 0.0f, fin, b.getRight(), 0.0f, false };
}

} // namespace

// ---------------------------------------------------------------------------------------------

BoutonAuRelachement::BoutonAuRelachement()
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void BoutonAuRelachement::mouseEnter (const juce::MouseEvent&)
{
    survol = true;
    repaint();
}

void BoutonAuRelachement::mouseExit (const juce::MouseEvent&)
{
    survol = false;
    repaint();
}

// The press itself does nothing, so a click can still be given up by moving away. An unset
// callback is skipped.
void BoutonAuRelachement::mouseUp (const juce::MouseEvent& e)
{
    // Only over the control: pressing, moving off and releasing does nothing.
    if (getLocalBounds().contains (e.getPosition()) && surClic)
        surClic();
}

// Any other key returns false and goes on to the parent. An activation key is consumed even when
// no callback is set.
bool BoutonAuRelachement::keyPressed (const juce::KeyPress& touche)
{
    if (! quelmor::clavier::estActivation (touche))
        return false;
    if (surClic)
        surClic();
    return true;
}

namespace
{
/** A push button for screen readers: pressed as a click presses it. */
std::unique_ptr<juce::AccessibilityHandler> elementBouton (BoutonAuRelachement& b, quelmor::accessible::Textes textes,
                                                           juce::AccessibilityHandler::Interfaces valeur = {})
{
    // The press action holds a reference to the button and reads its callback when pressed, so a
    // callback set after this element was built is still the one called.
    return std::make_unique<quelmor::accessible::Element> (
        b, juce::AccessibilityRole::button, std::move (textes),
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&b] {
            if (b.surClic)
                b.surClic();
        }),
        std::move (valeur));
}
} // namespace

// ---------------------------------------------------------------------------------------------

SonadrinEditor::Pilule::Pilule (const juce::String& t) : texte (t) {}

SonadrinEditor::Pilule::~Pilule() = default;

void SonadrinEditor::Pilule::changerTexte (const juce::String& nouveau)
{
    texte = nouveau;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> SonadrinEditor::Pilule::createAccessibilityHandler()
{
    // The name is read through a lambda on each query, so it follows changerTexte.
    return elementBouton (*this, { [this] { return texte; }, {} });
}

void SonadrinEditor::Pilule::paint (juce::Graphics& g)
{
    const auto& p = *quelmor::paletteCourante;
    const auto b = corps (*this);
    g.setColour (survol ? p.bord : p.carte);
    // A corner radius of half the height turns both ends into half circles.
    g.fillRoundedRectangle (b, b.getHeight() / 2.0f);
    g.setColour (survol ? juce::Colour (couleurs::chaudDebut) : p.bord);
    g.drawRoundedRectangle (b, b.getHeight() / 2.0f, 1.0f);

    g.setColour (survol ? p.texte : p.texteDoux);
    g.setFont (juce::Font (policePilule, juce::Font::bold));
    g.drawText (texte, getLocalBounds(), juce::Justification::centred, true);
}

// ---------------------------------------------------------------------------------------------

SonadrinEditor::BoutonAuto::BoutonAuto() = default;

SonadrinEditor::BoutonAuto::~BoutonAuto() = default;

// Stores and repaints without comparing. The editor's rafraichirAuto does the comparing, against
// the three values kept here, so they must stay exactly what was last shown.
void SonadrinEditor::BoutonAuto::montrer (const juce::String& t, EtatAuto e, float p)
{
    texte = t;
    etat = e;
    progression = p;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> SonadrinEditor::BoutonAuto::createAccessibilityHandler()
{
    // Its state is the text it shows ("AUTO", the seconds left, the undo).
    juce::AccessibilityHandler::Interfaces valeur { std::make_unique<quelmor::accessible::ValeurTexte> ([this] { return texte; }) };
    // The name stays "Auto" whatever the button shows; the changing text is given as the value
    // instead.
    return elementBouton (*this, { [] { return juce::String ("Auto"); }, {} }, std::move (valeur));
}

void SonadrinEditor::BoutonAuto::paint (juce::Graphics& g)
{
    const auto& p = *quelmor::paletteCourante;
    const auto b = corps (*this);
    const float rayon = b.getHeight() / 2.0f;
    // A failed run looks like the resting state: gradient body and white text. The other states
    // get the card body with the warm outline.
    const bool inactif = etat == EtatAuto::Repos || etat == EtatAuto::Echec;

    if (inactif)
    {
        g.setGradientFill (degrade (juce::Colour (couleurs::accentDebut), juce::Colour (couleurs::accentFin), b));
        g.fillRoundedRectangle (b, rayon);
        if (survol)
        {
            // The veil goes over the gradient at an alpha of 0x1f, 31 out of 255 or about 12 %, so
            // the colours stay visible under it.
            g.setColour (juce::Colour (couleurs::blanc).withAlpha (couleurs::alphaVoileSurvol));
            g.fillRoundedRectangle (b, rayon);
        }
        g.setColour (juce::Colour (couleurs::blanc));
    }
    else
    {
        g.setColour (survol ? p.bord : p.carte);
        g.fillRoundedRectangle (b, rayon);

        if (etat == EtatAuto::Ecoute || etat == EtatAuto::Calcul)
        {
            // The capture fills the button from the left; the computation keeps it full.
            const float f = etat == EtatAuto::Calcul ? 1.0f : juce::jlimit (0.0f, 1.0f, progression);
            // The progress is a plain rectangle cut to the pill's shape, so its left end stays
            // round at any width. The saved state gives the clip back at the end of this block;
            // without that, the outline drawn next would be cut as well.
            juce::Path forme;
            forme.addRoundedRectangle (b, rayon);
            juce::Graphics::ScopedSaveState etatGraphique (g);
            g.reduceClipRegion (forme);
            // The gradient spans the whole body, not the filled part, so each colour keeps its
            // place while the fill advances. On a button 140 px wide the body is 139 px, and a
            // progress of 0.5 fills 69.5 px of it.
            g.setGradientFill (degrade (juce::Colour (couleurs::accentDebut).withAlpha (couleurs::alphaProgression),
                                        juce::Colour (couleurs::accentFin).withAlpha (couleurs::alphaProgression), b));
            g.fillRect (b.withWidth (std::max (b.getWidth() * f, 0.0f)));
        }

        g.setGradientFill (degrade (juce::Colour (couleurs::chaudDebut), juce::Colour (couleurs::chaudFin), b));
        // Set in a little more than the body because this stroke is thicker. On a 140 px button it
        // runs from 1 to 139, and 0.75 px on either side gives 0.25 to 139.75, still inside the
        // control.
        const juce::Rectangle<float> contour { 1.0f, 1.0f, std::max (b.getWidth() - 1.0f, 0.0f), std::max (b.getHeight() - 1.0f, 0.0f) };
        g.drawRoundedRectangle (contour, rayon, 1.5f);
        g.setColour (p.texte);
    }

    g.setFont (juce::Font (policeAuto, juce::Font::bold));
    // One line only: a 140 px button leaves 120 px for the text, which may be squeezed to 0.8 of
    // its width before it is cut short.
    g.drawFittedText (texte, margeTexteAuto, 0, std::max (getWidth() - 2 * margeTexteAuto, 0), getHeight(),
                      juce::Justification::centred, 1, serrageAuto);
}

// ---------------------------------------------------------------------------------------------

SonadrinEditor::LigneAuto::LigneAuto()
{
    // The line takes the mouse itself, which its tooltip needs; its children would get none.
    setInterceptsMouseClicks (true, false);
}

SonadrinEditor::LigneAuto::~LigneAuto() = default;

void SonadrinEditor::LigneAuto::montrer (const juce::String& t, int g)
{
    texte = t;
    genre = g;
    // The painted line may be squeezed or cut short, so the tooltip carries the whole text.
    setTooltip (t);
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> SonadrinEditor::LigneAuto::createAccessibilityHandler()
{
    // The state is worked out again on each query: while the text is empty the element is marked
    // as ignored, and screen readers pass over it.
    return std::make_unique<quelmor::accessible::Element> (
        *this, juce::AccessibilityRole::staticText, quelmor::accessible::Textes { [this] { return texte; }, [] { return juce::String(); } },
        juce::AccessibilityActions(), juce::AccessibilityHandler::Interfaces {},
        [this] (juce::AccessibleState e) { return texte.isEmpty() ? e.withIgnored() : e; });
}

void SonadrinEditor::LigneAuto::paint (juce::Graphics& g)
{
    if (texte.isEmpty())
        return;

    const auto& p = quelmor::paletteFond();
    // The dot's room is kept even when no dot is drawn, so the text starts at the same x for every
    // kind. With 14 px of room and a 6 px dot, the dot starts at x = 4.
    const int m = std::min (getWidth(), largeurPuce);
    const juce::Rectangle<float> puce { (m - diametrePuce) / 2.0f, (getHeight() - diametrePuce) / 2.0f, diametrePuce, diametrePuce };
    if (genre == 2)
    {
        g.setGradientFill ({ juce::Colour (couleurs::chaudDebut), puce.getX(), 0.0f,
                             juce::Colour (couleurs::chaudFin), puce.getRight(), 0.0f, false });
        g.fillEllipse (puce);
    }
    else if (genre == 1)
    {
        g.setColour (p.texteDiscret);
        g.fillEllipse (puce);
    }

    // Kind 2 stands out most: warm dot, bold main text. Kind 1 has a grey dot and softer text, and
    // the remaining kinds have no dot and the faintest text.
    g.setFont (juce::Font (policeLigne, genre == 2 ? juce::Font::bold : juce::Font::plain));
    g.setColour (genre == 2 ? p.texte : genre == 1 ? p.texteDoux : p.texteDiscret);
    g.drawFittedText (texte, m, 0, getWidth() - m, getHeight(), juce::Justification::centredLeft, 1, serrageLigne);
}

#include "editeur/SonadrinEditor.h"

#include "editeur/Accessible.h"
#include "editeur/Theme.h"

#include <cmath>

namespace
{
constexpr int marge = 6;                 // px around the slider
constexpr int blocTextes = 46;           // px under it for the title, value and description
constexpr float marqueCadran = 3.0f;     // px between the slider's bounds and the dial box
constexpr float epaisseurPiste = 7.0f;
constexpr float epaisseurAiguille = 3.0f;
constexpr float debutAiguille = 0.45f;   // of the radius
constexpr float angleDebut = juce::MathConstants<float>::pi * 1.25f;  // down-left, clockwise from twelve
constexpr float angleFin = juce::MathConstants<float>::pi * 2.75f;    // down-right
constexpr float angleMidi = juce::MathConstants<float>::twoPi;
constexpr float ecartVisible = 0.01f;    // rad: a shorter value arc is not drawn
constexpr int hauteurTitre = 18, hauteurValeur = 14;
constexpr float policeTitre = 13.5f, policeValeur = 11.5f, policeDescription = 10.5f;
constexpr float ecartAnneau = 7.0f;      // px from the track's middle to the focus ring's, clear of both
constexpr double pasClavier = 1.0;       // the shown precision: whole numbers
constexpr double partPage = 0.1;         // of the range, for Page Up and Page Down

/** The dial inside the slider's bounds: its centre and radius (0 when there is no room). */
struct Cadran
{
    juce::Point<float> centre;
    float rayon;
};

Cadran cadranDans (juce::Rectangle<float> s)
{
    const float w = std::max (s.getWidth() - 2.0f * marqueCadran, 0.0f);
    const float h = std::max (s.getHeight() - 2.0f * marqueCadran, 0.0f);
    return { { s.getX() + marqueCadran + w / 2.0f, s.getY() + marqueCadran + h / 2.0f }, std::min (w, h) / 2.0f };
}

/** The point at distance d from the centre in the direction a (clockwise from twelve o'clock). */
juce::Point<float> pointA (juce::Point<float> centre, float d, float a)
{
    return { centre.x + d * std::sin (a), centre.y - d * std::cos (a) };
}

void tracerArc (juce::Graphics& g, juce::Point<float> centre, float r, float de, float a)
{
    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, r, r, 0.0f, de, a, true);
    g.strokePath (arc, juce::PathStrokeType (epaisseurPiste, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

SonadrinEditor::Bouton::Bouton (juce::AudioProcessorValueTreeState& etat, const juce::String& identifiant,
                                const juce::String& t, const juce::String& d, bool c, const juce::String& s)
    : titre (t), description (d), suffixe (s), centre (c)
{
    curseur.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    curseur.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    auto* parametre = etat.getParameter (identifiant);
    jassert (parametre != nullptr);
    const auto& plage = parametre->getNormalisableRange();
    // Double-click, or a click with Alt held, goes back to the default.
    curseur.setDoubleClickReturnValue (true, plage.snapToLegalValue (plage.convertFrom0to1 (parametre->getDefaultValue())),
                                       juce::ModifierKeys::altModifier);
    curseur.setLookAndFeel (&quelmor::sansDessin());
    // The knob itself takes the keyboard and speaks for the slider.
    curseur.setWantsKeyboardFocus (false);
    curseur.setMouseClickGrabsKeyboardFocus (false);
    curseur.setAccessible (false);
    addAndMakeVisible (curseur);
    attache = std::make_unique<juce::SliderParameterAttachment> (*parametre, curseur, etat.undoManager);

    // The value text follows the dial, whoever moved it.
    curseur.onValueChange = [this] { repaint(); };
    setInterceptsMouseClicks (false, true);
}

SonadrinEditor::Bouton::~Bouton()
{
    curseur.setLookAndFeel (nullptr);
}

void SonadrinEditor::Bouton::changerDescription (const juce::String& texte)
{
    description = texte;
    repaint();
}

juce::String SonadrinEditor::Bouton::texteValeur() const
{
    auto valeur = juce::String (juce::roundToInt (curseur.getValue()));
    return centre ? valeur : valeur + suffixe;
}

void SonadrinEditor::Bouton::resized()
{
    curseur.setBounds (marge, marge, std::max (getWidth() - 2 * marge, 0), std::max (getHeight() - 2 * marge - blocTextes, 0));
}

void SonadrinEditor::Bouton::paint (juce::Graphics& g)
{
    const auto& p = quelmor::paletteFond();
    const auto s = curseur.getBounds().toFloat();

    const float w = std::max (s.getWidth() - 2.0f * marqueCadran, 0.0f);
    const float h = std::max (s.getHeight() - 2.0f * marqueCadran, 0.0f);
    const auto [c, r] = cadranDans (s);
    // A knob too small for its dial shows only its texts: a zero radius would still leave a dot
    // of the track's round ends and a stub of the pointer.
    if (r > 0.0f)
    {
        const double etendue = curseur.getMaximum() - curseur.getMinimum();
        const float part = etendue > 0.0 ? (float) ((curseur.getValue() - curseur.getMinimum()) / etendue) : 0.0f;
        const float a = angleDebut + (angleFin - angleDebut) * part;

        g.setColour (p.trait);
        tracerArc (g, c, r, angleDebut, angleFin);

        const float origine = centre ? angleMidi : angleDebut;
        if (std::abs (a - origine) > ecartVisible)
        {
            g.setGradientFill ({ p.accent1, s.getX() + marqueCadran, s.getY() + marqueCadran + h,
                                 p.accent2, s.getX() + marqueCadran + w, s.getY() + marqueCadran, false });
            tracerArc (g, c, r, std::min (a, origine), std::max (a, origine));
        }

        g.setColour (p.texte);
        g.drawLine ({ pointA (c, debutAiguille * r, a), pointA (c, r - 2.0f, a) }, epaisseurAiguille);
    }

    const int l = std::min (getHeight(), blocTextes);
    const int j = getHeight() - l;
    const int t1 = std::min (l, hauteurTitre);
    const int t2 = std::min (l - t1, hauteurValeur);

    g.setColour (p.texte);
    g.setFont (juce::Font (policeTitre, juce::Font::bold));
    g.drawText (titre, 0, j, getWidth(), t1, juce::Justification::centred, true);

    g.setColour (p.texteDiscret);
    g.setFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), policeValeur, juce::Font::plain));
    g.drawText (texteValeur(), 0, j + t1, getWidth(), t2, juce::Justification::centred, true);

    g.setFont (juce::Font (policeDescription, juce::Font::plain));
    g.drawText (description, 0, j + t1 + t2, getWidth(), l - t1 - t2, juce::Justification::centred, true);
}

void SonadrinEditor::Bouton::regler (double valeur)
{
    valeur = juce::jlimit (curseur.getMinimum(), curseur.getMaximum(), valeur);
    if (valeur == curseur.getValue())
        return;
    // The slider's drag notification is what makes its attachment open and close a gesture.
    const juce::Slider::ScopedDragNotification geste (curseur);
    curseur.setValue (valeur, juce::sendNotificationSync);
}

bool SonadrinEditor::Bouton::keyPressed (const juce::KeyPress& touche)
{
    using quelmor::clavier::Geste;
    const double v = curseur.getValue(), lo = curseur.getMinimum(), hi = curseur.getMaximum();
    const double page = std::max (pasClavier, std::round ((hi - lo) * partPage / pasClavier) * pasClavier);
    switch (quelmor::clavier::lireGeste (touche))
    {
        case Geste::plus:      regler (v + pasClavier); return true;
        case Geste::moins:     regler (v - pasClavier); return true;
        case Geste::pagePlus:  regler (v + page); return true;
        case Geste::pageMoins: regler (v - page); return true;
        case Geste::debut:     regler (lo); return true;
        case Geste::fin:       regler (hi); return true;
        case Geste::defaut:    regler (curseur.getDoubleClickReturnValue()); return true;
        case Geste::aucun:     break;
    }
    return false;
}

juce::Path SonadrinEditor::Bouton::formeAnneau() const
{
    const auto [c, r] = cadranDans (curseur.getBounds().toFloat());
    juce::Path p;
    if (r > 0.0f)
        p.addEllipse (c.x - r - ecartAnneau, c.y - r - ecartAnneau, 2.0f * (r + ecartAnneau), 2.0f * (r + ecartAnneau));
    else
        p.addRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 6.0f);
    return p;
}

std::unique_ptr<juce::AccessibilityHandler> SonadrinEditor::Bouton::createAccessibilityHandler()
{
    using namespace quelmor::accessible;
    juce::AccessibilityHandler::Interfaces valeur { std::make_unique<ValeurReglable> (ValeurReglable::Acces {
        [this] { return curseur.getValue(); },
        [this] (double v) { regler (v); },
        [this] { return texteValeur(); },
        [] (const juce::String& t) { return t.getDoubleValue(); },
        [this] { return juce::AccessibilityValueInterface::AccessibleValueRange ({ curseur.getMinimum(), curseur.getMaximum() }, pasClavier); } }) };
    return std::make_unique<Element> (*this, juce::AccessibilityRole::slider,
                                      Textes { [this] { return titre; }, [this] { return description; } },
                                      juce::AccessibilityActions(), std::move (valeur));
}

#include "outils/fond/Dessin.h"

#include <cmath>

namespace quelmor::fond
{
namespace
{
constexpr float w = (float) largeur;
constexpr float h = (float) hauteur;
constexpr float tour = juce::MathConstants<float>::twoPi;

// The gradient, an ellipse of the picture's proportions: lighter in the middle, darkest in the
// corners. The middle and the lines over it are as light as the window's dimmest text allows: its
// 55 % grey keeps a contrast of 4.5 to 1 there (tests/editeur/test_fond.cpp).
const juce::Colour coeur (0xff3e1710);
const juce::Colour milieu (0xff2c110d);
const juce::Colour bord (0xff170708);
constexpr float positionMilieu = 0.55f;

// The bundle: parallel lines a few pixels apart, straight from the left edge, their waves
// swelling from `debutVagues` (a fraction of the width) to the right edge. Lengths in pixels.
const juce::Colour orange (0xfff97316);
constexpr int nombreLignes = 30;
constexpr float ecart = 5.0f;
constexpr float evasement = 1.5f;         // how much wider the bundle is at the right edge
constexpr float hauteurFaisceau = 0.62f;  // the bundle's axis at the left edge, a fraction of the height
constexpr float derive = 70.0f;           // how far the axis rises by the right edge
constexpr float debutVagues = 0.25f;
constexpr float amplitude = 95.0f;        // at the right edge
constexpr float longueurOnde = 470.0f;
constexpr float dephasage = 0.045f;       // from one line to the next: the ribbon twists
// A second, shorter wave, so that no two crests look the same.
constexpr float amplitude2 = 0.35f;       // as a fraction of the first's
constexpr float longueurOnde2 = 220.0f;
constexpr float phase2 = 1.7f;
constexpr float epaisseur = 1.2f;
constexpr float alphaCoeur = 0.34f;       // the bundle's middle lines, at the right edge
constexpr float alphaBord = 0.08f;        // its outer lines
constexpr float alphaGauche = 0.40f;      // at the left edge, as a fraction of the right's
constexpr int pas = 3;                    // the paths' step along x

// A faint grain against the gradient's banding: ± this many levels, from a fixed seed.
constexpr int grain = 2;
constexpr juce::int64 graine = 0x536f6e61;

/** 0 up to `debutVagues`, then a smooth rise to 1 at the right edge. */
float montee (float x)
{
    const auto t = juce::jlimit (0.0f, 1.0f, (x / w - debutVagues) / (1.0f - debutVagues));
    return t * t * (3.0f - 2.0f * t);
}

juce::Path ligne (int i)
{
    const auto rang = (float) i - (float) (nombreLignes - 1) / 2.0f;
    juce::Path chemin;
    for (int px = -pas; px <= largeur + pas; px += pas)
    {
        const auto x = (float) px;
        const auto s = montee (x);
        const auto vague = std::sin (tour * x / longueurOnde + dephasage * rang)
                         + amplitude2 * std::sin (tour * x / longueurOnde2 + phase2 + 2.0f * dephasage * rang);
        const auto y = h * hauteurFaisceau - derive * s + rang * ecart * (1.0f + evasement * s)
                     + amplitude * std::pow (s, 1.5f) * vague;
        if (px < 0)
            chemin.startNewSubPath (x, y);
        else
            chemin.lineTo (x, y);
    }
    return chemin;
}

void peindreDegrade (juce::Graphics& g)
{
    const juce::Point<float> centre (w / 2.0f, h / 2.0f);
    const auto rayon = centre.getDistanceFromOrigin() * 1.05f;
    juce::ColourGradient degrade (coeur, centre, bord, centre.translated (rayon, 0.0f), true);
    degrade.addColour (positionMilieu, milieu);
    g.setFillType (juce::FillType (degrade).transformed (juce::AffineTransform::scale (1.0f, h / w, centre.x, centre.y)));
    g.fillAll();
}

void peindreLignes (juce::Graphics& g)
{
    for (int i = 0; i < nombreLignes; ++i)
    {
        const auto t = 2.0f * (float) i / (float) (nombreLignes - 1) - 1.0f;
        const auto alpha = alphaBord + (alphaCoeur - alphaBord) * (1.0f - t * t);
        const auto chemin = ligne (i);

        g.setGradientFill (juce::ColourGradient::horizontal (orange.withAlpha (alpha * alphaGauche), 0.0f,
                                                             orange.withAlpha (alpha), w));
        g.strokePath (chemin, juce::PathStrokeType (epaisseur, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

void ajouterGrain (juce::Image& image)
{
    juce::Random hasard (graine);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
        {
            // Triangular: two draws, so small offsets are the most common.
            const auto n = hasard.nextInt (grain + 1) - hasard.nextInt (grain + 1);
            auto* p = reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y));
            const auto decaler = [n] (juce::uint8 v) { return (juce::uint8) juce::jlimit (0, 255, v + n); };
            p->setARGB (0xff, decaler (p->getRed()), decaler (p->getGreen()), decaler (p->getBlue()));
        }
}
} // namespace

juce::Image dessiner()
{
    juce::Image image (juce::Image::RGB, largeur, hauteur, false, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        peindreDegrade (g);
        peindreLignes (g);
    }
    ajouterGrain (image);
    return image;
}
} // namespace quelmor::fond

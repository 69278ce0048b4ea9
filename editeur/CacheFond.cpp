#include "editeur/CacheFond.h"

#include "editeur/Fond.h"
#include "editeur/Palette.h"

#include <cmath>

namespace quelmor
{
namespace
{
constexpr int rayonOmbre = 20;
const juce::Point<int> decalageOmbre { 0, 6 };
} // namespace

CacheFond::CacheFond (const void* d, size_t t) : donnees (d), taille (t) {}

void CacheFond::changerFormes (std::vector<FormeOmbree> nouvelles)
{
    formes = std::move (nouvelles);
    image = {};
}

void CacheFond::dessiner (juce::Graphics& g, int largeur, int hauteur)
{
    const float echelle = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const int lp = juce::roundToInt ((float) largeur * echelle);
    const int hp = juce::roundToInt ((float) hauteur * echelle);
    if (lp < 1 || hp < 1)
        return;

    if (! image.isValid() || image.getWidth() != lp || image.getHeight() != hp)
        construire (lp, hp, echelle);

    g.setOpacity (1.0f);
    g.drawImage (image, juce::Rectangle<float> (0.0f, 0.0f, (float) largeur, (float) hauteur));
}

void CacheFond::construire (int lp, int hp, float echelle)
{
    if (! decodee)
    {
        decodee = true;
        picture = fond::decoderFond (donnees, taille);
    }

    image = juce::Image (juce::Image::RGB, lp, hp, false);
    juce::Graphics g (image);
    const juce::Rectangle<float> tout (0.0f, 0.0f, (float) lp, (float) hp);
    if (picture.isValid())
        g.drawImage (picture, tout, juce::RectanglePlacement::fillDestination);
    else
        g.fillAll (juce::Colour (couleurs::fondSansImage));

    // The shapes themselves are drawn later, by the card and the controls: only their shadows here.
    g.addTransform (juce::AffineTransform::scale (echelle));
    const juce::DropShadow ombre (juce::Colour (couleurs::noir).withAlpha (couleurs::opaciteOmbre), rayonOmbre, decalageOmbre);
    for (const auto& f : formes)
    {
        juce::Path forme;
        forme.addRoundedRectangle (f.x, f.y, f.largeur, f.hauteur,
                                   std::min ({ f.rayon, f.largeur / 2.0f, f.hauteur / 2.0f }));
        ombre.drawForPath (g, forme);
    }
}
} // namespace quelmor

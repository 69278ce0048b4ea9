/*
 * Keeps a finished background image and copies it at each drawing, building it again only when its
 * size in physical pixels changes or the shapes are replaced. A build works from back to front:
 * the picture, or a plain colour when there is none, then the shadows of the shapes.
 */
#include "editeur/CacheFond.h"

#include "editeur/Etirement.h"
#include "editeur/Fond.h"
#include "editeur/Ombre.h"
#include "editeur/Palette.h"
#include "editeur/Reserve.h"

#include <algorithm>
#include <utility>

namespace quelmor
{
CacheFond::CacheFond (const void* d, size_t t) : donnees (d), taille (t) {}

void CacheFond::changerFormes (std::vector<FormeOmbree> nouvelles)
{
    formes = std::move (nouvelles);
    // The size may stay the same, so dropping the image is what makes the next `dessiner` build it
    // again.
    image = {};
}

void CacheFond::dessiner (juce::Graphics& g, int largeur, int hauteur)
{
    // At a scale of 1.5, an 800 by 500 window gets a 1200 by 750 image; a scale below 1 counts as
    // 1.
    const float echelle = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const int lp = juce::roundToInt ((float) largeur * echelle);
    const int hp = juce::roundToInt ((float) hauteur * echelle);
    if (lp < 1 || hp < 1)
        return;

    if (! image.isValid() || image.getWidth() != lp || image.getHeight() != hp)
        construire (lp, hp, echelle);

    // drawImage follows the context's current opacity, which earlier drawing may have lowered.
    g.setOpacity (1.0f);
    g.drawImage (image, juce::Rectangle<float> (0.0f, 0.0f, (float) largeur, (float) hauteur));
}

void CacheFond::construire (int lp, int hp, float echelle)
{
    if (! decodee)
    {
        // Set before the attempt, so a picture that fails to decode is not tried again at every
        // build.
        decodee = true;
        picture = fond::decoderFond (donnees, taille);
    }

    // Cleared: the scaled picture leaves its last column a shade short of opaque, over black.
    image = coinEfface (reserve, juce::Image::RGB, lp, hp);
    juce::Graphics g (image);
    const juce::Rectangle<float> tout (0.0f, 0.0f, (float) lp, (float) hp);
    if (picture.isValid())
        dessinerEtiree (g, image, picture,
                       juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
                           .getTransformToFit (picture.getBounds().toFloat(), tout));
    else
        g.fillAll (juce::Colour (couleurs::fondSansImage));

    // The shapes themselves are drawn later, by the card and the controls: only their shadows here.
    const auto visible = [&]
    {
        // The scale is applied only to read the clip in logical pixels, the unit of the shapes;
        // leaving the block undoes it.
        const juce::Graphics::ScopedSaveState etat (g);
        g.addTransform (juce::AffineTransform::scale (echelle));
        return g.getClipBounds();
    }();
    const auto couleur = juce::Colour (couleurs::noir).withAlpha (couleurs::opaciteOmbre);
    for (const auto& f : formes)
    {
        // The radius is held to half the shorter side: a 100 by 20 shape with radius 16 gets 10.
        juce::Path forme;
        forme.addRoundedRectangle (f.x, f.y, f.largeur, f.hauteur,
                                   std::min ({ f.rayon, f.largeur / 2.0f, f.hauteur / 2.0f }));
        ombre::dessiner (g, image, reserveMasque, forme, couleur, echelle, visible);
    }
}
} // namespace quelmor

/*
 * Checks the embedded background picture three ways: its bytes against the file at FOND_JPG, its
 * decoded colours, and the decoder's answer to broken input. For the colour checks, moyenne
 * averages a zone of pixels, the average is rounded to one opaque colour, and luminance or
 * contraste measures that colour. The tests share no state and can run in any order.
 */
#include "editeur/Fond.h"
#include "editeur/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace quelmor;

namespace
{
/** WCAG's relative luminance of an opaque colour. */
double luminance (juce::Colour c)
{
    const auto lineaire = [] (juce::uint8 v)
    {
        const auto x = v / 255.0;
        // Channel values up to 10 take the straight segment (10 / 255 = 0.0392); from 11 on, the
        // power curve applies.
        return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lineaire (c.getRed()) + 0.7152 * lineaire (c.getGreen()) + 0.0722 * lineaire (c.getBlue());
}

/** WCAG's contrast ratio of a text over an opaque background, the text's alpha included. */
double contraste (juce::Colour texte, juce::Colour fond)
{
    // Blending comes first because luminance ignores alpha.
    const auto a = luminance (fond.overlaidWith (texte));
    const auto b = luminance (fond);
    // Sorting by max and min keeps the ratio at 1 or more whether the text is lighter or darker;
    // white on black gives 1.05 / 0.05 = 21.
    return (std::max (a, b) + 0.05) / (std::min (a, b) + 0.05);
}

// Channel means on the 0 to 255 scale, kept fractional; moyenne also uses one to hold its running
// sums.
struct Moyenne
{
    double rouge = 0.0, vert = 0.0, bleu = 0.0;

    juce::Colour couleur() const
    {
        return juce::Colour ((juce::uint8) std::lround (rouge), (juce::uint8) std::lround (vert), (juce::uint8) std::lround (bleu));
    }
    // The leading :: is needed, since the member's name hides the free function.
    double luminance() const { return ::luminance (couleur()); }
};

// The zone must lie inside the image and hold at least one pixel: reads are not clipped, and an
// empty zone would divide zero by zero.
Moyenne moyenne (const juce::Image& image, juce::Rectangle<int> zone)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    Moyenne m;
    for (int y = zone.getY(); y < zone.getBottom(); ++y)
        for (int x = zone.getX(); x < zone.getRight(); ++x)
        {
            const auto p = pixels.getPixelColour (x, y);
            m.rouge += p.getRed();
            m.vert += p.getGreen();
            m.bleu += p.getBlue();
        }
    const auto n = (double) zone.getWidth() * zone.getHeight();
    return { m.rouge / n, m.vert / n, m.bleu / n };
}
} // namespace

TEST (Fond, LImageEmbarqueeEstCelleDuDepot)
{
    // A redrawn picture must reach the build, not only the repository.
    juce::MemoryBlock depot;
    ASSERT_TRUE (juce::File (FOND_JPG).loadFileAsData (depot)) << FOND_JPG;
    EXPECT_TRUE (depot.matches (fond::donnees(), fond::taille()));
}

TEST (Fond, LImageEmbarqueeEstSombreChaudeEtPlusClaireAuCentre)
{
    const auto image = fond::decoderFond (fond::donnees(), fond::taille());
    // Stops here on a failed decode, before moyenne reads pixels.
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1400);
    EXPECT_EQ (image.getHeight(), 960);
    EXPECT_FALSE (image.hasAlphaChannel());

    const auto toute = moyenne (image, image.getBounds());
    EXPECT_LT (toute.luminance(), 0.03) << "trop claire pour des textes clairs";
    EXPECT_GT (toute.rouge, 2.0 * toute.bleu) << "pas chaude";
    EXPECT_GT (toute.rouge, 2.0 * toute.vert) << "pas rouge-brun";

    // The middle of the picture against a band along its edges.
    const auto centre = moyenne (image, image.getBounds().reduced (500, 340));
    // The centre zone above measures 400 x 280, that is 1400 - 2 * 500 by 960 - 2 * 340.
    const int bande = 60;
    const auto bords = [&]
    {
        const auto b = image.getBounds();
        const auto haut = moyenne (image, b.withHeight (bande));
        const auto bas = moyenne (image, b.withTop (b.getBottom() - bande));
        const auto gauche = moyenne (image, b.withWidth (bande));
        const auto droite = moyenne (image, b.withLeft (b.getRight() - bande));
        // The four bands weigh the same whatever their length, and each corner square counts in
        // two of them.
        return (haut.luminance() + bas.luminance() + gauche.luminance() + droite.luminance()) / 4.0;
    }();
    EXPECT_GT (centre.luminance(), 2.0 * bords);
}

TEST (Fond, LesTextesDeLaFenetreSeLisentPartout)
{
    const auto image = fond::decoderFond (fond::donnees(), fond::taille());
    ASSERT_TRUE (image.isValid());

    // Texts stand on the picture's own colours, lines included: the worst patch of the size of a
    // few letters decides. 4.5 is WCAG's minimum for body text.
    struct Texte
    {
        const char* nom;
        juce::Colour couleur;
    };
    const Texte textes[] {
        { "blanc", juce::Colour (couleurs::blanc) },
        { "texte", paletteSombre.texte },
        { "texteDoux", paletteSombre.texteDoux },
        { "texteDiscret", paletteSombre.texteDiscret },
    };
    // 40 divides both 1400 and 960, so 35 x 24 patches cover the picture with no strip left over.
    const int cote = 40;
    for (const auto& texte : textes)
    {
        // Starts far above 21, the highest possible ratio, so the first patch always replaces it.
        double pire = 1.0e9;
        juce::Point<int> ou;
        for (int y = 0; y + cote <= image.getHeight(); y += cote)
            for (int x = 0; x + cote <= image.getWidth(); x += cote)
            {
                const auto c = contraste (texte.couleur, moyenne (image, { x, y, cote, cote }).couleur());
                if (c < pire)
                {
                    pire = c;
                    ou = { x, y };
                }
            }
        // For pure white text, 4.5 allows a patch luminance of at most 1.05 / 4.5 - 0.05, about
        // 0.183.
        EXPECT_GE (pire, 4.5) << texte.nom << " en " << ou.x << ", " << ou.y;
    }
}

TEST (Fond, DesOctetsQuiNeSontPasUneImageEntiereDonnentUneImageNulle)
{
    const char texte[] = "pas une image, seulement du texte";
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random aleas (42);
    std::vector<juce::uint8> hasard (4096);
    for (auto& o : hasard)
        o = (juce::uint8) aleas.nextInt (256);
    // A JPEG's start marker before the noise, and its end marker after.
    auto faux = hasard;
    // With both markers in place, a decoder that looked only at them would accept the noise.
    faux[0] = 0xff;
    faux[1] = 0xd8;
    faux[faux.size() - 2] = 0xff;
    faux.back() = 0xd9;
    // The picture cut short: its headers end at byte 375, its frame header at byte 177.
    const auto* image = fond::donnees();

    // Only borrows its bytes, so the arrays above must outlive the table.
    struct Cas
    {
        const char* nom;
        const void* donnees;
        size_t taille;
    };
    // The cuts fall at different stages: 100 is before the frame header at 177, 300 is past it but
    // short of the headers' end at 375, and half the size loses picture data.
    const Cas cas[] {
        { "aucun octet", fond::donnees(), 0 },
        { "pointeur nul", nullptr, 0 },
        { "texte", texte, sizeof (texte) },
        { "octets au hasard", hasard.data(), hasard.size() },
        { "bruit entre les marqueurs d'un JPEG", faux.data(), faux.size() },
        { "coupée avant son en-tête de cadre", image, 100 },
        { "coupée après son en-tête de cadre", image, 300 },
        { "coupée dans ses données", image, fond::taille() / 2 },
    };
    for (const auto& c : cas)
        EXPECT_TRUE (fond::decoderFond (c.donnees, c.taille).isNull()) << c.nom;
}

#include "editeur/Logo.h"
#include "editeur/Palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

using namespace quelmor;

namespace
{
const juce::Colour vert (0xff00ff00);

/** The logo drawn alone on a transparent image, with `densite` image pixels per logo pixel. */
juce::Image rendre (float x0, float y0, float s, juce::Colour encre = vert, float alpha = 1.0f, int densite = 1)
{
    juce::Image image (juce::Image::ARGB, 512 * densite, 192 * densite, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) densite));
    logo::dessinerLogo (g, x0, y0, s, encre, alpha);
    return image;
}

/** Warm pixels belong to the icon; with a green wordmark, red never shows in its letters. */
bool estIcone (juce::Colour p)
{
    return p.getRed() > p.getGreen();
}

/** The visible pixels' bounds, for the icon, the wordmark (drawn green) and the whole logo. */
struct Bornes
{
    juce::Rectangle<float> icone, mot, tout;
};

/** Measured in logo pixels at a quarter of a pixel, the most an anti-aliased edge adds to a
    box on each side. */
constexpr int finesse = 4;
constexpr float quart = 1.0f / finesse;

Bornes mesurer (float x0, float y0, float s)
{
    const auto image = rendre (x0, y0, s, vert, 1.0f, finesse);
    juce::Rectangle<int> icone, mot;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (p.getAlpha() == 0)
                continue;
            const juce::Rectangle<int> pixel (x, y, 1, 1);
            auto& partie = estIcone (p) ? icone : mot;
            partie = partie.isEmpty() ? pixel : partie.getUnion (pixel);
        }
    const auto enLogo = juce::AffineTransform::scale (quart);
    return { icone.toFloat().transformedBy (enLogo), mot.toFloat().transformedBy (enLogo),
             icone.getUnion (mot).toFloat().transformedBy (enLogo) };
}

/** The bounds of each sub-path of a path, control points included, in order. */
std::vector<juce::Rectangle<float>> sousChemins (const juce::Path& chemin)
{
    std::vector<std::vector<juce::Point<float>>> points;
    juce::Path::Iterator it (chemin);
    while (it.next())
    {
        using E = juce::Path::Iterator;
        if (it.elementType == E::startNewSubPath)
            points.emplace_back();
        if (it.elementType != E::closePath)
            points.back().emplace_back (it.x1, it.y1);
        if (it.elementType == E::quadraticTo || it.elementType == E::cubicTo)
            points.back().emplace_back (it.x2, it.y2);
        if (it.elementType == E::cubicTo)
            points.back().emplace_back (it.x3, it.y3);
    }
    std::vector<juce::Rectangle<float>> bornes;
    for (const auto& p : points)
        bornes.push_back (juce::Rectangle<float>::findAreaContainingPoints (p.data(), (int) p.size()));
    return bornes;
}
} // namespace

TEST (Logo, LesBarresDeLIconeFormentUnV)
{
    const float hauts[] { 13.5f, 31.5f, 49.5f, 65.5f, 79.5f, 65.5f, 49.5f, 31.5f, 13.5f };
    const auto barres = sousChemins (logo::icone());
    ASSERT_EQ (barres.size(), std::size (hauts));
    for (size_t i = 0; i < barres.size(); ++i)
    {
        SCOPED_TRACE (i);
        // The arcs become short chords, so their extremes fall a hair inside the circle.
        EXPECT_NEAR (barres[i].getX(), 4.5f + 10.5f * (float) i, 0.01f);
        EXPECT_NEAR (barres[i].getWidth(), 7.0f, 0.01f);
        EXPECT_NEAR (barres[i].getY(), hauts[i] - 3.5f, 0.01f);
        EXPECT_NEAR (barres[i].getBottom(), 90.0f, 0.01f);
    }
}

TEST (Logo, LeMotNAQueDesDroitesEtDesQuadratiquesAuxCotesDeLaMiseEnPage)
{
    const auto& mot = logo::mot();
    juce::Path::Iterator it (mot);
    while (it.next())
        ASSERT_NE (it.elementType, juce::Path::Iterator::cubicTo);

    const auto bornes = mot.getBounds();
    EXPECT_NEAR (bornes.getX(), 2.0f, 0.5f);
    EXPECT_NEAR (bornes.getWidth(), 5775.0f, 1.0f);
    EXPECT_LE (bornes.getBottom(), 20.0f) << "no letter of the word goes below its baseline but round overshoots";

    // The capital S: 750 high between its round overshoots, and centred where the capitals are.
    const auto s = sousChemins (mot).front();
    EXPECT_GT (s.getHeight(), 750.0f);
    EXPECT_LT (s.getHeight(), 750.0f * 1.05f);
    EXPECT_NEAR (s.getCentreY(), -375.0f, 2.0f);
}

// The header's size: the icon, the gap and the wordmark as the window's layout expects them.
TEST (Logo, AQuinzePixelsLeLogoFaitCentQuaranteSixPixels)
{
    const float x0 = 10.0f, y0 = 40.0f;
    const auto b = mesurer (x0, y0, 15.0f);
    EXPECT_NEAR (b.tout.getWidth(), 146.3f, 2 * quart);
    EXPECT_NEAR (b.icone.getWidth(), 25.6f, 2 * quart);
    EXPECT_NEAR (b.icone.getHeight(), 22.5f, 2 * quart);
    EXPECT_NEAR (b.mot.getX() - b.icone.getRight(), 5.25f, 2 * quart);
    EXPECT_NEAR (b.mot.getWidth(), 115.5f, 2 * quart);
    EXPECT_LT (b.tout.getRight(), x0 + 162.0f) << "the subtitle starts there";
}

struct Ancre
{
    float x0, y0, s;
};

void PrintTo (const Ancre& a, std::ostream* os)
{
    *os << "(" << a.x0 << ", " << a.y0 << ") s = " << a.s;
}

class LogoAncre : public ::testing::TestWithParam<Ancre>
{
};

TEST_P (LogoAncre, DoublerLaTailleDoubleToutAutourDeLAncre)
{
    const auto [x0, y0, s] = GetParam();
    const auto simple = mesurer (x0, y0, s);
    const auto double_ = mesurer (x0, y0, 2.0f * s);

    for (const auto& b : { simple, double_ })
    {
        EXPECT_NEAR (b.tout.getX(), x0, quart);
        EXPECT_NEAR (b.tout.getCentreY(), y0, quart);
    }

    // Every edge of the icon's, the wordmark's and the whole logo's boxes, seen from the anchor.
    const auto depuisAncre = [x0 = x0, y0 = y0] (juce::Rectangle<float> r)
    { return std::array<float, 4> { r.getX() - x0, r.getY() - y0, r.getRight() - x0, r.getBottom() - y0 }; };
    for (const auto partie : { &Bornes::icone, &Bornes::mot, &Bornes::tout })
    {
        const auto a = depuisAncre (simple.*partie), b = depuisAncre (double_.*partie);
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR (b[i], 2.0f * a[i], 3 * quart) << "edge " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Logo, LogoAncre,
                          ::testing::Values (Ancre { 20.0f, 40.0f, 15.0f }, Ancre { 7.5f, 60.5f, 12.0f },
                                             Ancre { 3.25f, 75.0f, 24.0f }));

// Large enough for whole pixels inside every bar and every stem.
TEST (Logo, LIconeVaDuRoseEnBasAGaucheALOrangeEnHautADroite)
{
    const float x0 = 10.0f, y0 = 60.0f, s = 40.0f, k = s * 1.5f / 80.0f;
    const auto image = rendre (x0, y0, s);

    // Inside the caps of the first and last bars, in the icon's design units. Along the diagonal
    // the colour runs from one end to the other; across it, both other corners are halfway.
    const juce::Colour debut (couleurs::chaudDebut), fin (couleurs::chaudFin);
    const auto milieu = debut.interpolatedWith (fin, 0.5f);
    const struct
    {
        float x, y;
        juce::Colour attendue;
    } points[] { { 8.0f, 88.0f, debut }, { 92.0f, 12.0f, fin }, { 8.0f, 12.0f, milieu }, { 92.0f, 88.0f, milieu } };
    for (const auto& [x, y, attendue] : points)
    {
        const auto c = image.getPixelAt ((int) (x0 + k * (x - 4.5f)), (int) (y0 + k * (y - 50.0f)));
        SCOPED_TRACE (c.toDisplayString (true));
        EXPECT_EQ (c.getAlpha(), 255);
        EXPECT_NEAR (c.getRed(), attendue.getRed(), 10);
        EXPECT_NEAR (c.getGreen(), attendue.getGreen(), 10);
        EXPECT_NEAR (c.getBlue(), attendue.getBlue(), 10);
    }
}

struct Opacite
{
    juce::uint32 encre;
    float alpha;
    int alphaIcone, alphaMot;
};

void PrintTo (const Opacite& o, std::ostream* os)
{
    *os << "encre " << juce::Colour (o.encre).toDisplayString (true) << ", alpha " << o.alpha;
}

class LogoOpacite : public ::testing::TestWithParam<Opacite>
{
};

// Pixels wholly inside a bar or a letter at full opacity take the colours' alpha times the opacity.
TEST_P (LogoOpacite, LOpaciteMultiplieLIconeEtLeMot)
{
    const auto [encre, alpha, alphaIcone, alphaMot] = GetParam();
    const float x0 = 10.0f, y0 = 60.0f, s = 40.0f;
    const auto reference = rendre (x0, y0, s);
    const auto image = rendre (x0, y0, s, juce::Colour (encre), alpha);

    int icone = 0, mot = 0;
    for (int y = 0; y < reference.getHeight(); ++y)
        for (int x = 0; x < reference.getWidth(); ++x)
        {
            const auto p = reference.getPixelAt (x, y);
            if (p.getAlpha() != 255)
                continue;
            const bool dansIcone = estIcone (p);
            (dansIcone ? icone : mot)++;
            ASSERT_NEAR (image.getPixelAt (x, y).getAlpha(), dansIcone ? alphaIcone : alphaMot, 1)
                << (dansIcone ? "icon" : "wordmark") << " at " << x << ", " << y;
        }
    EXPECT_GT (icone, 50);
    EXPECT_GT (mot, 200);
}

INSTANTIATE_TEST_SUITE_P (Logo, LogoOpacite,
                          ::testing::Values (Opacite { couleurs::blanc, 1.0f, 255, 255 },
                                             Opacite { couleurs::blanc, 0.5f, 128, 128 },
                                             Opacite { 0x8cffffff, 1.0f, 255, 0x8c },
                                             Opacite { 0x8cffffff, 0.5f, 128, 70 },
                                             Opacite { couleurs::blanc, 0.0f, 0, 0 }));

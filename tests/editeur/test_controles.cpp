// The window's controls, rendered headless into images and driven with synthetic mouse events.

#include "editeur/Palette.h"
#include "editeur/SonadrinEditor.h"
#include "tests/editeur/ProcesseurNu.h"

#include "tests/editeur/Pixels.h"
#include "tests/editeur/Souris.h"

#include <gtest/gtest.h>

using quelmor::autoreglage::EtatAuto;
namespace couleurs = quelmor::couleurs;

namespace
{
using essai::Gestes;
using essai::souris;

// Sets the bounds before the snapshot, because the image takes its size from the local bounds.
// With these bounds at the origin, a pixel coordinate in a test is also a component coordinate.
juce::Image rendre (juce::Component& c, int largeur, int hauteur)
{
    c.setBounds (0, 0, largeur, hauteur);
    return c.createComponentSnapshot (c.getLocalBounds(), false);
}

/** Close to the colour, channel by channel, within the rounding of a gradient's edge. */
::testing::AssertionResult proche (juce::Colour vu, juce::uint32 attendu, int tolerance = 12)
{
    // Alpha is compared too, so a transparent pixel never passes for an opaque colour. With
    // 0xffdddbe6 and a tolerance of 4, red may run from 217 to 225 around 0xdd = 221.
    const juce::Colour a (attendu);
    const bool ok = std::abs (vu.getRed() - a.getRed()) <= tolerance && std::abs (vu.getGreen() - a.getGreen()) <= tolerance
                    && std::abs (vu.getBlue() - a.getBlue()) <= tolerance && std::abs (vu.getAlpha() - a.getAlpha()) <= tolerance;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << vu.toDisplayString (true) << " au lieu de " << a.toDisplayString (true);
}

/** Pixels that carry the knob's value arc: strongly warm (red well above blue). */
int pixelsChauds (const juce::Image& image, int x0, int x1)
{
    // The column range is half-open: x1 itself is not read. The alpha test drops the faint pixels
    // at the edge of an antialiased arc.
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = x0; x < x1; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            n += c.getAlpha() > 200 && c.getRed() > 200 && c.getBlue() < 140 ? 1 : 0;
        }
    return n;
}


// The palette is a global pointer shared by every test in the program. The constructor selects the
// light one and the destructor puts the dark one back, so a test that runs later does not inherit
// this choice. GoogleTest builds a new fixture, and so a new processor, for each test.
struct Controles : ::testing::Test
{
    Controles() { quelmor::paletteCourante = &quelmor::paletteClaire; }
    ~Controles() override { quelmor::paletteCourante = &quelmor::paletteSombre; }
    essai::ProcesseurNu processeur;
};
} // namespace

// ---------------------------------------------------------------------------------------------
// The Auto button

TEST_F (Controles, BoutonAutoInactifEnDegradeAccent)
{
    // A button that was never given a state. Pixels 16 and 183 mirror each other in the 200 px
    // width; the tolerance of 16 allows for the gradient having already moved on a little at those
    // points.
    SonadrinEditor::BoutonAuto bouton;
    const auto image = rendre (bouton, 200, 30);
    EXPECT_TRUE (proche (image.getPixelAt (16, 15), couleurs::accentDebut, 16));
    EXPECT_TRUE (proche (image.getPixelAt (183, 15), couleurs::accentFin, 16));
}

TEST_F (Controles, BoutonAutoTeinteLaPartCaptee)
{
    // A progress of 0.4 over 200 px ends at x = 80. Listening therefore tints x = 40 and leaves x
    // = 140 white; computing tints both whatever the progress, and applying tints neither.
    struct Cas { EtatAuto etat; float progression; bool teinteA70; };
    const Cas cas[] = { { EtatAuto::Ecoute, 0.4f, false }, { EtatAuto::Calcul, 0.4f, true }, { EtatAuto::Applique, 0.4f, false } };
    for (const auto& c : cas)
    {
        SonadrinEditor::BoutonAuto bouton;
        bouton.montrer ("", c.etat, c.progression);
        const auto image = rendre (bouton, 200, 30);
        const auto blanc = image.getPixelAt (140, 4);
        const bool teinteA20 = c.etat != EtatAuto::Applique;
        // The tint is detected as "not white within 4 levels", so its exact colour can change
        // without touching this test.
        EXPECT_EQ (! proche (image.getPixelAt (40, 4), couleurs::blanc, 4), teinteA20) << (int) c.etat;
        EXPECT_EQ (! proche (blanc, couleurs::blanc, 4), c.teinteA70) << (int) c.etat;
    }
}

// ---------------------------------------------------------------------------------------------
// Pills and segments

TEST_F (Controles, LaPiluleAgitAuRelachementDessus)
{
    // No mouseDown is sent: the position of the release alone decides. The pill is 80 px wide, so
    // x = 100 is outside it and x = 40 inside.
    SonadrinEditor::Pilule pilule ("Copier");
    pilule.setBounds (0, 0, 80, 24);
    int appels = 0;
    pilule.surClic = [&] { ++appels; };

    pilule.mouseUp (souris (pilule, { 100.0f, 12.0f }));   // moved off before releasing
    EXPECT_EQ (appels, 0);
    pilule.mouseUp (souris (pilule, { 40.0f, 12.0f }));    // moved back over it
    EXPECT_EQ (appels, 1);
}

TEST_F (Controles, LesOngletsSuiventLeParametre)
{
    auto& mode = *processeur.etat.getParameter ("mode");
    int changements = 0;
    // The constructor already calls the callback once, so an owner that refreshes itself there
    // needs no separate first call.
    SonadrinEditor::Onglets onglets (mode, [&] { ++changements; });
    EXPECT_EQ (changements, 1) << "la mise à jour initiale";
    EXPECT_EQ (onglets.lireSelection(), 0);

    // Hovering the other tab tints it; the selected one wears the accent gradient.
    auto image = rendre (onglets, 200, 28);
    // x = 150 lies in the right half of the 200 px control. The snapshot is a still picture, so it
    // has to be taken again after the move.
    onglets.mouseMove (souris (onglets, { 150.0f, 14.0f }));
    image = onglets.createComponentSnapshot (onglets.getLocalBounds(), false);
    EXPECT_TRUE (proche (image.getPixelAt (10, 14), couleurs::accentDebut, 20));
    // The hover tint is flat and gets a tolerance of 4, where the gradient needs 20. The same
    // pixel, 10 px into the second tab, is read again once that tab is selected.
    EXPECT_TRUE (proche (image.getPixelAt (110, 14), 0xffdddbe6, 4));

    // A release on the selected half does nothing; on the other, one gesture sets "mode".
    Gestes gestes (mode);
    onglets.mouseUp (souris (onglets, { 20.0f, 14.0f }));
    EXPECT_EQ (gestes.debuts, 0);
    onglets.mouseUp (souris (onglets, { 150.0f, 14.0f }));
    EXPECT_EQ (gestes.debuts, 1);
    EXPECT_EQ (mode.getValue(), 1.0f);
    EXPECT_EQ (onglets.lireSelection(), 1);

    // Once selected, the hovered half shows the accent, not the hover tint.
    image = onglets.createComponentSnapshot (onglets.getLocalBounds(), false);
    EXPECT_TRUE (proche (image.getPixelAt (110, 14), couleurs::accentDebut, 20));

    // From outside, as automation would.
    mode.setValueNotifyingHost (0.0f);
    EXPECT_EQ (onglets.lireSelection(), 0);
}

TEST_F (Controles, LeSelecteurNeChangePasSaSelection)
{
    // The selector asks and its owner decides. A release on the half already selected asks for
    // nothing; one on the other half passes its index to surChoix, and the selection stays at 0
    // until changerSelection is called.
    SonadrinEditor::ChoixAB choix;
    choix.setBounds (0, 0, 60, 24);
    std::vector<int> demandes;
    choix.surChoix = [&] (int m) { demandes.push_back (m); };

    choix.mouseUp (souris (choix, { 10.0f, 12.0f }));
    choix.mouseUp (souris (choix, { 50.0f, 12.0f }));
    EXPECT_EQ (demandes, std::vector<int> { 1 });
    EXPECT_EQ (choix.lireSelection(), 0);
    choix.changerSelection (1);
    EXPECT_EQ (choix.lireSelection(), 1);
}

// ---------------------------------------------------------------------------------------------
// Knobs and the status line

TEST_F (Controles, LArcDeValeurPartDeSonOrigine)
{
    // A centred knob draws its arc from the middle, so -100 fills the left side alone and 100 the
    // right side alone. The others start at the low end, so 100 fills both sides.
    struct Cas { const char* id; bool centre; float valeur; bool gauche, droite; };
    const Cas cas[] = {
        { "resonances", false, 0.0f, false, false },
        { "resonances", false, 100.0f, true, true },
        { "brillance", true, 0.0f, false, false },
        { "brillance", true, -100.0f, true, false },
        { "brillance", true, 100.0f, false, true },
    };
    for (const auto& c : cas)
    {
        SonadrinEditor::Bouton bouton (processeur.etat, c.id, "Titre", "description", c.centre, " %");
        auto& p = *processeur.etat.getParameter (c.id);
        // The parameter takes a normalised value from 0 to 1, hence the conversion from real
        // units.
        p.setValueNotifyingHost (p.convertTo0to1 (c.valeur));
        const auto image = rendre (bouton, 100, 150);
        // Columns 46 to 53 are left out, so the start of a centred arc counts for neither side.
        // More than 20 warm pixels are needed, which ignores a few strays.
        EXPECT_EQ (pixelsChauds (image, 0, 46) > 20, c.gauche) << c.id << " " << c.valeur;
        EXPECT_EQ (pixelsChauds (image, 54, 100) > 20, c.droite) << c.id << " " << c.valeur;
    }
}

TEST_F (Controles, LeBoutonSuitSonParametreEtSEcrit)
{
    SonadrinEditor::Bouton brillance (processeur.etat, "brillance", "Brillance", "", true, " %");
    SonadrinEditor::Bouton resonances (processeur.etat, "resonances", "Résonances", "", false, " %");
    auto& b = *processeur.etat.getParameter ("brillance");
    auto& r = *processeur.etat.getParameter ("resonances");

    for (float v : { -35.0f, 35.0f })
    {
        b.setValueNotifyingHost (b.convertTo0to1 (v));
        // Both knobs receive the " %" suffix, but the centred one shows a bare integer: "-35",
        // then "35" with no plus sign.
        EXPECT_EQ (brillance.texteValeur(), juce::String (juce::roundToInt (v)));
    }
    r.setValueNotifyingHost (r.convertTo0to1 (35.0f));
    EXPECT_EQ (resonances.texteValeur(), "35 %");
}

TEST_F (Controles, UnDoubleClicOuAltClicRemetLeDefautEnUnGeste)
{
    const auto altGauche = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    // Each pass first moves the parameter to 20, so the second does not begin at the default left
    // by the first. With Alt, the press alone is enough to reset.
    for (bool alt : { false, true })
    {
        SonadrinEditor::Bouton bouton (processeur.etat, "resonances", "Résonances", "", false, " %");
        bouton.setBounds (0, 0, 100, 150);
        auto& r = *processeur.etat.getParameter ("resonances");
        r.setValueNotifyingHost (r.convertTo0to1 (20.0f));

        Gestes gestes (r);
        auto& molette = bouton.molette();
        const auto centre = molette.getLocalBounds().getCentre().toFloat();
        if (alt)
            molette.mouseDown (souris (molette, centre, 1, altGauche));
        else
            molette.mouseDoubleClick (souris (molette, centre, 2));
        EXPECT_EQ (gestes.debuts, 1) << alt;
        EXPECT_FLOAT_EQ (r.convertFrom0to1 (r.getValue()), 60.0f) << alt;
    }
}

TEST_F (Controles, UnPetitBoutonNeDessineQueSesTextes)
{
    // At its maximum the arc would be at its longest, so finding no warm pixel shows that the knob
    // is not drawn at all. The parameter is set before the component exists.
    auto& r = *processeur.etat.getParameter ("resonances");
    r.setValueNotifyingHost (1.0f);
    {
        SonadrinEditor::Bouton bouton (processeur.etat, "resonances", "Résonances", "description", false, " %");
        const auto image = rendre (bouton, 100, 46);
        EXPECT_EQ (bouton.molette().getHeight(), 0);
        EXPECT_EQ (pixelsChauds (image, 0, 100), 0);
        EXPECT_GT (essai::pixelsVisibles (image), 0);
    }

    // At 18 px only the title has room: without one, nothing shows.
    struct Cas { const char* titre; bool visible; };
    // The case with an empty title keeps its description, which shows that the description is not
    // drawn at this height either.
    for (const auto& c : { Cas { "Résonances", true }, Cas { "", false } })
    {
        SonadrinEditor::Bouton bouton (processeur.etat, "resonances", juce::String::fromUTF8 (c.titre), "description", false, " %");
        EXPECT_EQ (essai::pixelsVisibles (rendre (bouton, 100, 18)) > 0, c.visible) << c.titre;
    }
}

TEST_F (Controles, LaLigneVideNeDessineRien)
{
    SonadrinEditor::LigneAuto ligne;
    EXPECT_EQ (essai::pixelsVisibles (rendre (ligne, 300, 20)), 0);
    ligne.montrer ("Auto : lance la lecture", 1);
    EXPECT_GT (essai::pixelsVisibles (rendre (ligne, 300, 20)), 0);
    EXPECT_EQ (ligne.getTooltip(), "Auto : lance la lecture");
    // An empty text draws nothing even with a kind of 2, and it also wipes the message shown
    // before.
    ligne.montrer ("", 2);
    EXPECT_EQ (essai::pixelsVisibles (rendre (ligne, 300, 20)), 0);
}

/*
 * Checks the palettes' fixed colours, a look-and-feel under which a rotary slider leaves no
 * visible pixel, and an observer that reports a change of dark mode once. The current palette is a
 * global pointer shared by the whole test process, so the test that changes it puts it back.
 */
#include "editeur/Palette.h"
#include "editeur/Theme.h"

#include "tests/editeur/Pixels.h"

#include <gtest/gtest.h>

using namespace quelmor;

namespace
{

juce::Image rendreMolette (juce::LookAndFeel* apparence)
{
    juce::Slider molette (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    molette.setLookAndFeel (apparence);
    molette.setRange (0.0, 100.0);
    molette.setValue (60.0);
    molette.setBounds (0, 0, 60, 60);
    auto image = molette.createComponentSnapshot (molette.getLocalBounds(), false);
    // Detached before the slider goes out of scope, so that it no longer refers to a look-and-feel
    // its owner may destroy.
    molette.setLookAndFeel (nullptr);
    return image;
}
} // namespace

TEST (Palette, LeFondPrendLaPaletteSombreDesQuUnEditeurExiste)
{
    const auto* avant = paletteCourante;
    EXPECT_EQ (avant, &paletteSombre) << "au démarrage";
    EXPECT_EQ (&paletteFond(), &paletteSombre);

    // The background stays dark even while the light palette is the current one.
    paletteCourante = &paletteClaire;
    EXPECT_EQ (&paletteFond(), &paletteSombre);
    paletteCourante = avant;
}

TEST (Palette, LesAccentsSontLesCouleursFixes)
{
    EXPECT_EQ (paletteClaire.accent1.getARGB(), couleurs::accentDebut);
    EXPECT_EQ (paletteClaire.accent2.getARGB(), couleurs::accentFin);
    EXPECT_EQ (paletteSombre.accent1.getARGB(), couleurs::chaudDebut);
    EXPECT_EQ (paletteSombre.accent2.getARGB(), couleurs::chaudFin);
    EXPECT_EQ (paletteSombre.texteDiscret.getARGB(), 0x8ce8e4dcu);
    EXPECT_EQ (paletteClaire.voile.getARGB(), 0xc7eceaf2u);
}

// Rendered headless: the framework draws a rotary slider, SansDessin draws none of it.
TEST (SansDessin, LaMoletteNeDessineRien)
{
    // The framework's own look is the control: its visible pixels show that the 0 below does not
    // come from a failed rendering.
    juce::LookAndFeel_V4 ordinaire;
    EXPECT_GT (essai::pixelsVisibles (rendreMolette (&ordinaire)), 100);
    EXPECT_EQ (essai::pixelsVisibles (rendreMolette (&sansDessin())), 0);
    EXPECT_EQ (&sansDessin(), &sansDessin());
}

TEST (Suivi, NAppelleQueSurUnChangement)
{
    std::vector<bool> appels;
    theme::Suivi suivi ([&] (bool d) { appels.push_back (d); });
    const bool actuel = theme::modeSombreActif();

    suivi.sombre = actuel;
    suivi.darkModeSettingChanged();
    EXPECT_TRUE (appels.empty());

    // Starting from the opposite mode, the first notification calls back and stores the actual
    // mode, so the second finds nothing new.
    suivi.sombre = ! actuel;
    suivi.darkModeSettingChanged();
    suivi.darkModeSettingChanged();
    ASSERT_EQ (appels.size(), 1u);
    EXPECT_EQ (appels[0], actuel);
    EXPECT_EQ (suivi.sombre, actuel);
}

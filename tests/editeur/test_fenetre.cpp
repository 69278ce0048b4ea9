// The window's shell: what its theme sets.

#include "editeur/SonadrinEditor.h"
#include "processeur/parametres/Parametres.h"
#include "tests/editeur/ProcesseurNu.h"

#include <gtest/gtest.h>

TEST (Fenetre, LeThemeColoreLesWidgetsStandard)
{
    essai::ProcesseurNu processeur;
    quelmor::paletteCourante = &quelmor::paletteSombre;
    {
        SonadrinEditor fenetre (processeur, processeur.etat);
        EXPECT_EQ (quelmor::paletteCourante, &quelmor::paletteClaire);

        auto& ecoute = fenetre.boutonEcoute();
        EXPECT_EQ (ecoute.getButtonText(), juce::String::fromUTF8 ("Écouter ce qui est retiré"));
        const auto verifier = [&] {
            EXPECT_EQ (ecoute.findColour (juce::ToggleButton::textColourId).getARGB(), 0xffc8c4bcu);
            EXPECT_EQ (ecoute.findColour (juce::ToggleButton::tickColourId).getARGB(), 0xfffb7185u);
            EXPECT_FALSE (ecoute.isColourSpecified (juce::ToggleButton::tickDisabledColourId));
            auto& bulles = fenetre.fenetreBulles();
            EXPECT_EQ (&bulles.getLookAndFeel(), &fenetre.apparenceBulles());
            EXPECT_EQ (bulles.findColour (juce::TooltipWindow::backgroundColourId).getARGB(), 0xffffffffu);
            EXPECT_EQ (bulles.findColour (juce::TooltipWindow::textColourId).getARGB(), 0xff17151fu);
            EXPECT_EQ (bulles.findColour (juce::TooltipWindow::outlineColourId).getARGB(), 0xffc6c3d3u);
        };
        verifier();

        // Applying it again puts back what something else changed.
        ecoute.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::green);
        ecoute.setColour (juce::ToggleButton::textColourId, juce::Colours::green);
        fenetre.appliquerTheme();
        verifier();
    }
    quelmor::paletteCourante = &quelmor::paletteSombre;
}

#include "editeur/SonadrinEditor.h"

#include "commun/Texte.h"
#include "processeur/parametres/Parametres.h"

namespace
{
constexpr int delaiBullesMs = 500;
} // namespace

SonadrinEditor::SonadrinEditor (juce::AudioProcessor& processeur, juce::AudioProcessorValueTreeState& parametres)
    : juce::AudioProcessorEditor (processeur),
      ecoute (quelmor::fr ("Écouter ce qui est retiré")),
      attacheEcoute (*parametres.getParameter (quelmor::parametres::retrait), ecoute, parametres.undoManager),
      bulles (this, delaiBullesMs),
      suivi ([this] (bool) { appliquerTheme(); })
{
    suivi.sombre = quelmor::theme::modeSombreActif();
    juce::Desktop::getInstance().addDarkModeSettingListener (&suivi);

    addAndMakeVisible (ecoute);

    bulles.setLookAndFeel (&apparence);
    bulles.lookAndFeelChanged();
    appliquerTheme();
}

SonadrinEditor::~SonadrinEditor()
{
    // The tooltip window must not keep a look-and-feel that goes before it.
    bulles.setLookAndFeel (nullptr);
}

void SonadrinEditor::appliquerTheme()
{
    quelmor::paletteCourante = &quelmor::paletteClaire;

    // The toggle stands on the picture.
    ecoute.setColour (juce::ToggleButton::textColourId, quelmor::paletteSombre.texteDoux);
    ecoute.setColour (juce::ToggleButton::tickColourId, juce::Colour (quelmor::couleurs::chaudDebut));
    ecoute.removeColour (juce::ToggleButton::tickDisabledColourId);

    const auto& p = *quelmor::paletteCourante;
    apparence.setColour (juce::TooltipWindow::backgroundColourId, p.bulleFond);
    apparence.setColour (juce::TooltipWindow::textColourId, p.bulleTexte);
    apparence.setColour (juce::TooltipWindow::outlineColourId, p.bulleBord);
    bulles.lookAndFeelChanged();

    repaint();
}

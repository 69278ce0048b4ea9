/*
 * Plays a sound through the processor, photographs the editor and saves the picture. The target
 * path is checked first, so an unusable one is refused before any audio is processed. The PNG goes
 * to a temporary file that replaces the target only once it is fully written.
 */
#include "outils/rendu/Capture.h"

#include "commun/Texte.h"
#include "editeur/SonadrinEditor.h"

namespace quelmor::rendu
{
juce::String capturerEditeur (SonadrinProcessor& processeur, const juce::AudioBuffer<float>& son, double frequence,
                              int bloc, int largeur, int hauteur, const juce::File& image)
{
    const auto nom = fr ("« ") + image.getFullPathName() + fr (" »");
    if (! image.getParentDirectory().isDirectory())
        return fr ("Impossible d'écrire ") + nom + fr (" : son dossier n'existe pas.");
    if (image.isDirectory())
        return fr ("Impossible d'écrire ") + nom + fr (" : c'est un dossier.");

    // The processor always runs stereo here; a mono sound plays on both sides.
    processeur.setPlayConfigDetails (2, 2, frequence, bloc);
    processeur.prepareToPlay (frequence, bloc);
    juce::AudioBuffer<float> tampon (2, bloc);
    juce::MidiBuffer midi;
    for (int debut = 0; debut < son.getNumSamples(); debut += bloc)
    {
        // The last block may be short: 1000 samples in blocks of 512 give 512, then 488. `vue`
        // shows the processor just those `n` samples without copying them.
        const int n = std::min (bloc, son.getNumSamples() - debut);
        for (int c = 0; c < 2; ++c)
            tampon.copyFrom (c, 0, son, std::min (c, son.getNumChannels() - 1), debut, n);
        juce::AudioBuffer<float> vue (tampon.getArrayOfWritePointers(), 2, n);
        processeur.processBlock (vue, midi);
    }

    juce::Image rendu;
    {
        // The inner scope destroys the window before the processor's resources are released.
        SonadrinEditor fenetre (processeur);
        fenetre.setSize (largeur, hauteur);
        fenetre.timerCallback();
        rendu = fenetre.createComponentSnapshot (fenetre.getLocalBounds(), false);
    }
    processeur.releaseResources();

    juce::TemporaryFile temporaire (image);
    {
        juce::FileOutputStream flux (temporaire.getFile());
        juce::PNGImageFormat png;
        // The stream buffers its writes, so it is flushed before its status is read; the scope
        // then closes it before the file is moved.
        if (! flux.openedOk() || ! png.writeImageToStream (rendu, flux) || (flux.flush(), flux.getStatus().failed()))
            return fr ("Impossible d'écrire ") + nom + ".";
    }
    if (! temporaire.overwriteTargetFileWithTemporary())
        return fr ("Impossible d'écrire ") + nom + ".";
    return {};
}
} // namespace quelmor::rendu

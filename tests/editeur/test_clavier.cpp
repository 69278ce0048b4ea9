// The window from the keyboard and for screen readers: focus order, keys, gestures, the focus
// ring, and a window the keyboard never touched drawn exactly as before.

#include "editeur/SonadrinEditor.h"
#include "outils/rendu/Demo.h"
#include "processeur/SonadrinProcessor.h"
#include "processeur/parametres/Parametres.h"

#include <gtest/gtest.h>

namespace ids = quelmor::parametres;

namespace
{
struct Clavier : ::testing::Test
{
    ~Clavier() override { quelmor::paletteCourante = &quelmor::paletteSombre; }

    /** The demo through the processor at 48 kHz, then one tick: the display has data. */
    void jouerDemo()
    {
        processeur.prepareToPlay (48000.0, 512);
        auto demo = quelmor::rendu::genererDemo();
        juce::MidiBuffer midi;
        for (int debut = 0; debut + 512 <= demo.getNumSamples(); debut += 512)
        {
            juce::AudioBuffer<float> bloc (demo.getArrayOfWritePointers(), 2, debut, 512);
            processeur.processBlock (bloc, midi);
        }
        fenetre.timerCallback();
    }

    juce::Image rendre() { return fenetre.createComponentSnapshot (fenetre.getLocalBounds(), false); }

    SonadrinProcessor processeur;
    SonadrinEditor fenetre { processeur };
};

/** A 64-bit FNV-1a hash of an image's size and pixels, row by row as ARGB values. */
juce::String empreinte (const juce::Image& image)
{
    juce::uint64 h = 0xcbf29ce484222325ull;
    const auto ajouter = [&h] (juce::uint32 v) {
        for (int i = 0; i < 4; ++i, v >>= 8)
            h = (h ^ (v & 0xffu)) * 0x100000001b3ull;
    };
    ajouter ((juce::uint32) image.getWidth());
    ajouter ((juce::uint32) image.getHeight());
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ajouter (image.getPixelAt (x, y).getARGB());
    return juce::String::toHexString ((juce::int64) h);
}

/** Compilers round the drawing's floats differently by optimisation: one reference per build. */
juce::File referencePixels()
{
    return juce::File (SONADRIN_REFERENCES).getChildFile (juce::String ("fenetre-sans-clavier-") + SONADRIN_CONFIGURATION + ".txt");
}

bool regenerer() { return juce::SystemStats::getEnvironmentVariable ("SONADRIN_REGENERER_REFERENCES", {}) == "1"; }
} // namespace

// Keyboard and accessibility add nothing to what a mouse user sees: the window before any key,
// empty and with the demo's data, is the picture it was before either existed. The pictures' hashes
// are kept in tests/references, one file per build configuration; on a difference the pictures
// are left in the test's folder.
TEST_F (Clavier, SansClavierLaFenetreResteAuPixelPres)
{
    juce::StringArray empreintes;
    const auto vue = [&] (const char* nom) {
        const auto image = rendre();
        empreintes.add (juce::String (nom) + " " + empreinte (image));
        juce::FileOutputStream sortie (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String ("fenetre-") + nom + ".png"));
        if (sortie.openedOk())
        {
            sortie.setPosition (0);
            sortie.truncate();
            juce::PNGImageFormat().writeImageToStream (image, sortie);
        }
    };
    vue ("vide");
    jouerDemo();
    vue ("demo");

    const auto texte = empreintes.joinIntoString ("\n") + "\n";
    if (regenerer())
    {
        ASSERT_TRUE (referencePixels().replaceWithText (texte, false, false, "\n"));
        return;
    }
    ASSERT_TRUE (referencePixels().existsAsFile()) << referencePixels().getFullPathName();
    EXPECT_EQ (referencePixels().loadFileAsString(), texte) << "images dans " << juce::File::getCurrentWorkingDirectory().getFullPathName();
}

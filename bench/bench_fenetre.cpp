// What the window's timer costs the host: the display area's repaint (background copy, card,
// spectrum, curve, zone), at the default size and at the largest, with JUCE's software renderer.
// Times are in ms. Baseline: the same area's background copy alone. The cache's rebuild after a resize (picture
// scaling and shadows), which no tick pays, is timed for comparison.

#include "editeur/SonadrinEditor.h"
#include "outils/rendu/Demo.h"
#include "processeur/SonadrinProcessor.h"

#include "Releve.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
/** A processor that has played the demo, and its window at a size, with the display's data. */
struct Banc
{
    Banc (int largeur, int hauteur)
    {
        processeur.prepareToPlay (quelmor::rendu::frequenceDemo, 512);
        auto demo = quelmor::rendu::genererDemo();
        juce::MidiBuffer midi;
        for (int debut = 0; debut + 512 <= demo.getNumSamples(); debut += 512)
        {
            juce::AudioBuffer<float> bloc (demo.getArrayOfWritePointers(), 2, debut, 512);
            processeur.processBlock (bloc, midi);
        }
        fenetre = std::make_unique<SonadrinEditor> (processeur);
        fenetre->setSize (largeur, hauteur);
        fenetre->timerCallback();
        image = juce::Image (juce::Image::ARGB, largeur, hauteur, true, juce::SoftwareImageType());
    }

    SonadrinProcessor processeur;
    std::unique_ptr<SonadrinEditor> fenetre;
    juce::Image image;
};

Banc& banc (int largeur)
{
    static Banc petit (700, 480), grand (1300, 900);
    return largeur == 700 ? petit : grand;
}

/** What one tick repaints: the display area of the window, children included. */
void tic (benchmark::State& state)
{
    auto& b = banc ((int) state.range (0));
    for (auto _ : state)
    {
        juce::Graphics g (b.image);
        g.reduceClipRegion (b.fenetre->zoneAffichage());
        b.fenetre->paintEntireComponent (g, false);
    }
}

void fondSeul (benchmark::State& state)
{
    auto& b = banc ((int) state.range (0));
    for (auto _ : state)
    {
        juce::Graphics g (b.image);
        g.reduceClipRegion (b.fenetre->zoneAffichage());
        b.fenetre->fond().dessiner (g, b.image.getWidth(), b.image.getHeight());
    }
}

void reconstruction (benchmark::State& state)
{
    auto& b = banc ((int) state.range (0));
    for (auto _ : state)
    {
        b.fenetre->resized(); // drops the cached image
        juce::Graphics g (b.image);
        b.fenetre->fond().dessiner (g, b.image.getWidth(), b.image.getHeight());
    }
}

BENCHMARK (tic)->Args ({ 700, 480 })->Args ({ 1300, 900 })->Unit (benchmark::kMillisecond);
BENCHMARK (fondSeul)->Args ({ 700, 480 })->Args ({ 1300, 900 })->Unit (benchmark::kMillisecond);
BENCHMARK (reconstruction)->Args ({ 700, 480 })->Args ({ 1300, 900 })->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    bench::Releve releve;
    bench::executer (argc, argv, releve);
    std::printf ("\n");
    for (const char* taille : { "700/480", "1300/900" })
    {
        const std::string t (taille);
        std::printf ("%s : un tic redessine l'affichage en %.2f ms (objectif <= 2 ms a 700x480), "
                     "%.1f fois la copie du fond seule ; reconstruire le fond : %.1f fois un tic\n",
                     taille, releve.temps ("tic/" + t), releve.rapport ("tic/" + t, "fondSeul/" + t),
                     releve.rapport ("reconstruction/" + t, "tic/" + t));
    }
    return 0;
}

// What the window's timer costs the host: the display area's repaint (background copy, card,
// spectrum, curve, zone), at the default size and at the largest, with JUCE's software renderer.
// Times are in ms. Baseline: the same area's background copy alone. The cache's rebuild after a resize (picture
// scaling and shadows), which no tick pays, is timed for comparison, and so is one frame of a live
// resize (the rebuild and the whole window's paint) at the window's three sizes, on a standard screen
// and on one of twice its pixel density.

#include "editeur/SonadrinEditor.h"
#include "outils/rendu/Demo.h"
#include "processeur/SonadrinProcessor.h"

#include "Releve.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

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

Banc& banc (int largeur, int hauteur)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Banc>> bancs;
    auto& b = bancs[{ largeur, hauteur }];
    if (b == nullptr)
        b = std::make_unique<Banc> (largeur, hauteur);
    return *b;
}

Banc& banc (int largeur) { return largeur == 700 ? banc (700, 480) : banc (1300, 900); }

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

/** One frame of a live resize: the background rebuilt at the new size, then the whole window
    painted, into an image of the screen's pixels (`echelle` physical pixels a logical one). */
void redimension (benchmark::State& state)
{
    auto& b = banc ((int) state.range (0), (int) state.range (1));
    const int echelle = (int) state.range (2);
    juce::Image ecran (juce::Image::ARGB, b.image.getWidth() * echelle, b.image.getHeight() * echelle, true,
                       juce::SoftwareImageType());
    for (auto _ : state)
    {
        b.fenetre->resized();
        juce::Graphics g (ecran);
        g.addTransform (juce::AffineTransform::scale ((float) echelle));
        b.fenetre->paintEntireComponent (g, false);
    }
}

BENCHMARK (tic)->Args ({ 700, 480 })->Args ({ 1300, 900 })->Unit (benchmark::kMillisecond);
BENCHMARK (fondSeul)->Args ({ 700, 480 })->Args ({ 1300, 900 })->Unit (benchmark::kMillisecond);
BENCHMARK (reconstruction)->Args ({ 700, 480 })->Args ({ 1300, 900 })->Unit (benchmark::kMillisecond);
BENCHMARK (redimension)
    ->Args ({ 560, 400, 1 })->Args ({ 560, 400, 2 })
    ->Args ({ 700, 480, 1 })->Args ({ 700, 480, 2 })
    ->Args ({ 1300, 900, 1 })->Args ({ 1300, 900, 2 })
    ->Unit (benchmark::kMillisecond);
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
    // A drag of the window's corner shows one frame per size it passes through.
    for (const char* taille : { "560/400", "700/480", "1300/900" })
    {
        const std::string t (taille);
        const double un = releve.temps ("redimension/" + t + "/1"), deux = releve.temps ("redimension/" + t + "/2");
        std::printf ("%s : une image du redimensionnement en %.1f ms a l'echelle 1 (%.0f par seconde, objectif >= 30), "
                     "%.1f ms a l'echelle 2 (%.0f par seconde)\n",
                     taille, un, un > 0.0 ? 1000.0 / un : 0.0, deux, deux > 0.0 ? 1000.0 / deux : 0.0);
    }
    return 0;
}

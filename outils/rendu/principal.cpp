#include "outils/rendu/Analyse.h"
#include "outils/rendu/Arguments.h"
#include "outils/rendu/Capture.h"
#include "outils/rendu/Demo.h"
#include "outils/rendu/ReglagesSaisis.h"
#include "outils/rendu/Rendu.h"
#include "outils/Texte.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <limits>

using namespace quelmor::rendu;

namespace
{
using quelmor::fr;
using quelmor::outils::codeEchec;
using quelmor::outils::codeUsage;

int echouer (const juce::String& message, int code) { return quelmor::outils::echouer ("sonadrin-rendu", message, code); }

/** The window after the input (or, with no input, the demo) has played through the processor. */
juce::String capturer (SonadrinProcessor& processeur, const Arguments& arguments, const juce::File& entree,
                       const juce::File& image)
{
    if (entree == juce::File())
        return capturerEditeur (processeur, genererDemo(), frequenceDemo, arguments.bloc, arguments.largeur,
                                arguments.hauteur, image);

    juce::String erreur;
    auto lecteur = ouvrirSon (entree, erreur);
    if (lecteur == nullptr)
        return erreur;
    const int canaux = (int) lecteur->numChannels;
    if (canaux > 2)
        return fr ("« ") + entree.getFullPathName() + fr (" » a ") + juce::String (canaux)
             + fr (" canaux : Sonadrin ne traite que des fichiers mono ou stéréo.");
    if (lecteur->lengthInSamples > std::numeric_limits<int>::max())
        return fr ("« ") + entree.getFullPathName() + fr (" » est trop long pour une capture.");

    juce::AudioBuffer<float> son (canaux, (int) lecteur->lengthInSamples);
    if (! lecteur->read (&son, 0, son.getNumSamples(), 0, true, true))
        return fr ("Erreur de lecture dans « ") + entree.getFullPathName() + fr (" ».");
    return capturerEditeur (processeur, son, lecteur->sampleRate, arguments.bloc, arguments.largeur, arguments.hauteur, image);
}

int executer (const juce::StringArray& mots)
{
    Arguments arguments;
    if (const auto erreur = lireArguments (mots, arguments); erreur.isNotEmpty())
        return echouer (erreur, codeUsage);

    SonadrinProcessor processeur;

    if (arguments.aide)
    {
        std::cout << texteAide (processeur.parametres).toStdString();
        return 0;
    }

    if (arguments.version)
    {
        std::cout << quelmor::outils::texteVersion ("sonadrin-rendu").toStdString();
        return 0;
    }

    if (arguments.analyse)
    {
        const auto entree = juce::File::getCurrentWorkingDirectory().getChildFile (arguments.entree);
        if (const auto erreur = analyser (processeur, entree, arguments.piste, arguments.bloc, std::cout); erreur.isNotEmpty())
            return echouer (erreur, codeEchec);
        return 0;
    }

    // Every value is checked before anything is read or written. Set before the Auto, so that
    // its analysis hears the "equilibre" and "brillance" the render will use; set again after,
    // so that what the user typed always wins over what the Auto chose.
    if (const auto erreur = appliquerReglages (processeur.parametres, arguments.reglages); erreur.isNotEmpty())
        return echouer (erreur, codeUsage);

    const auto dossier = juce::File::getCurrentWorkingDirectory();
    const bool demo = arguments.entree.isEmpty();

    if (arguments.capture.isNotEmpty())
    {
        const auto image = dossier.getChildFile (arguments.capture);
        if (const auto erreur = capturer (processeur, arguments, demo ? juce::File() : dossier.getChildFile (arguments.entree), image);
            erreur.isNotEmpty())
            return echouer (erreur, codeEchec);
        std::cout << (fr ("Fenêtre capturée : ") + image.getFullPathName() + "\n").toStdString();
        return 0;
    }
    juce::File entree, sortie;

    if (demo)
    {
        entree = dossier.getChildFile ("sonadrin-demo.wav");
        sortie = dossier.getChildFile ("sonadrin-demo-corrige.wav");
    }
    else
    {
        entree = dossier.getChildFile (arguments.entree);
        if (arguments.sortie.isNotEmpty())
            sortie = dossier.getChildFile (arguments.sortie);
    }

    const auto signalDemo = demo ? genererDemo() : juce::AudioBuffer<float>();

    if (arguments.automatique)
    {
        // Before anything is written: a failed analysis leaves nothing behind.
        const auto erreur = demo ? reglerAutomatiquement (processeur, signalDemo, frequenceDemo, bitsDemo,
                                                          entree.getFullPathName(), arguments.piste,
                                                          arguments.bloc, std::cout)
                                 : reglerAutomatiquement (processeur, entree, arguments.piste, arguments.bloc, std::cout);
        if (erreur.isNotEmpty())
            return echouer (erreur, codeEchec);

        if (! arguments.reglages.empty())
        {
            appliquerReglages (processeur.parametres, arguments.reglages);
            juce::StringArray donnes;
            for (const auto& r : arguments.reglages)
                donnes.addIfNotAlreadyThere ("--" + r.identifiant);
            std::cout << (fr ("Donnés sur la ligne de commande, ils l'emportent sur l'Auto : ") + donnes.joinIntoString (", ") + "\n")
                             .toStdString();
        }
        std::cout << "\n";
    }

    if (demo)
    {
        if (const auto erreur = ecrireWav (signalDemo, frequenceDemo, bitsDemo, entree); erreur.isNotEmpty())
            return echouer (erreur, codeEchec);
        std::cout << fr ("Signal de démonstration écrit : ").toStdString()
                  << entree.getFullPathName().toStdString() << "\n\n";
    }

    if (const auto erreur = rendre (processeur, entree, sortie, arguments.bloc, std::cout); erreur.isNotEmpty())
        return echouer (erreur, codeEchec);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // The processor's parameter state runs timers, which need JUCE's message manager.
    const juce::ScopedJuceInitialiser_GUI juce;
    return quelmor::outils::lancer ("sonadrin-rendu", argc, argv, executer);
}

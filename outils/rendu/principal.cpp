#include "outils/rendu/Analyse.h"
#include "outils/rendu/Arguments.h"
#include "outils/rendu/Demo.h"
#include "outils/rendu/ReglagesSaisis.h"
#include "outils/rendu/Rendu.h"
#include "outils/Texte.h"

#include <juce_events/juce_events.h>

#include <iostream>

using namespace quelmor::rendu;

namespace
{
using quelmor::fr;
using quelmor::outils::codeEchec;
using quelmor::outils::codeUsage;

int echouer (const juce::String& message, int code) { return quelmor::outils::echouer ("sonadrin-rendu", message, code); }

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

    if (arguments.analyse)
    {
        const auto entree = juce::File::getCurrentWorkingDirectory().getChildFile (arguments.entree);
        if (const auto erreur = analyser (processeur, entree, arguments.piste, arguments.bloc, std::cout); erreur.isNotEmpty())
            return echouer (erreur, codeEchec);
        return 0;
    }

    // Every value is checked before anything is read or written.
    if (const auto erreur = appliquerReglages (processeur.parametres, arguments.reglages); erreur.isNotEmpty())
        return echouer (erreur, codeUsage);

    const auto dossier = juce::File::getCurrentWorkingDirectory();
    juce::File entree, sortie;

    if (arguments.entree.isEmpty())
    {
        entree = dossier.getChildFile ("sonadrin-demo.wav");
        sortie = dossier.getChildFile ("sonadrin-demo-corrige.wav");

        if (const auto erreur = ecrireWav (genererDemo(), frequenceDemo, bitsDemo, entree); erreur.isNotEmpty())
            return echouer (erreur, codeEchec);
        std::cout << fr ("Signal de démonstration écrit : ").toStdString()
                  << entree.getFullPathName().toStdString() << "\n\n";
    }
    else
    {
        entree = dossier.getChildFile (arguments.entree);
        if (arguments.sortie.isNotEmpty())
            sortie = dossier.getChildFile (arguments.sortie);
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

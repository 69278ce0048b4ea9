/*
 * Entry point of the sonadrin-rendu command: reads the words typed, picks one mode and turns the
 * outcome into an exit code. executer deals with help, version and analysis first, then checks the
 * typed settings, and only then goes on to a batch, a window capture or a single render. The
 * single render passes one processor through the settings, the Auto and rendre, so their order
 * decides which values win. A batch hands over the arguments instead and sums up what the workers
 * return. Errors travel as French text until echouer reports them.
 */
#include "outils/rendu/Analyse.h"
#include "outils/rendu/Arguments.h"
#include "outils/rendu/Atelier.h"
#include "outils/rendu/Capture.h"
#include "outils/rendu/Demo.h"
#include "outils/rendu/Interruption.h"
#include "outils/rendu/Lot.h"
#include "outils/rendu/Progression.h"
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
    // An empty File is how executer asks for the demo signal, which is played straight from
    // memory.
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
    // An AudioBuffer counts its samples in an int, so the length is checked before the cast below.
    // The limit of 2147483647 samples is about 12 hours at 48000 Hz.
    if (lecteur->lengthInSamples > std::numeric_limits<int>::max())
        return fr ("« ") + entree.getFullPathName() + fr (" » est trop long pour une capture.");

    // The whole sound is held in memory here, unlike in rendre, which reads block by block.
    juce::AudioBuffer<float> son (canaux, (int) lecteur->lengthInSamples);
    if (! lecteur->read (&son, 0, son.getNumSamples(), 0, true, true))
        return fr ("Erreur de lecture dans « ") + entree.getFullPathName() + fr (" ».");
    return capturerEditeur (processeur, son, lecteur->sampleRate, arguments.bloc, arguments.largeur, arguments.hauteur, image);
}

/** Many files into one folder, several at a time; a summary at the end. */
int executerLot (const Arguments& arguments)
{
    const auto courant = juce::File::getCurrentWorkingDirectory();
    // A relative path is taken from the current folder; getChildFile returns an absolute one as it
    // is.
    const auto dossierSortie = courant.getChildFile (arguments.dossierSortie);
    if (dossierSortie.existsAsFile())
        return echouer (fr ("« ") + dossierSortie.getFullPathName() + fr (" » est un fichier : « --sortie » attend un dossier."), codeUsage);

    Plan plan;
    if (const auto erreur = planifier (arguments.entrees, courant, dossierSortie, arguments.recursif, arguments.ecraser, plan);
        erreur.isNotEmpty())
        return echouer (erreur, codeEchec);
    // A missing input is reported but stops nothing. The returned code is dropped on purpose here:
    // the count of failures below starts from this list and decides the exit code.
    for (const auto& nom : plan.introuvables)
        echouer (fr ("entrée introuvable : « ") + nom + fr (" »."), codeEchec);
    // Files already rendered count as found, so running the same batch again with nothing left to
    // do is no error and goes on to the summary.
    if (plan.travaux.empty() && plan.deja.empty())
        return echouer (fr ("aucun fichier audio dans les entrées données."), codeEchec);
    // Created only now, so that a refused plan or one without audio returns before this folder is
    // made.
    if (! dossierSortie.createDirectory())
        return echouer (fr ("impossible de créer le dossier de sortie « ") + dossierSortie.getFullPathName() + fr (" »."), codeEchec);

    // Progress is weighed by seconds of sound, not by number of files.
    double secondesTotal = 0.0;
    for (const auto& t : plan.travaux)
        secondesTotal += t.secondes;

    // The watch starts before the workers do, and they share this one flag, which is read again at
    // the end to choose the exit code.
    const auto& arret = surveillerInterruption();
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    Progression progression (std::cerr, Progression::erreurEstUnTerminal(), arguments.silencieux, (int) plan.travaux.size(),
                             secondesTotal);
    const OptionsRendu options { arguments.reglages, arguments.automatique, arguments.piste, arguments.pisteDonnee, arguments.bloc };
    // Without a positive number from the command line, one worker per core.
    const int travailleurs = arguments.travailleurs > 0 ? arguments.travailleurs : juce::SystemStats::getNumCpus();
    // The results come back in the order of plan.travaux; the loop below pairs them by index.
    const auto issues = executerTravaux (plan.travaux, options, travailleurs, progression, arret);
    progression.effacer();
    const double secondesMur = (juce::Time::getMillisecondCounterHiRes() - debut) / 1000.0;

    // Missing inputs are failures from the start. With 5 jobs, of which one fails and one is
    // interrupted, and 2 missing inputs, the summary says 3 rendered, 3 failed and 1 interrupted.
    int rendus = 0, echecs = plan.introuvables.size(), interrompus = 0;
    double secondesRendues = 0.0;
    for (size_t i = 0; i < issues.size(); ++i)
    {
        // Tested before the error text, so a file stopped half-way is not counted as a failure.
        if (issues[i].interrompu)
            ++interrompus;
        else if (issues[i].erreur.isNotEmpty())
            ++echecs;
        else
        {
            ++rendus;
            secondesRendues += plan.travaux[i].secondes;
        }
    }

    if (! arguments.silencieux)
    {
        auto bilan = fr ("Rendus : ") + juce::String (rendus) + fr (" · déjà là, laissés : ") + juce::String ((int) plan.deja.size())
                   + fr (" · en échec : ") + juce::String (echecs);
        if (interrompus > 0)
            bilan << fr (" · interrompus : ") << interrompus;
        bilan << "\n" << fr ("Audio rendu : ") << Progression::texteDuree (secondesRendues) << fr (" en ")
              << juce::String (secondesMur, 1).replaceCharacter ('.', ',') << " s";
        // Both values must be above zero: the first is the divisor, and without rendered sound a
        // speed means nothing. 120 s of sound in 8 s gives "15,0".
        if (secondesMur > 0.0 && secondesRendues > 0.0)
            bilan << fr (", soit ") << juce::String (secondesRendues / secondesMur, 1).replaceCharacter ('.', ',')
                  << fr (" fois le temps réel");
        std::cout << bilan.toStdString() << std::endl;
    }

    // An interruption takes precedence over failures in the exit code; the summary has already
    // been printed.
    if (arret)
        return echouer (fr ("interrompu : les fichiers finis sont gardés, rien d'inachevé ne reste."), codeInterruption);
    return echecs > 0 ? codeEchec : 0;
}

int executer (const juce::StringArray& mots)
{
    Arguments arguments;
    if (const auto erreur = lireArguments (mots, arguments); erreur.isNotEmpty())
        return echouer (erreur, codeUsage);

    // An offline render is no instance of a session: it stays off the network.
    SonadrinProcessor processeur (nullptr, SonadrinProcessor::Reseau::aucun);

    // Help comes after the processor is built because its option lines are read from the
    // parameters.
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

    // Handled before the typed settings are applied, so the analysis runs on the processor as it
    // was constructed.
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

    // In a batch this processor has only served to check the settings: executerLot receives the
    // arguments alone and passes the settings on to the workers.
    if (estLot (arguments))
        return executerLot (arguments);

    // With --silencieux only errors are printed.
    std::ostream nulle (nullptr);
    // A stream without a buffer discards what is written to it, so the code below can write to
    // `journal` without testing the option each time.
    std::ostream& journal = arguments.silencieux ? nulle : std::cout;

    const auto dossier = juce::File::getCurrentWorkingDirectory();
    const bool demo = arguments.entree.isEmpty();

    // A capture ends here: no sound file is written, and the Auto below is not reached.
    if (arguments.capture.isNotEmpty())
    {
        const auto image = dossier.getChildFile (arguments.capture);
        if (const auto erreur = capturer (processeur, arguments, demo ? juce::File() : dossier.getChildFile (arguments.entree), image);
            erreur.isNotEmpty())
            return echouer (erreur, codeEchec);
        journal << (fr ("Fenêtre capturée : ") + image.getFullPathName() + "\n").toStdString();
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
        // Without a typed output `sortie` stays empty, and rendre then builds the name from the
        // input's.
        if (arguments.sortie.isNotEmpty())
            sortie = dossier.getChildFile (arguments.sortie);
    }

    // Generated once, so that the Auto listens to the same signal that is written to disk
    // afterwards.
    const auto signalDemo = demo ? genererDemo() : juce::AudioBuffer<float>();

    if (arguments.automatique)
    {
        // Before anything is written: a failed analysis leaves nothing behind.
        const auto erreur = demo ? reglerAutomatiquement (processeur, signalDemo, frequenceDemo, bitsDemo,
                                                          entree.getFullPathName(), arguments.piste,
                                                          arguments.bloc, journal)
                                 : reglerAutomatiquement (processeur, entree, arguments.piste, arguments.bloc, journal);
        if (erreur.isNotEmpty())
            return echouer (erreur, codeEchec);

        if (! arguments.reglages.empty())
        {
            // Puts back the typed values that the Auto may have changed. The result is ignored
            // because the same list was already accepted in full above.
            appliquerReglages (processeur.parametres, arguments.reglages);
            juce::StringArray donnes;
            // An option typed several times is named once.
            for (const auto& r : arguments.reglages)
                donnes.addIfNotAlreadyThere ("--" + r.identifiant);
            journal << (fr ("Donnés sur la ligne de commande, ils l'emportent sur l'Auto : ") + donnes.joinIntoString (", ") + "\n")
                             .toStdString();
        }
        journal << "\n";
    }

    if (demo)
    {
        // The demo must be on disk before the render, which reads it back like any other input.
        if (const auto erreur = ecrireWav (signalDemo, frequenceDemo, bitsDemo, entree); erreur.isNotEmpty())
            return echouer (erreur, codeEchec);
        journal << fr ("Signal de démonstration écrit : ").toStdString()
                  << entree.getFullPathName().toStdString() << "\n\n";
    }

    // A long file shows its percentage on a terminal; Ctrl+C leaves nothing half-written.
    const auto& arret = surveillerInterruption();
    const bool ligne = ! arguments.silencieux && Progression::erreurEstUnTerminal();
    // Measured after the demo is written, so its file exists by now. An unreadable input gives 0
    // here, and rendre reports the error.
    const double secondes = dureeDe (entree);
    // `ligne` is passed as the terminal flag, so --silencieux turns off the updating line even on
    // a terminal.
    Progression progression (std::cerr, ligne, arguments.silencieux, 1, secondes);
    progression.commencer (0, entree.getFileName(), secondes);
    // The function holds `progression` by reference, which works because it is only called during
    // rendre, while that object is alive.
    const Suivi suivi { [&progression, ligne] (double part) {
                           if (! ligne)
                               return;
                           // Cleared before the report's last lines.
                           if (part >= 1.0)
                               progression.effacer();
                           else
                               progression.avancer (0, part);
                       },
                        &arret };
    const auto erreur = rendre (processeur, entree, sortie, arguments.bloc, journal, suivi);
    // Needed a second time: on an error or a stop the part may not have reached 1.0, and the line
    // would still be there when the message is printed.
    progression.effacer();
    // Looked at before `erreur`, because a stopped render also returns an error text and would
    // otherwise end with the failure code.
    if (arret)
        return echouer (fr ("interrompu : rien d'inachevé ne reste."), codeInterruption);
    if (erreur.isNotEmpty())
        return echouer (erreur, codeEchec);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // The processor's parameter state runs timers, which need JUCE's message manager.
    const juce::ScopedJuceInitialiser_GUI juce;
    // `juce` stays alive until lancer returns, so it outlives the processor that executer creates
    // and destroys inside this call.
    return quelmor::outils::lancer ("sonadrin-rendu", argc, argv, executer);
}

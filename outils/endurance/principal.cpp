/*
 * Command-line tool that plays a long offline session through one SonadrinProcessor, prints the
 * figures and exits with 0 or an error code. The words are parsed before executer starts JUCE, so
 * a usage error or a help request ends early. The session runs on a second thread while the main
 * thread runs the message loop, to which the session can hand work and wait for it. The end of the
 * session stops the loop, and the Bilan is read after the join.
 */
#include "outils/endurance/Session.h"
#include "outils/Texte.h"

#include "commun/Nombres.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <thread>

using namespace quelmor::endurance;

namespace
{
using quelmor::fr;
using quelmor::outils::codeEchec;
using quelmor::outils::codeUsage;

constexpr const char* outil = "sonadrin-endurance";

int echouer (const juce::String& message, int code) { return quelmor::outils::echouer (outil, message, code); }

juce::String texteAide()
{
    // The defaults and periods quoted here are plain text. lireOptions sets no default, it leaves
    // Options as constructed, so a new default has to be repeated here.
    return fr ("Usage : sonadrin-endurance [--minutes M] [--bloc N] [--graine G] [--releves]\n"
               "\n"
               "Joue une longue session hors ligne à travers un processeur Sonadrin : la démonstration en\n"
               "boucle, en blocs d'hôte, avec une automatisation au hasard toutes les demi-secondes, une\n"
               "bascule A/B toutes les 30 s, une sauvegarde de l'état toutes les 2 min et la restauration\n"
               "d'une sauvegarde antérieure entre deux, un changement de fréquence d'échantillonnage\n"
               "(48, 44,1, 96, 88,2 kHz) toutes les 7 min et un Auto toutes les 5 min (durées d'audio).\n"
               "\n"
               "Vérifie que la sortie reste finie, que chaque état restauré se sauvegarde à l'identique et\n"
               "que le tas ne grandit pas : à chaque fréquence, son pic de la seconde moitié ne dépasse pas\n"
               "de plus de 1 Mo celui de la première,\n"
               "puis affiche les chiffres. Code de sortie 0 si tout est bon, 1 sinon.\n"
               "\n"
               "  --minutes M  durée d'audio jouée, en minutes (60 par défaut)\n"
               "  --bloc N     taille des blocs, en échantillons (512 par défaut)\n"
               "  --graine G   graine du hasard (1 par défaut)\n"
               "  --releves    affiche aussi chaque relevé de mémoire (minute, fréquence, tas, résident)\n"
               "  --aide       affiche ce texte\n");
}

/** Reads the options; returns an error message, or nothing. */
juce::String lireOptions (const juce::StringArray& mots, Options& options, bool& aide, bool& releves)
{
    // An index rather than a range loop, because an option with a value also consumes the next
    // word. When an option is repeated, the last one wins.
    for (int i = 0; i < mots.size(); ++i)
    {
        const auto& mot = mots[i];
        // Flags take no value. Help does not stop the parse, so "--aide --foo" is still a usage
        // error.
        if (mot == "--aide" || mot == "--help" || mot == "-h" || mot == "--releves")
        {
            (mot == "--releves" ? releves : aide) = true;
            continue;
        }
        if (mot != "--minutes" && mot != "--bloc" && mot != "--graine")
            return fr (mot.startsWith ("-") ? "Option inconnue : « " : "Argument inattendu : « ") + mot + fr (" ».");
        if (i + 1 >= mots.size())
            return fr ("« ") + mot + fr (" » attend une valeur.");

        const auto valeur = mots[++i];
        // Nine digits at most keep getIntValue() within an int: 999999999 is below 2147483647. The
        // empty string passes this test, so both options that use it must refuse it themselves.
        const bool entier = valeur.containsOnly ("0123456789") && valeur.length() <= 9;
        if (mot == "--minutes")
        {
            const double m = quelmor::nombres::lire (valeur.replaceCharacter (',', '.'));
            // The character test refuses signs and exponents, and the negated range also refuses a
            // NaN. "1,5" is read as 1.5; "0" is refused.
            if (! valeur.replaceCharacter (',', '.').containsOnly ("0123456789.") || ! (m > 0.0 && m <= 24.0 * 60.0))
                return fr ("--minutes attend une durée entre 0 et 1440 minutes, pas « ") + valeur + fr (" ».");
            options.minutes = m;
        }
        else if (mot == "--bloc")
        {
            if (! entier || valeur.getIntValue() < 1 || valeur.getIntValue() > 8192)
                return fr ("--bloc attend un nombre d'échantillons entre 1 et 8192, pas « ") + valeur + fr (" ».");
            options.bloc = valeur.getIntValue();
        }
        else
        {
            // 0 is accepted, but an empty value needs its own test, as getIntValue() would turn it
            // into a seed of 0.
            if (! entier || valeur.isEmpty() || valeur.length() > 9)
                return fr ("--graine attend un entier positif, pas « ") + valeur + fr (" ».");
            options.graine = valeur.getIntValue();
        }
    }
    return {};
}

// Binary megabytes: 1572864 bytes gives "1,5 Mo".
juce::String mo (double octets) { return juce::String (octets / 1048576.0, 1).replaceCharacter ('.', ',') + " Mo"; }

void afficher (const Bilan& b, bool releves)
{
    const auto ligne = [] (const juce::String& t) { std::cout << t.toStdString() << '\n'; };
    if (releves)
        for (const auto& r : b.memoire)
            ligne (juce::String (juce::roundToInt (r.minute)) + fr (" min ; ") + juce::String (r.frequence / 1000.0, 1).replaceCharacter ('.', ',')
                   + fr (" kHz ; tas ") + mo (r.tas) + fr (" ; résident ") + mo (r.resident));
    // The lower bound on the divisor avoids a division by zero. One hour of audio played in 60 s
    // prints a factor of 60.
    ligne (fr ("Audio joué : ") + juce::String (b.secondesAudio / 60.0, 1).replaceCharacter ('.', ',') + fr (" min en ")
           + juce::String (b.secondesReelles, 1).replaceCharacter ('.', ',') + fr (" s (temps réel × ")
           + juce::String (juce::roundToInt (b.secondesAudio / juce::jmax (1.0e-9, b.secondesReelles))) + ")");
    ligne (fr ("Sortie : ") + juce::String (b.echantillonsNonFinis) + fr (" échantillon(s) non fini(s), ")
           + juce::String (b.echantillonsSousNormaux) + fr (" sous-normal(aux), crête ")
           + juce::String (b.crete, 3).replaceCharacter ('.', ','));
    ligne (fr ("Automatisations : ") + juce::String (b.automations) + fr (" ; bascules A/B : ") + juce::String (b.basculesMemoire)
           + fr (" ; changements de fréquence : ") + juce::String (b.changementsFrequence));
    ligne (fr ("États : ") + juce::String (b.sauvegardes) + fr (" sauvegarde(s), ") + juce::String (b.restaurations)
           + fr (" restauration(s), dont ") + juce::String (b.restaurationsDifferentes) + fr (" qui ne se resauvegarde(nt) pas à l'identique"));
    ligne (fr ("Auto : ") + juce::String (b.autosLances) + fr (" lancé(s), ") + juce::String (b.autosAppliques)
           + fr (" appliqué(s), ") + juce::String (b.autosEchoues) + fr (" en échec"));
    for (const auto& m : b.messagesAuto)
        ligne (fr ("  message de l'Auto : « ") + m + fr (" »"));
    // front() and back() need at least one reading. With a single one, first and last show the
    // same values.
    if (! b.memoire.empty())
        ligne (fr ("Mémoire : tas ") + mo (b.memoire.front().tas) + fr (" à la première minute, ") + mo (b.memoire.back().tas)
               + fr (" à la dernière ; résident ") + mo (b.memoire.front().resident) + fr (" puis ") + mo (b.memoire.back().resident)
               + fr (" ; croissance du tas d'une moitié à l'autre : ") + juce::String (juce::roundToInt (b.croissanceTas / 1024.0)) + " Ko");
    ligne (b.reussi() ? fr ("Session réussie.") : fr ("SESSION EN ÉCHEC."));
}

int executer (const juce::StringArray& mots)
{
    Options options;
    bool aide = false, releves = false;
    if (const auto erreur = lireOptions (mots, options, aide, releves); erreur.isNotEmpty())
        return echouer (erreur, codeUsage);
    if (aide)
    {
        std::cout << texteAide().toStdString();
        return 0;
    }

    // The host's two threads: this one runs the message loop, the session plays on its own.
    const juce::ScopedJuceInitialiser_GUI juce;
    auto* messages = juce::MessageManager::getInstance();
    // Declared after the JUCE initialiser, so destroyed before it, while the message manager still
    // exists.
    SonadrinProcessor processeur;

    // Runs f on the message thread and blocks the caller until it has finished. f and fait are
    // captured by reference, so the wait has no timeout: returning early would leave the queued
    // call with dead references. Calling this from the message thread itself would deadlock, as
    // the loop could not reach the call.
    const SurMessages surMessages = [] (std::function<void()> f) {
        juce::WaitableEvent fait;
        juce::MessageManager::callAsync ([&] { f(); fait.signal(); });
        fait.wait (-1);
    };

    // Written by the session thread and read after join(), which orders the two without a lock.
    Bilan bilan;
    std::thread hote ([&] {
        bilan = jouerSession (processeur, options, surMessages, [] (const juce::String& l) { std::cout << l.toStdString() << std::endl; });
        // Last step of the thread: without it runDispatchLoop() would not return and the main
        // thread would not reach join().
        messages->stopDispatchLoop();
    });
    messages->runDispatchLoop();
    hote.join();

    afficher (bilan, releves);
    return bilan.reussi() ? 0 : codeEchec;
}
} // namespace

int main (int argc, char* argv[])
{
    return quelmor::outils::lancer (outil, argc, argv, executer);
}

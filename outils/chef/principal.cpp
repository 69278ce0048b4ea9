/*
 * Runs the console program: options are handled first, then the leader starts listening and a loop
 * reads a line, analyses it and prints the answer until "quitter" or the end of input. Members'
 * threads print through the same Sortie as this loop, which is what keeps their texts apart. The
 * leader is stopped before the last message is written.
 */
#include "outils/chef/Chef.h"
#include "outils/chef/Commandes.h"
#include "outils/Texte.h"

#include "reseau/Port.h"

#include <csignal>
#include <iostream>
#include <string>

using namespace quelmor::chef;

namespace
{
using quelmor::fr;
using quelmor::outils::codeEchec;
using quelmor::outils::codeUsage;

int echouer (const juce::String& message, int code) { return quelmor::outils::echouer ("sonadrin-chef", message, code); }

// Gives an empty text for an empty line and for "quitter"; Sortie::ecrire drops empty texts, so
// pressing Enter prints nothing.
juce::String repondre (Chef& chef, const Commande& c)
{
    switch (c.genre)
    {
        case Commande::Genre::liste:   return chef.liste();
        case Commande::Genre::voir:    return chef.voir (c.instance);
        case Commande::Genre::regler:  return chef.regler (c.instance, c.parametre, c.valeur, c.normalise);
        case Commande::Genre::aide:    return texteCommandes();
        case Commande::Genre::erreur:  return fr ("Erreur : ") + c.erreur;
        case Commande::Genre::rien:
        case Commande::Genre::quitter: break;
    }
    return {};
}

int executer (const juce::StringArray& mots)
{
    // Options are only noted here and acted on after the loop, so a bad word anywhere wins over
    // the others: "--aide --foo" is a usage error. With both options given, the help is printed
    // and the version isn't.
    bool aide = false, version = false;
    for (const auto& mot : mots)
    {
        if (mot == "--aide" || mot == "--help" || mot == "-h")
            aide = true;
        else if (mot == "--version")
            version = true;
        else
            return echouer (fr (mot.startsWith ("-") ? "Option inconnue : « " : "Argument inattendu : « ") + mot + fr (" »."), codeUsage);
    }

    if (aide)
    {
        std::cout << texteAide().toStdString();
        return 0;
    }
    if (version)
    {
        std::cout << quelmor::outils::texteVersion ("sonadrin-chef").toStdString();
        return 0;
    }

    // sortie is declared before chef because the leader keeps a reference to it: locals are
    // destroyed in reverse order, so the output outlives the threads that write to it.
    Sortie sortie (std::cout);
    Chef chef (sortie);

    const int base = quelmor::reseau::portDeBase();
    const int port = chef.ecouter (base);
    if (port == 0)
        return echouer (fr ("aucun port libre sur 127.0.0.1 de ") + juce::String (base) + fr (" à ")
                            + juce::String (base + quelmor::reseau::nombrePorts - 1)
                            + fr (" : un autre chef tourne-t-il déjà ?"),
                        codeEchec);

    sortie.ecrire (fr ("À l'écoute sur 127.0.0.1:") + juce::String (port) + fr (". Tapez « aide » pour la liste des commandes."));

    // A failed getline, at the end of input, leaves the loop just as "quitter" does, so both go
    // through the same shutdown.
    for (std::string ligne; std::getline (std::cin, ligne);)
    {
        const auto commande = analyser (ligne);
        if (commande.genre == Commande::Genre::quitter)
            break;
        sortie.ecrire (repondre (chef, commande));
    }

    // Waits for the members' threads, so no arrival or departure can be printed after the closing
    // line.
    chef.arreter();
    sortie.ecrire (fr ("Chef arrêté."));
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
#ifdef SIGPIPE
    // A member that vanishes while a frame goes out must cost its connection, not the console.
    std::signal (SIGPIPE, SIG_IGN);
#endif
    return quelmor::outils::lancer ("sonadrin-chef", argc, argv, executer);
}

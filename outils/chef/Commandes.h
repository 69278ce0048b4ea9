#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace quelmor::chef
{
/** One line typed at the console, understood. */
struct Commande
{
    enum class Genre
    {
        rien,    // an empty line
        liste,
        voir,
        regler,
        aide,
        quitter,
        erreur
    };

    Genre genre = Genre::rien;
    juce::String instance;  // "voir", "regler": a number from the listing or the start of an ID
    juce::String parametre; // "regler"
    double valeur = 0.0;    // "regler": in the parameter's units, or 0 … 1 when normalise
    bool normalise = false;
    juce::String erreur;    // Genre::erreur: what is wrong, in French
};

/** Reads one line of standard input, as typed: anything but a known command with the right
    arguments comes back as an error to show. */
Commande analyser (const std::string& ligne);

/** A decimal number as people type it, with a comma or a point; no exponent, nothing infinite. */
bool lireNombre (const juce::String& texte, double& valeur);

/** The commands, for the "aide" command. */
juce::String texteCommandes();

/** The whole usage, for --aide. */
juce::String texteAide();
} // namespace quelmor::chef

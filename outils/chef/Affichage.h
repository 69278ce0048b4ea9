#pragma once

#include "outils/chef/Annuaire.h"

#include <vector>

// What the console prints about instances. Every line about one instance starts the same way,
// "<numéro> <identifiant court>", so that a program reading the console finds them easily.
namespace quelmor::chef
{
/** A member's text made fit for one line: control and line-breaking characters become spaces,
    so a track name cannot forge lines of its own, and a very long text is cut. */
juce::String propre (const juce::String& texte);

/** "12,5", "-3", "0,3333": French decimals, at most four. */
juce::String texteNombre (double valeur);

/** "3 0123abcd" */
juce::String designation (const Instance& instance);

/** "3 0123abcd piste « Voix lead » hôte « Bitwig Studio »" */
juce::String ligneInstance (const Instance& instance);

/** A header "Instances connectées : N", then one line per instance. */
juce::String texteListe (const std::vector<Instance>& instances);

/** The instance's line, then one line per parameter. */
juce::String texteParametres (const Instance& instance);
} // namespace quelmor::chef

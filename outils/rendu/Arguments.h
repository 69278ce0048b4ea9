#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quelmor::rendu
{
inline constexpr int blocParDefaut = 512;
inline constexpr int blocMaximum = 1 << 20;
inline constexpr int travailleursMaximum = 256;

/** One parameter as typed on the command line: its ID and the value's text, checked later
    against the parameter itself. */
struct Reglage
{
    juce::String identifiant;
    juce::String texte;
};

struct Arguments
{
    juce::String entree;   // empty: render the demo
    juce::String sortie;   // empty: "<entree>-corrige.<ext>" next to the input
    // Batch mode, with --sortie: every input (files and folders) into one output folder.
    juce::StringArray entrees;
    juce::String dossierSortie;
    bool recursif = false;
    int travailleurs = 0;  // 0: one per core
    bool ecraser = false;  // batch mode replaces existing outputs only when asked
    bool silencieux = false;
    int bloc = blocParDefaut;
    std::vector<Reglage> reglages;
    bool aide = false;
    bool version = false;
    bool analyse = false;  // look at what the Auto hears in `entree` instead of rendering
    bool automatique = false; // let the Auto choose the settings, then render; `reglages` still win
    juce::String piste;    // the track name the analysis classifies
    bool pisteDonnee = false;
    juce::String capture;  // a PNG picture of the window, instead of rendering a file
    int largeur = 700, hauteur = 480; // the window's size for the picture: its default
    bool tailleDonnee = false;
};

/** Batch mode: --sortie names an output folder. */
inline bool estLot (const Arguments& a) { return a.dossierSortie.isNotEmpty(); }

/** Reads the command line (without the program name). Options may stand anywhere between
    the file names. Returns an empty string on success, else the French error message. */
juce::String lireArguments (const juce::StringArray& mots, Arguments& arguments);
} // namespace quelmor::rendu

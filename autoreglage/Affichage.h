#pragma once

#include <juce_core/juce_core.h>

namespace quelmor::autoreglage
{
/** Seconds of sound the Auto listens to. */
inline constexpr int secondesEcoute = 6;

/** The Auto controller's state; the numbers are stable. */
enum class EtatAuto : int
{
    Repos = 0, // idle
    Ecoute,    // the audio thread fills the capture
    Calcul,    // the analysis runs on the worker
    Applique,  // a result is applied; the next click restores the settings from before
    Echec      // the last run failed; the next click starts again
};

/** What the editor shows for the Auto. */
struct Affichage
{
    juce::String bouton;
    juce::String ligne;
    int genre = 0;            // styling of the line: 0 the hint, 1 a state or a message, 2 a result applied
    float progression = 0.0f; // share of the capture filled, 0 … 1
};

/** The button text and the status line for a state, the capture's progress and the message. */
Affichage decrire (EtatAuto etat, int ecrits, int longueur, const juce::String& message);
} // namespace quelmor::autoreglage

#pragma once

#include "autoreglage/mesures/Categorie.h"
#include "autoreglage/recherche/Candidats.h"
#include "moteur/PaireReglage.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace quelmor::autoreglage
{
/** A frequency as the summary writes it: "150 Hz", "2 kHz", "2,5 kHz", "12 kHz". */
juce::String texteFrequence (double frequence);

/** How the search ended, for the summary's last words. */
struct Issue
{
    std::vector<Candidat> gardes; // the candidates that moved with the correction
    int abandonnes = 0;           // those that did not
    double reduction = 0.0;       // dB, what the chosen setting takes off the kept ones
};

/** The sentence the user reads after the Auto: the kind of track, the setting, the zone, and
    what came of it. */
juce::String ecrireResume (Categorie, const PaireReglage& reglage, const Zone& zone, const Issue& issue);
} // namespace quelmor::autoreglage

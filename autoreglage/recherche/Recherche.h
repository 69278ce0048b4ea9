#pragma once

#include "autoreglage/mesures/Categorie.h"
#include "autoreglage/mesures/Passage.h"
#include "autoreglage/mesures/Resultat.h"
#include "autoreglage/recherche/AnalysePassage.h"

namespace quelmor::autoreglage
{
/** The settings search: the zone from where the passage's energy lies, the resonances that stick
    out of it, and the lightest "resonances" and "profondeur" that take about half of their
    protrusion off without digging into the rest, found by rendering the engine over the passage.
    Fills `valeurs` with the six settings in the order the Auto applies them, and `resume`. */
Resultat choisirReglages (const juce::AudioBuffer<float>& passage, double frequenceEch,
                          const StatistiquesPassage& stats, Analyseur& analyseur, Categorie categorie,
                          float equilibre, float brillance, const OptionsCalcul& options = {});
} // namespace quelmor::autoreglage

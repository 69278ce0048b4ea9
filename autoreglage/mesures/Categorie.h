#pragma once

#include "autoreglage/mesures/Passage.h"
#include "autoreglage/mesures/Timbre.h"

#include <juce_core/juce_core.h>

namespace quelmor::autoreglage
{
/** The kind of track; the numbers are stable. `Bus` comes from the name only and never stays
    the final category. */
enum class Categorie
{
    Kick = 0,
    CaisseClaire,
    CharleyPercus,
    Basse,
    Sub808,
    VoixLead,
    Choeurs,
    InstrumentSolo,
    AccordsNappes,
    Effets,
    Batterie,
    Indeterminee,
    Bus
};

/** The name shown in the Auto's summary; empty for some categories. */
juce::String nomAffiche (Categorie);
bool estCategorieVoix (Categorie);

bool estBus (const juce::String& nom);
Categorie classerNom (const juce::String& nom);
Categorie classerSon (const ProfilTimbre&);
bool sembleVoix (const StatistiquesPassage&, const ProfilTimbre&);
/** The final category: the name when it is recognised and the sound does not contradict it,
    otherwise the sound. */
Categorie decider (const juce::String& nom, const StatistiquesPassage&, const ProfilTimbre&);
} // namespace quelmor::autoreglage

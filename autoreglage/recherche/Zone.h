#pragma once

#include "autoreglage/mesures/Categorie.h"
#include "moteur/SpectreCumule.h"

namespace quelmor::autoreglage
{
/** What the search may do for a kind of track. */
struct BornesCategorie
{
    int resonancesBase;   // the lightest "resonances" the search tries
    int resonancesMax;    // the strongest: base + 10, never above 60
    double basMinimum;    // Hz, the lowest "bas" it chooses
};

BornesCategorie bornesCategorie (Categorie);

/** A frequency rounded to a step a person would type: 5 Hz below 100 Hz, 10 below 1 kHz, 100
    below 10 kHz, 500 above. */
double arrondiLisible (double frequence);

/** The processed zone, Hz. */
struct Zone
{
    double bas = 0.0;
    double haut = 0.0;
};

/** Where the passage's energy lies, from its mean spectrum, in third-octave bands: "bas" where
    it rises within 24 dB of the strongest band, "haut" where it falls 45 dB under it, each held
    to what suits the category. */
Zone choisirZone (const SpectreCumule& spectreMoyen, double frequenceEch, Categorie);
} // namespace quelmor::autoreglage

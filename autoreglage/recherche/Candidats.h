#pragma once

#include "autoreglage/mesures/Passage.h"
#include "autoreglage/recherche/Zone.h"

#include <vector>

namespace quelmor::autoreglage
{
/** A frequency that sticks out of the passage's mean spectrum. */
struct Candidat
{
    double frequence = 0.0;      // Hz, a grid frequency
    double saillie = 0.0;        // dB, its protrusion in the mean spectrum
    double partHarmonique = 0.0; // how often it is a harmonic of the passage's pitch
};

/** At most six resonances to lower: grid frequencies in the zone that stand 3 dB out of the
    mean spectrum as a local maximum, that are neither the passage's own harmonics nor its pitch
    range nor 40 dB under its loudest level; the strongest first, a third of an octave apart at
    least. */
std::vector<Candidat> choisirCandidats (const StatistiquesPassage& stats, const Zone& zone,
                                        double frequenceEch, bool voix);
} // namespace quelmor::autoreglage

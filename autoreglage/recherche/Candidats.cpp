#include "autoreglage/recherche/Candidats.h"

#include <algorithm>
#include <cmath>

namespace quelmor::autoreglage
{
namespace
{
constexpr double debutVoix = 250.0;          // Hz, lowest candidate for a voice
constexpr double debutInstrument = 200.0;    // Hz, for anything else
constexpr double finRecherche = 12000.0;     // Hz
constexpr double partNyquist = 0.3;          // of the sample rate
constexpr double margeGrille = 1.2;          // protrusions are measured a little beyond the range
constexpr double saillieAbsente = -100.0;    // dB, outside that
constexpr double saillieMinimum = 3.0;       // dB
constexpr double partHarmoniqueMax = 0.25;
constexpr double partVoiseeHauteur = 0.2;    // from here the passage's pitch range is excluded
constexpr double demiTiers = 1.122462048309373; // 2^(1/6)
constexpr double demiLargeurNiveau = 0.08;   // octave
constexpr double sousNiveauMax = 40.0;       // dB
constexpr int voisinage = 8;                 // grid entries on each side that must not be higher
constexpr double ecartMinimum = 1.0 / 3.0;   // octave between two chosen candidates
constexpr size_t nombreMax = 6;
} // namespace

std::vector<Candidat> choisirCandidats (const StatistiquesPassage& stats, const Zone& zone,
                                        double frequenceEch, bool voix)
{
    const double lo = std::max (voix ? debutVoix : debutInstrument, zone.bas);
    const double hi = std::min ({ zone.haut, finRecherche, partNyquist * frequenceEch });
    const auto& grille = stats.grille;
    const auto& spectre = stats.spectreMoyen;
    const int n = (int) grille.size();

    std::vector<double> saillies ((size_t) n, saillieAbsente);
    for (int i = 0; i < n; ++i)
        if (grille[(size_t) i] >= lo / margeGrille && grille[(size_t) i] <= margeGrille * hi)
            saillies[(size_t) i] = spectre.saillance (grille[(size_t) i]);

    const bool exclureHauteur = stats.partVoisee >= partVoiseeHauteur;
    const auto dansHauteur = [&] (double f) {
        return exclureHauteur && f >= stats.hauteurBasse / demiTiers && f <= stats.hauteurHaute * demiTiers;
    };
    const auto assezFort = [&] (double f) {
        const double moyenne = spectre.moyenne (f * std::exp2 (-demiLargeurNiveau), f * std::exp2 (demiLargeurNiveau));
        return enDecibels (moyenne) >= stats.niveauMax - sousNiveauMax;
    };
    const auto maximumLocal = [&] (int i) {
        for (int j = std::max (0, i - voisinage); j <= std::min (n - 1, i + voisinage); ++j)
            if (saillies[(size_t) j] > saillies[(size_t) i])
                return false;
        return true;
    };

    std::vector<Candidat> trouves;
    for (int i = 0; i < n; ++i)
    {
        const double f = grille[(size_t) i];
        const double s = saillies[(size_t) i];
        const double harmonique = stats.partHarmonique[(size_t) i];
        if (f >= lo && f <= hi && s >= saillieMinimum && harmonique < partHarmoniqueMax
            && ! dansHauteur (f) && assezFort (f) && maximumLocal (i))
            trouves.push_back ({ f, s, harmonique });
    }

    // Equal protrusions keep the grid's order, so the choice does not depend on the sort.
    std::stable_sort (trouves.begin(), trouves.end(),
                      [] (const Candidat& a, const Candidat& b) { return a.saillie > b.saillie; });

    std::vector<Candidat> choisis;
    for (const auto& c : trouves)
    {
        if (choisis.size() == nombreMax)
            break;
        const bool eloigne = std::all_of (choisis.begin(), choisis.end(), [&] (const Candidat& g) {
            return std::abs (std::log2 (c.frequence / g.frequence)) >= ecartMinimum;
        });
        if (eloigne)
            choisis.push_back (c);
    }
    return choisis;
}
} // namespace quelmor::autoreglage

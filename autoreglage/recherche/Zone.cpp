#include "autoreglage/recherche/Zone.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quelmor::autoreglage
{
namespace
{
constexpr double debutBandes = 20.0;          // Hz, centre of the first band
constexpr double partNyquistBandes = 0.48;    // of the sample rate: the last band's top stays below
constexpr double finBandes = 20000.0;         // Hz
constexpr double seuilBas = 0.003981071705534973;        // 10^(−2.4): 24 dB under the strongest band
constexpr double seuilHaut = 3.1622776601683795e-05;     // 10^(−4.5): 45 dB under
constexpr double basMaximum = 5000.0;         // Hz
constexpr double hautMaximum = 20000.0;       // Hz
constexpr double facteurHaut = 4.0;           // "haut" at least two octaves above "bas"
struct Plage { double min, max; };
constexpr Plage hautVoix { 10000.0, 16000.0 };        // Hz, where "haut" may lie for a voice
constexpr Plage hautInstrument { 8000.0, 20000.0 };   // Hz, for anything else

/** a when x < a, otherwise x capped at b (so b wins when a > b). */
double borner (double x, double a, double b) { return x < a ? a : std::min (x, b); }
} // namespace

BornesCategorie bornesCategorie (Categorie categorie)
{
    const auto bornes = [] (int base, double basMinimum) {
        return BornesCategorie { base, std::min (base + 10, 60), basMinimum };
    };
    switch (categorie)
    {
        case Categorie::Kick:           return bornes (30, 150.0);
        case Categorie::CaisseClaire:   return bornes (40, 150.0);
        case Categorie::CharleyPercus:  return bornes (40, 2000.0);
        case Categorie::Basse:          return bornes (30, 150.0);
        case Categorie::Sub808:         return bornes (25, 150.0);
        case Categorie::VoixLead:       return bornes (60, 100.0);
        case Categorie::Choeurs:        return bornes (55, 150.0);
        case Categorie::InstrumentSolo: return bornes (50, 150.0);
        case Categorie::AccordsNappes:  return bornes (45, 150.0);
        case Categorie::Effets:         return bornes (35, 200.0);
        case Categorie::Batterie:       return bornes (45, 150.0);
        case Categorie::Indeterminee:
        case Categorie::Bus:            break;
    }
    return bornes (45, 150.0);
}

double arrondiLisible (double frequence)
{
    const double pas = frequence < 100.0 ? 5.0 : frequence < 1000.0 ? 10.0 : frequence < 10000.0 ? 100.0 : 500.0;
    return std::round (frequence / pas) * pas; // halves away from zero
}

Zone choisirZone (const SpectreCumule& spectre, double frequenceEch, Categorie categorie)
{
    struct Bande { double centre, somme; };
    std::vector<Bande> bandes;
    const double demiTiers = std::exp2 (1.0 / 6.0);
    const double limite = std::min (partNyquistBandes * frequenceEch, finBandes);
    for (double u = debutBandes; limite >= demiTiers * u; u *= std::exp2 (1.0 / 3.0))
        bandes.push_back ({ u, spectre.somme (u / demiTiers, u * demiTiers) });

    double l = 0.0, f = 0.0;
    if (! bandes.empty())
    {
        double h = 0.0;
        for (const auto& b : bandes)
            h = std::max (h, b.somme);
        const auto premiere = std::find_if (bandes.begin(), bandes.end(),
                                            [&] (const Bande& b) { return b.somme >= seuilBas * h; });
        const auto derniere = std::find_if (bandes.rbegin(), bandes.rend(),
                                            [&] (const Bande& b) { return b.somme >= seuilHaut * h; });
        // The strongest band passes both tests, so both exist.
        l = premiere->centre / demiTiers;
        f = derniere->centre * demiTiers;
    }

    const auto bornes = bornesCategorie (categorie);
    Zone zone;
    zone.bas = arrondiLisible (l < bornes.basMinimum ? bornes.basMinimum : std::min (l, basMaximum));
    const auto plage = estCategorieVoix (categorie) ? hautVoix : hautInstrument;
    const double w = borner (f, plage.min, plage.max);
    zone.haut = arrondiLisible (std::max (std::min (facteurHaut * zone.bas, hautMaximum), w));
    return zone;
}
} // namespace quelmor::autoreglage

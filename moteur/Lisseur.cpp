#include "moteur/Lisseur.h"

#include <algorithm>
#include <cmath>

namespace quelmor
{
void Lisseur::construire (int bins, double largeurBin, double demiLargeur)
{
    lo.assign ((size_t) bins, 0);
    hi.assign ((size_t) bins, 0);
    sommes.assign ((size_t) bins + 1, 0.0);

    const double facteur = std::pow (2.0, demiLargeur);

    for (int i = 0; i < bins; ++i)
    {
        // Bin 0 is centred on 1 Hz so that its neighbourhood is not empty.
        const double centre = std::max (i * largeurBin, 1.0);
        const auto borne = [bins] (double b) { return (int) std::clamp (b, 0.0, (double) (bins - 1)); };
        lo[(size_t) i] = borne (std::floor ((centre / facteur) / largeurBin));
        hi[(size_t) i] = borne (std::ceil ((centre * facteur) / largeurBin));
    }
}

void Lisseur::lisser (const float* x, float* y) noexcept
{
    const auto bins = lo.size();

    double somme = 0.0;
    for (size_t i = 0; i < bins; ++i)
    {
        somme += (double) x[i];
        sommes[i + 1] = somme;
    }

    for (size_t i = 0; i < bins; ++i)
    {
        const auto a = (size_t) lo[i];
        const auto b = (size_t) hi[i];
        y[i] = (float) ((sommes[b + 1] - sommes[a]) / (double) (b - a + 1));
    }
}
} // namespace quelmor

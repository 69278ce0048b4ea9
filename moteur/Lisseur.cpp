#include "moteur/Lisseur.h"

#include <algorithm>
#include <cmath>

namespace quelmor
{
void Lisseur::construire (int bins, double largeurBin, double demiLargeur)
{
    premiers.assign ((size_t) bins, 0);
    derniers.assign ((size_t) bins, 0);
    apresDerniers.assign ((size_t) bins, 1);
    inverseNombre.assign ((size_t) bins, 1.0);
    sommes.assign ((size_t) bins + 1, 0.0);

    const double facteur = std::pow (2.0, demiLargeur);
    const auto borne = [bins] (double b) { return (int) std::clamp (b, 0.0, (double) (bins - 1)); };

    for (int i = 0; i < bins; ++i)
    {
        // Bin 0 is centred on 1 Hz so that its neighbourhood is not empty.
        const double centre = std::max (i * largeurBin, 1.0);
        premiers[(size_t) i] = borne (std::floor ((centre / facteur) / largeurBin));
        derniers[(size_t) i] = borne (std::ceil ((centre * facteur) / largeurBin));
        apresDerniers[(size_t) i] = derniers[(size_t) i] + 1;
        inverseNombre[(size_t) i] = 1.0 / (derniers[(size_t) i] - premiers[(size_t) i] + 1);
    }
}

void Lisseur::cumuler (const float* x, int bins, double* s) noexcept
{
    // Pairs first, so the running total waits on one addition every two bins, not every bin.
    double somme = 0.0;
    s[0] = 0.0;
    int i = 0;
    for (; i + 1 < bins; i += 2)
    {
        const double a = x[i], b = x[i + 1];
        s[i + 1] = somme + a;
        somme += a + b;
        s[i + 2] = somme;
    }
    for (; i < bins; ++i)
    {
        somme += (double) x[i];
        s[i + 1] = somme;
    }
}

void Lisseur::moyenner (const double* s, float* y) const noexcept
{
    parcourir (s, [y] (size_t i, float moyenne) { y[i] = moyenne; });
}

void Lisseur::lisser (const float* x, float* y) noexcept
{
    cumuler (x, (int) premiers.size(), sommes.data());
    moyenner (sommes.data(), y);
}
} // namespace quelmor

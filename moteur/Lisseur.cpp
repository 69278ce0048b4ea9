/*
 * Precomputes each bin's averaging range and the inverse of its size, which parcourir() applies to
 * differences of running sums; those need bins + 1 entries.
 */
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

    const double facteur = std::pow (2.0, demiLargeur);
    const auto borne = [bins] (double b) { return (int) std::clamp (b, 0.0, (double) (bins - 1)); };

    for (int i = 0; i < bins; ++i)
    {
        // Bin 0 is centred on 1 Hz so that its neighbourhood is not empty.
        const double centre = std::max (i * largeurBin, 1.0);
        // Rounding outwards keeps the bin inside its own range. With 20 Hz bins and half an
        // octave, bin 10 averages bins 7 to 15, nine values.
        premiers[(size_t) i] = borne (std::floor ((centre / facteur) / largeurBin));
        derniers[(size_t) i] = borne (std::ceil ((centre * facteur) / largeurBin));
        apresDerniers[(size_t) i] = derniers[(size_t) i] + 1;
        inverseNombre[(size_t) i] = 1.0 / (derniers[(size_t) i] - premiers[(size_t) i] + 1);
    }
}

} // namespace quelmor

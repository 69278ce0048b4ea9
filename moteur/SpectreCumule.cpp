/*
 * Keeps running totals of a power spectrum and answers band queries by subtracting two of them.
 * Band limits in Hz are first turned into whole bin numbers; levels in dB and prominence are then
 * built on the band mean. Bin 0 stays in the totals, but queries start at bin 1.
 */
#include "moteur/SpectreCumule.h"

#include <algorithm>
#include <cmath>

namespace quelmor
{
double enDecibels (double puissance) noexcept { return 10.0 * std::log10 (puissance + 1e-30); }

SpectreCumule::SpectreCumule (const double* puissances, int nombre, double largeurBin)
    : largeur (largeurBin)
{
    cumul.resize ((size_t) std::max (0, nombre) + 1);
    cumul[0] = 0.0;
    for (int k = 0; k < nombre; ++k)
        cumul[(size_t) k + 1] = cumul[(size_t) k] + puissances[k];
}

double SpectreCumule::somme (double bas, double haut) const noexcept
{
    const int dernier = nombreBins() - 1;
    if (dernier < 1 || largeur <= 0.0)
        return 0.0;

    const auto premier = std::max (1.0, std::ceil (bas / largeur));
    const auto final = std::min ((double) dernier, std::floor (haut / largeur));
    if (final < premier)
        return 0.0;
    // With bins 10 Hz apart, 25 to 52 Hz gives premier 3 and final 5, so cumul[6] − cumul[3]
    // leaves bins 3, 4 and 5.
    return cumul[(size_t) final + 1] - cumul[(size_t) premier];
}

double SpectreCumule::moyenne (double bas, double haut) const noexcept
{
    const int dernier = nombreBins() - 1;
    if (dernier < 1 || largeur <= 0.0)
        return 0.0;

    auto premier = std::max (1.0, std::ceil (bas / largeur));
    auto final = std::min ((double) dernier, std::floor (haut / largeur));
    if (final < premier)
    {
        // std::round takes halves away from zero.
        const auto centre = std::round ((bas + haut) / 2.0 / largeur);
        // From 31 to 34 Hz with 10 Hz bins, premier is 4 and final 3; the centre 3.25 picks bin 3.
        // A band wholly past the end reads the last bin.
        premier = final = centre >= 1.0 ? std::min ((double) dernier, centre) : 1.0;
    }
    return (cumul[(size_t) final + 1] - cumul[(size_t) premier]) / (final - premier + 1.0);
}

double SpectreCumule::niveau (double f) const noexcept
{
    return enDecibels (moyenne (f * std::exp2 (-0.08), f * std::exp2 (0.08)));
}

double SpectreCumule::saillance (double f) const noexcept
{
    const auto dessus = enDecibels (moyenne (f * std::exp2 (0.3), f * std::exp2 (0.6)));
    const auto dessous = enDecibels (moyenne (f * std::exp2 (-0.6), f * std::exp2 (-0.3)));
    return niveau (f) - 0.5 * (dessous + dessus);
}
} // namespace quelmor

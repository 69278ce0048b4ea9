#pragma once

#include <vector>

namespace quelmor
{
/** 10 · log10 (puissance + 1e-30): the measures' level in dB, finite for an empty band. */
double enDecibels (double puissance) noexcept;

/** A power spectrum kept as running sums, so that the mean or total power of any band costs two
    look-ups. Bin 0 is never part of a band. Immutable once built. */
class SpectreCumule
{
public:
    SpectreCumule() = default;
    /** From `nombre` bin powers, `largeur` Hz apart. */
    SpectreCumule (const double* puissances, int nombre, double largeur);

    /** Total power of the band from `bas` to `haut` Hz; 0 when no bin lies wholly in it. */
    double somme (double bas, double haut) const noexcept;
    /** Mean power per bin of the band; a band narrower than a bin takes the bin nearest its centre. */
    double moyenne (double bas, double haut) const noexcept;
    /** Peak level at `f`, dB: the mean power over 0.16 octave centred on f. */
    double niveau (double f) const noexcept;
    /** How far the narrow band at `f` stands above its two flanking bands, dB. */
    double saillance (double f) const noexcept;

    int nombreBins() const noexcept { return (int) cumul.size() - 1; }
    double largeurBin() const noexcept { return largeur; }

private:
    double largeur = 0.0;
    std::vector<double> cumul { 0.0 }; // cumul[k + 1] = power of bins 0 … k
};
} // namespace quelmor

/*
 * Changes the sample rate by a ratio L / D with a Kaiser-windowed sinc filter. The constructor
 * splits the filter into L phases, one for each position an output can take between two input
 * samples; `traiter` picks the phase for each output and weighs the surrounding input with it.
 * `nombreSorties` stops early enough that the filter does not read past the end of the input.
 */
#include "autoreglage/mesures/Reechantillonneur.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quelmor::autoreglage
{
namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double betaKaiser = 7.85726;

/** Point i of the prototype, 64 · L + 1 points long, at x = (i − 32 · L) / L input samples. */
double prototype (int i, int l, double coupure)
{
    const double x = (double) (i - Reechantillonneur::avance * l) / l;
    // At x = 0 the quotient would be 0 / 0, so its limit is used.
    const double sinc = x == 0.0 ? 2.0 * coupure : std::sin (2.0 * pi * coupure * x) / (pi * x);
    const double r = x / Reechantillonneur::avance;
    // The max absorbs rounding at the ends of the window, where 1 − r² could fall just below 0.
    const double kaiser = besselI0 (betaKaiser * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (betaKaiser);
    return sinc * kaiser;
}
} // namespace

double besselI0 (double x)
{
    // Sum of ((x/2)^k / k!)^2 until the terms stop counting.
    const double demi = x * 0.5;
    double terme = 1.0, somme = 1.0;
    for (int k = 1; k < 500; ++k)
    {
        // `terme` holds (x/2)^k / k!, built from the one before, so no factorial is computed. For
        // x = 2 the sum goes 1, 2, 2.25, 2.278.
        terme *= demi / k;
        const double carre = terme * terme;
        somme += carre;
        if (carre < somme * 1e-17)
            break;
    }
    return somme;
}

Reechantillonneur::Reechantillonneur (int interpolation, int decimation)
    : l (std::max (1, interpolation)), d (std::max (1, decimation))
{
    // Half the lower of the two rates: for L / D = 1 / 2 it is 0.25, which removes what the slower
    // output could not carry.
    const double coupure = 0.5 * std::min (1.0, (double) l / d); // cycles per input sample
    phases.resize ((size_t) (l * prises));
    for (int j = 0; j < l; ++j)
    {
        double* prisesPhase = phases.data() + (size_t) j * prises;
        double somme = 0.0;
        for (int t = 0; t < prises; ++t)
        {
            // Taps are stored oldest sample first, so `traiter` walks the input forwards.
            prisesPhase[t] = prototype (j + l * (prises - 1 - t), l, coupure);
            somme += prisesPhase[t];
        }
        // Each phase is scaled to a sum of 1, so a constant input keeps its level whichever phase
        // is used.
        for (int t = 0; t < prises; ++t)
            prisesPhase[t] /= somme;
    }
}

int Reechantillonneur::nombreSorties (int longueur) const noexcept
{
    // Outputs n with floor(n · D / L) + 32 ≤ longueur − 1, that is n · D < (longueur − 32) · L.
    if (longueur <= avance)
        return 0;
    // 64 bits, as the product can exceed an int. The division rounds up: 1000 samples with avance
    // 32, L = 1 and D = 2 give (968 + 1) / 2 = 484 outputs.
    const auto limite = (std::int64_t) (longueur - avance) * l;
    return (int) ((limite + d - 1) / d);
}

std::vector<float> Reechantillonneur::traiter (const float* entree, int longueur) const
{
    std::vector<float> sortie ((size_t) nombreSorties (longueur));
    for (size_t n = 0; n < sortie.size(); ++n)
    {
        // For L = 2, D = 3 and n = 5, temps is 15: input sample 7, phase 1, that is position 7.5.
        const auto temps = (std::int64_t) n * d;
        const auto present = (int) (temps / l);
        const double* prisesPhase = phases.data() + (size_t) (temps % l) * prises;
        const int plusAncien = present + avance - (prises - 1);

        double somme = 0.0;
        // Near the start `plusAncien` is negative; the taps before sample 0 are skipped, which
        // treats the missing input as silence.
        for (int t = std::max (0, -plusAncien); t < prises; ++t)
            somme += prisesPhase[t] * entree[plusAncien + t];
        sortie[n] = (float) somme;
    }
    return sortie;
}
} // namespace quelmor::autoreglage

/*
 * Turns a set of channels into a series of loudness values, one per overlapping block.
 * `sonieDesBlocs` picks the filter pair for the rate, runs each channel through the shelf and then
 * the high-pass in double precision, and slides a window over the weighted signals. The blocks are
 * returned ungated and unaveraged, so thresholds are the caller's business. No state survives a
 * call: each filter pass starts from silence.
 */
#include "autoreglage/mesures/Sonie.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace quelmor::autoreglage
{
namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double frequencePubliee = 48000.0;
constexpr double tolerancePubliee = 0.5; // Hz

constexpr double dureeBloc = 0.4;          // s
constexpr double decalageSonie = -0.691;   // dB, from mean square to LUFS

std::vector<double> filtrer (const std::vector<double>& x, const Biquadratique& f)
{
    std::vector<double> y (x.size());
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double sortie = f.b0 * x[i] + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = sortie;
        y[i] = sortie;
    }
    return y;
}

std::vector<double> ponderer (const std::vector<float>& canal, const PonderationK& k)
{
    return filtrer (filtrer (std::vector<double> (canal.begin(), canal.end()), k.plateau), k.passeHaut);
}
} // namespace

PonderationK ponderationKPubliee()
{
    return { { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 },
             { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 } };
}

PonderationK ponderationKCalculee (double frequenceEch)
{
    PonderationK k;
    {
        // The bilinear transform bends frequencies, and the tangent compensates at the design
        // frequency. At 48 kHz kk is about 0.1105 and a0 about 1.1685, so a1 comes to about
        // −1.6907, agreeing with the published table.
        const double kk = std::tan (pi * 1681.974450955533 / frequenceEch);
        const double vh = std::pow (10.0, 3.9998438539733474 / 20.0);
        const double vb = std::pow (vh, 0.4996667741545416);
        const double q = 0.7071752369554196;
        const double a0 = 1.0 + kk / q + kk * kk;
        k.plateau = { (vh + vb * kk / q + kk * kk) / a0, 2.0 * (kk * kk - vh) / a0, (vh - vb * kk / q + kk * kk) / a0,
                      2.0 * (kk * kk - 1.0) / a0, (1.0 - kk / q + kk * kk) / a0 };
    }
    {
        const double kk = std::tan (pi * 38.13547087602444 / frequenceEch);
        const double q = 0.5003270373238773;
        const double a0 = 1.0 + kk / q + kk * kk;
        // The numerator stays 1, −2, 1 instead of being divided by a0, as in the published set, so
        // both sets keep the same gain.
        k.passeHaut = { 1.0, -2.0, 1.0, 2.0 * (kk * kk - 1.0) / a0, (1.0 - kk / q + kk * kk) / a0 };
    }
    return k;
}

PonderationK ponderationK (double frequenceEch)
{
    return std::abs (frequenceEch - frequencePubliee) <= tolerancePubliee ? ponderationKPubliee()
                                                                          : ponderationKCalculee (frequenceEch);
}

std::vector<double> sonieDesBlocs (const std::vector<std::vector<float>>& canaux, double frequenceEch)
{
    const auto ponderation = ponderationK (frequenceEch);
    std::vector<std::vector<double>> ponderes;
    for (const auto& canal : canaux)
        ponderes.push_back (ponderer (canal, ponderation));

    const auto bloc = (size_t) std::max (1L, std::lround (dureeBloc * frequenceEch));
    // At 48 kHz a block is 19200 samples and the step 4800. The floor of 1 keeps the loop below
    // advancing at tiny rates.
    const auto pas = (size_t) std::max (1L, std::lround (bloc / 4.0));
    // The first channel sets the length for all, so no other channel may be shorter.
    const size_t longueur = ponderes.empty() ? 0 : ponderes[0].size();

    std::vector<double> sonies;
    // Only whole blocks count: a tail too short for one is dropped, and a signal shorter than one
    // block gives an empty list.
    for (size_t debut = 0; debut + bloc <= longueur; debut += pas)
    {
        double somme = 0.0;
        for (const auto& y : ponderes)
        {
            double carres = 0.0;
            for (size_t i = debut; i < debut + bloc; ++i)
                carres += y[i] * y[i];
            somme += carres / (double) bloc;
        }
        // A summed mean square of 0.01 gives −0.691 − 20 = −20.691 LUFS.
        sonies.push_back (decalageSonie + 10.0 * std::log10 (somme));
    }
    return sonies;
}
} // namespace quelmor::autoreglage

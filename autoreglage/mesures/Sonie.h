#pragma once

#include <vector>

namespace quelmor::autoreglage
{
/** A second-order section, normalised by a0: y = b0 x + b1 x1 + b2 x2 − a1 y1 − a2 y2. */
struct Biquadratique
{
    double b0, b1, b2, a1, a2;
};

/** The K-weighting of ITU-R BS.1770-4: a high shelf, then a high-pass. */
struct PonderationK
{
    Biquadratique plateau, passeHaut;
};

/** The standard's published coefficients, for 48 kHz. */
PonderationK ponderationKPubliee();
/** The same filters designed for any rate. */
PonderationK ponderationKCalculee (double frequenceEch);
/** The published coefficients within 0.5 Hz of 48 kHz, the designed ones elsewhere. */
PonderationK ponderationK (double frequenceEch);

/** Loudness of every gating block (0.4 s, one every quarter block), LUFS: the K-weighted mean
    squares of the channels, weighted 1, summed. −∞ for a silent block. */
std::vector<double> sonieDesBlocs (const std::vector<std::vector<float>>& canaux, double frequenceEch);
} // namespace quelmor::autoreglage

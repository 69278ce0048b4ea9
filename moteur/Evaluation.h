#pragma once

#include <vector>

namespace quelmor
{
/** What one ("resonances", "profondeur") setting does to the captured passage. */
struct Evaluation
{
    double reduction = 0.0;        // dB, weighted mean drop of the peaks' protrusion
    double pireCreux = 0.0;        // dB, ≤ 0: deepest loss of a band away from the peaks
    std::vector<double> residus;   // dB, each peak's protrusion after correction, in list order
};

/** A peak the correction should lower. */
struct Pic
{
    double frequence = 0.0;   // Hz
    double saillie = 0.0;     // dB, protrusion before correction
};
} // namespace quelmor

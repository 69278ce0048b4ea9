#pragma once

#include <algorithm>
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

/** How much a peak counts in a mean over peaks: its protrusion (dB) up to 12 dB, less 2 dB, so
    that a peak under 2 dB weighs against. */
inline double poidsPic (double saillie) noexcept
{
    return std::min (saillie, 12.0) - 2.0;
}

/** A peak the correction should lower. */
struct Pic
{
    double frequence = 0.0;   // Hz
    double saillie = 0.0;     // dB, protrusion before correction
};
} // namespace quelmor

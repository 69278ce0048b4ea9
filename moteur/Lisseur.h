#pragma once

#include <cstddef>
#include <vector>

namespace quelmor
{
/** Moving average across frequency over a fixed fraction of an octave each side of a bin.

    Built once per preparation; each smoothing is one pass over the bins whatever the width,
    thanks to running sums kept in double precision.
*/
class Lisseur
{
public:
    /** demiLargeur in octaves, largeurBin in Hz. Allocates; not for the audio thread. */
    void construire (int bins, double largeurBin, double demiLargeur);

    /** y[i] = mean of x[lo[i]] … x[hi[i]]. x and y hold bins values; they may not overlap. */
    void lisser (const float* x, float* y) noexcept;

    int bas (int i) const noexcept { return lo[(std::size_t) i]; }
    int haut (int i) const noexcept { return hi[(std::size_t) i]; }

private:
    std::vector<int> lo, hi;
    std::vector<double> sommes; // bins + 1 running sums, the first 0
};
} // namespace quelmor

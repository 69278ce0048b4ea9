#pragma once

#include <cstddef>
#include <vector>

namespace quelmor
{
/** Moving average across frequency over a fixed fraction of an octave each side of a bin.

    Built once per preparation; each smoothing is one pass over the bins whatever the width,
    thanks to running sums kept in double precision (Passes::cumuler). Two smoothers of the same
    array can share one set of running sums.
*/
class Lisseur
{
public:
    /** demiLargeur in octaves, largeurBin in Hz. Allocates; not for the audio thread. */
    void construire (int bins, double largeurBin, double demiLargeur);

    /** The means from running sums, each handed to ecrire (i, moyenne) as it is made: for a
        caller that turns them into something else in the same pass. */
    template <typename Ecrire>
    void parcourir (const double* __restrict sommes, Ecrire ecrire) const noexcept
    {
        const std::size_t bins = premiers.size();
        const int* __restrict debuts = premiers.data();
        const int* __restrict fins = apresDerniers.data();
        const double* __restrict inverses = inverseNombre.data();
        for (std::size_t i = 0; i < bins; ++i)
            ecrire (i, (float) ((sommes[fins[i]] - sommes[debuts[i]]) * inverses[i]));
    }

    int bas (int i) const noexcept { return premiers[(std::size_t) i]; }
    int haut (int i) const noexcept { return derniers[(std::size_t) i]; }

private:
    std::vector<int> premiers, derniers; // the bins each average runs over, both included
    std::vector<int> apresDerniers;     // derniers + 1, the end index in the running sums
    std::vector<double> inverseNombre;  // 1 / (derniers − premiers + 1)
};
} // namespace quelmor

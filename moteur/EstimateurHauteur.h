#pragma once

#include "moteur/Transformee.h"

#include <vector>

namespace quelmor
{
/** The fundamental of a frame from its power spectrum. The spectrum's inverse transform is the
    frame's autocorrelation; divided by the window's own, it is searched over the periods of
    1000 Hz down to 70 Hz, and the first peak close to the best one wins, interpolated.

    Computed in T: float in the engine, double in the offline measures. Allocates only in
    preparer(); estimer() writes its scratch, so one estimator serves one thread at a time. */
template <typename T>
class EstimateurHauteur
{
public:
    /** fenetre: the N values the frames were windowed with. */
    void preparer (double frequenceEch, const std::vector<float>& fenetre);

    /** The fundamental in Hz, or 0 when the frame has none. puissances: `bins` powers, the
        bins above counting as 0; fft: a transform of N points. `force` receives the largest
        normalised autocorrelation over the lags searched (0 for a silent frame). */
    double estimer (const T* puissances, int bins, const Transformee& fft, T* force = nullptr) noexcept;

    int decalageMin() const noexcept { return lagMin; }
    int decalageMax() const noexcept { return lagMax; }

private:
    double frequenceEch = 48000.0;
    int lagMin = 2, lagMax = 0;
    std::vector<T> correction;          // wac[0] / wac[k], the window's autocorrelation wac
    std::vector<float> autocorrelation; // 2N scratch
    std::vector<T> normalisees;         // scratch: the autocorrelation over r0, window undone, per lag
};

extern template class EstimateurHauteur<float>;
extern template class EstimateurHauteur<double>;
} // namespace quelmor

#pragma once

#include <memory>

namespace quelmor
{
/** Real FFT of N = 2^ordre points with a fixed layout and scale.

    avant: N real samples in → N/2 + 1 complex bins, interleaved (re at 2k, im at 2k + 1),
    unscaled. inverse: those bins → N real samples, divided by N, so that avant then inverse
    gives the input back. The buffer passed to either must hold at least 2N floats.

    Backed by FFTW where the build has it, otherwise by juce::dsp::FFT.
*/
class Transformee
{
public:
    explicit Transformee (int ordre);
    ~Transformee();

    Transformee (const Transformee&) = delete;
    Transformee& operator= (const Transformee&) = delete;

    int taille() const noexcept { return taille_; }

    void avant (float* donnees) const noexcept;
    void inverse (float* donnees) const noexcept;

    /** The inverse transform, leaving the scale to the caller, which folds it into its own pass
        over the samples: returns the factor each sample still needs (1/N, or 1 where the
        backend divides by itself). Multiplying by it gives exactly what inverse() gives. */
    float inverseSansEchelle (float* donnees) const noexcept;

private:
    struct Impl;
    int taille_;
    std::unique_ptr<Impl> impl;
};
} // namespace quelmor

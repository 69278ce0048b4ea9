#pragma once

#include <vector>

namespace quelmor::autoreglage
{
/** Rational resampler by L / D (`interpolation` / `decimation`): L phases of 64 taps cut from one
    Kaiser-windowed low-pass prototype. Output n stands for input time n · D / L, with no added
    delay; it is produced once input sample floor(n · D / L) + 32 exists, the history before the
    first input sample being silence. */
class Reechantillonneur
{
public:
    static constexpr int prises = 64;           // taps per phase
    static constexpr int avance = prises / 2;  // input samples needed beyond an output's time

    Reechantillonneur (int interpolation, int decimation);

    /** Every output whose input lies within the `longueur` samples given. */
    std::vector<float> traiter (const float* entree, int longueur) const;

    /** How many outputs `traiter` gives for `longueur` input samples. */
    int nombreSorties (int longueur) const noexcept;

private:
    int l, d;
    std::vector<double> phases; // phase j's tap t at j · prises + t; tap t meets the t-th oldest of the 64 samples
};

/** Modified Bessel function of the first kind, order 0, by its power series. */
double besselI0 (double x);
} // namespace quelmor::autoreglage

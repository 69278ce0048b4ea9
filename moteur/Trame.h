#pragma once

#include "moteur/Transformee.h"

#include <vector>

namespace quelmor
{
/** The windows the system's frames go through. */
enum class FormeFenetre
{
    racineHannPeriodique, // the engine's: applied once before analysis and again after synthesis
    hannPeriodique,       // the offline measures' frames
    hannSymetrique        // the tone profile's frames
};

/** N values of the window, computed in T (float or double). */
template <typename T>
std::vector<T> calculerFenetre (FormeFenetre forme, int n);

/** FFT order of the engine's frame at this rate: 2048 points up to 56 kHz, twice as many per
    doubling of the rate above, at most 8192. */
int ordreTrame (double frequenceEch) noexcept;

/** One frame's spectrum: x·w (taken in W's precision, then rounded to float) into the first N
    values of travail, which holds 2N floats, then its forward transform there. */
template <typename W>
void transformerTrame (const Transformee& fft, const W* __restrict fenetre, const float* __restrict x,
                       float* __restrict travail) noexcept
{
    const int n = fft.taille();
    for (int i = 0; i < n; ++i)
        travail[i] = static_cast<float> (x[i] * fenetre[i]);
    fft.avant (travail);
}

/** Adds re² + im² of the first `bins` interleaved bins of a transformed frame to puissance, in T. */
template <typename T>
void ajouterPuissances (const float* __restrict spectre, int bins, T* __restrict puissance) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        const T re = spectre[2 * k], im = spectre[2 * k + 1];
        puissance[k] += re * re + im * im;
    }
}
} // namespace quelmor

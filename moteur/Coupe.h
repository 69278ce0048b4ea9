#pragma once

#include "moteur/Consignes.h"
#include "moteur/Detection.h"
#include "moteur/Lisseur.h"
#include "moteur/Passes.h"

#include <vector>

namespace quelmor
{
/** Turns detection and the controls into one gain per bin: tonal balance, resonance cut, tilt,
    depth, limits, taper to the processed zone, smoothing across frequency, and a slow make-up
    that keeps the zone's loudness. Allocates only in preparer(). */
class Coupe
{
public:
    /** a2: the engine's one-pole coefficient per frame for 2 seconds; passes: the engine's. */
    void preparer (double frequenceEch, int taille, float a2, const Passes& passes);

    /** Starts over, as preparer() leaves it, keeping the sizes: no allocation. */
    void reinitialiser() noexcept;

    void calculer (const float* puissance, const Detection& detection, const Consignes& consignes) noexcept;

    /** Linear factor per bin, make-up included: 10^((Z · M + G′) / 20). */
    const float* facteurs() const noexcept { return facteur.data(); }
    /** G′: the smoothed gain per bin in dB, before make-up. */
    const float* gains() const noexcept { return gainLisse.data(); }
    const float* zone() const noexcept { return attenuationZone.data(); }
    float coupeMax() const noexcept { return coupeMaxTrame; }
    float rattrapage() const noexcept { return m; }

private:
    void construireZone (float bas, float haut) noexcept;
    void rattraper (const float* puissance) noexcept;

    double frequenceEch = 48000.0;
    int taille = 2048, bins = 1025;
    float a2 = 0.0f;
    const Passes* passes = &Passes::portables();
    Lisseur lisseurGain;

    std::vector<float> attenuationZone; // Z: 1 inside the zone, fading over a third of an octave
    std::vector<float> gainBrut, gainLisse, facteur;
    std::vector<double> sommes; // running sums of G, for its smoothing
    std::vector<float> inclinaison;           // tilt shape, −1 … 1, 0 at 1 kHz
    std::vector<float> hausseMaxVoix, hausseMaxInstrument; // largest balance boost, dB

    float m = 0.0f;                           // make-up, dB
    float basUtilise = -1.0f, hautUtilise = -1.0f;
    float coupeMaxTrame = 0.0f;
};
} // namespace quelmor

#pragma once

#include <cstddef>

namespace quelmor
{
class Lisseur;

/** The engine's passes over the bins and samples of a frame, as one set of functions.

    The set is compiled twice: for any processor, and with AVX2 for the processors that have it;
    choisies() picks one once, for the machine the program runs on. Both do the same operations
    in the same order, eight values at a time instead of four, so they give the same results. */
struct Passes
{
    const char* nom;

    // Samples.
    /** y[i] = x[i] · w[i]. */
    void (*fenetrer) (const float* x, const float* w, int n, float* y) noexcept;
    /** acc[i] += w[i] · x[i] · echelle. */
    void (*ajouterFenetre) (float* acc, const float* w, const float* x, int n, float echelle) noexcept;

    // Spectra (interleaved bins: real part at 2k, imaginary part at 2k + 1).
    /** p[k] = the mean over the channels of re² + im². */
    void (*puissances) (const float* const* spectres, int canaux, int bins, float* p) noexcept;
    /** Both parts of every bin times f[k]. */
    void (*appliquer) (float* spectre, const float* f, int bins) noexcept;

    // Running sums and smoothing across frequency.
    /** sommes[0] = 0, sommes[i + 1] = x[0] + … + x[i], in double: bins + 1 values. */
    void (*cumuler) (const float* x, int bins, double* sommes) noexcept;
    /** The smoother's means from running sums. */
    void (*moyennes) (const Lisseur&, const double* sommes, float* y) noexcept;
    /** Their levels in dB. */
    void (*niveauxMoyens) (const Lisseur&, const double* sommes, float* niveaux) noexcept;
    /** Both at once. */
    void (*moyennesEtNiveaux) (const Lisseur&, const double* sommes, float* y, float* niveaux) noexcept;

    // Per bin.
    /** niveaux[k] = 10 · log10 (p[k] + 1e-20). */
    void (*niveaux) (const float* p, int bins, float* niveaux) noexcept;
    /** One step of a one-pole average: lente = a · lente + (1 − a) · valeur. */
    void (*suivre) (float* lente, const float* valeur, int bins, float a) noexcept;
    /** maintenu[k] = max (maintenu[k] − chute, niveaux[k]): the display's falling peak hold. */
    void (*maintenir) (float* maintenu, const float* niveaux, int bins, float chute) noexcept;

    /** What the two harmonic masks and the protrusion L24 − L3 (bounded to −6 … 12 dB) follow
        in an active frame: the masks over 2 seconds (a2), the protrusion over 3 (a3). */
    struct Suivi
    {
        float* tousLent;
        float* bassesLent;
        float* saillieLongue;
        const float* tous;
        const float* basses;
        const float* fin24;
        const float* tiers3;
        float a2, a3;
    };
    void (*suivreTrame) (const Suivi&, int bins) noexcept;

    /** The cut wanted now: how far L24 stands over L3 past the threshold, times the slope, at
        most the cap, where the weighting is positive and L24 is above the floor; spared on the
        low harmonics. */
    struct CoupeInstantanee
    {
        const float* poids;
        const float* fin24;
        const float* tiers3;
        const float* masqueBas;
        float seuil, pente, plafond, plancher;
    };
    void (*coupeInstantanee) (const CoupeInstantanee&, int bins, float* coupe) noexcept;

    /** The persistent ringing's cut, from the long-term protrusion and its smoothing, where it
        exceeds the cut already there. */
    struct CoupePersistante
    {
        const float* poids;
        const float* saillie;
        const float* saillieTiers;
        const float* masqueBasLent;
        float seuil, pente, plafond;
    };
    void (*coupePersistante) (const CoupePersistante&, int bins, float* coupe) noexcept;

    /** The raw gain G per bin, in dB: balance, cut and tilt, times the depth, limited, tapered
        to the zone. */
    struct GainBrut
    {
        const float* tendance;
        const float* detail;
        const float* hausseMax;
        const float* masqueLent;
        const float* poidsEquilibre;
        const float* poidsResonance;
        const float* coupe;
        const float* inclinaison;
        const float* zone;
        float baisseMax, equilibre, brillance, profondeur, limiteBasse, limiteHaute;
    };
    void (*gainBrut) (const GainBrut&, int bins, float* brut) noexcept;

    /** The zone's power before and after the smoothed gains: the sums of Z · P and of
        Z · P · 10^(G′/10), in double. */
    struct Bilan
    {
        double avant, apres;
    };
    Bilan (*bilanZone) (const float* zone, const float* p, const float* gains, int bins) noexcept;

    /** f[k] = 10^((Z[k] · M + G′[k]) / 20). */
    void (*facteurs) (const float* zone, float m, const float* gains, int bins, float* f) noexcept;

    /** The set this machine runs best, chosen on first use. */
    static const Passes& choisies() noexcept;
    /** The set for any processor. */
    static const Passes& portables() noexcept;
};
} // namespace quelmor

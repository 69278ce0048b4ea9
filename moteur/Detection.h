#pragma once

#include "moteur/Consignes.h"
#include "moteur/EstimateurHauteur.h"
#include "moteur/Lisseur.h"
#include "moteur/Passes.h"
#include "moteur/Transformee.h"

#include <array>
#include <vector>

namespace quelmor
{
/** Turns each frame's power spectrum into the cut wanted per bin (dB, never negative):
    how far a 1/12-octave average stands above its 2/3-octave neighbourhood, now and, in
    "Instrument" mode, over seconds, spared on the fundamental and first harmonics of a pitch.
    Also keeps the slow statistics the tonal balance needs. Allocates only in preparer(). */
class Detection
{
public:
    /** fenetre: the engine's analysis window, N values; a2, a3: its one-pole coefficients
        per frame for 2 and 3 seconds; passes: the engine's. */
    void preparer (double frequenceEch, int taille, const std::vector<float>& fenetre,
                   float a2, float a3, const Passes& passes);

    /** Starts over from silence, as preparer() leaves it, keeping the sizes: no allocation. */
    void reinitialiser() noexcept;

    /** One frame: puissance holds bins values; fft is the engine's transform of size N. */
    void analyser (const float* puissance, const Consignes& consignes, const Transformee& fft) noexcept;

    // What the gain computation reads after analyser().
    const float* coupe() const noexcept { return coupeVoulue.data(); }
    const float* poidsResonance() const noexcept { return modeInstrument ? poidsInstrument.data() : poidsVoix.data(); }
    const float* poidsEquilibre() const noexcept { return modeInstrument ? poidsInstrumentEquilibre.data() : poidsVoix.data(); }
    const float* niveauFin() const noexcept { return l24.data(); }           // L24, dB
    const float* niveauTiers() const noexcept { return l3.data(); }          // L3, dB
    const float* masqueHarmoniquesBasses() const noexcept { return masqueBas.data(); }
    const float* niveauLentLarge() const noexcept { return nLentLarge.data(); } // dB of the slow spectrum's 3-octave trend
    /** dB of the detailed slow spectrum: itself in "Voix", its 1/3-octave smoothing in "Instrument". */
    const float* niveauLentDetail() const noexcept { return nDetail.data(); }
    const float* masqueHarmoniquesLent() const noexcept { return masqueTousLent.data(); }
    bool aEteActive() const noexcept { return aEteActif; }

    bool active() const noexcept { return actif; }
    float pic() const noexcept { return picTrame; }
    float maintien() const noexcept { return maintienPic; }
    float fondamentale() const noexcept { return f0; }

private:
    void suivreSpectreLent() noexcept;
    void suivreMasquesEtSaillie() noexcept;
    void mettreDetailAJour() noexcept;
    void mettreSaillieTiersAJour() noexcept;
    void construireMasques (bool instrument) noexcept;
    void calculerCoupe (const Consignes& consignes) noexcept;

    /** The per-bin arrays that carry state from frame to frame, sized and reset together. */
    std::array<std::vector<float>*, 13> etats() noexcept
    {
        return { &s24, &l24, &l3, &lent, &nLentLarge, &nDetail, &masqueTous, &masqueBas, &masqueTousLent,
                 &masqueBasLent, &saillieLongue, &saillieLongueTiers, &coupeVoulue };
    }

    double frequenceEch = 48000.0;
    int taille = 2048, bins = 1025;
    float a2 = 0.0f, a3 = 0.0f;
    bool modeInstrument = false;

    const Passes* passes = &Passes::portables();
    Lisseur fin, tiers, large, sixieme;
    std::vector<double> sommes;     // running sums shared by the two smoothings of one array
    std::vector<double> sommesLent; // the slow spectrum's, kept for its detail in "Instrument"

    std::vector<float> s24, l24, l3;                  // 1/24-octave power, its level, the 1/3-octave level
    std::vector<float> lent;                          // slow spectrum (power)
    std::vector<float> nLentLarge, nDetail;           // the trend and the mode's detail, in dB
    std::vector<float> masqueTous, masqueBas, masqueTousLent, masqueBasLent;
    std::vector<float> saillieLongue, saillieLongueTiers; // long-term protrusion LT and LT3, dB
    std::vector<float> poidsVoix, poidsInstrument, poidsInstrumentEquilibre;
    std::vector<float> coupeVoulue;

    EstimateurHauteur<float> hauteur;

    float maintienPic = -300.0f, picTrame = -300.0f, f0 = 0.0f;
    bool aEteActif = false, actif = false;
    bool detailAJour = false, detailInstrument = false;
    bool saillieTiersAJour = false; // LT3 follows LT; only "Instrument" reads it
};
} // namespace quelmor

/*
 * Decides, frame by frame, how many dB to cut in each bin. The power spectrum is smoothed at
 * several widths, a level gate tells whether the frame is active, and a pitch estimate yields
 * masks around the harmonics. Only active frames move the slow state: the long-term spectrum, the
 * averaged masks and the long-term protrusion. The cut is remade on every frame from current
 * levels and, in instrument mode, from that slow state too. preparer must come first, and the
 * steps of analyser keep their order because later ones read what earlier ones left.
 */
#include "moteur/Detection.h"

#include "moteur/Approximations.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace quelmor
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Level gate: a frame is active above this absolute level and within this distance of the
// held peak, which falls by the given amount per frame.
constexpr float niveauMinimum = -90.0f;
constexpr float ecartAuMaintien = 25.0f;
constexpr float chuteMaintien = 0.02f;
constexpr float plageDetectee = 45.0f; // bins further under the frame's peak are not cut now

/** A weighting: 0 below debut, a ramp to 1 at plein, 1 up to coude, then a slope to a floor. */
float ponderation (double f, double debut, double plein, double coude, double pente, double plancher)
{
    // The tests climb in frequency, so each relies on the former having failed. With the voice's
    // values (120, 260, 9000, 9000, 0.45), 190 Hz gives 0.5, 13500 Hz gives 0.5 again, and from
    // 13950 Hz up the floor of 0.45 holds.
    if (f < debut)
        return 0.0f;
    if (f < plein)
        return (float) ((f - debut) / (plein - debut));
    if (f <= coude)
        return 1.0f;
    return (float) std::max (plancher, 1.0 - (f - coude) / pente);
}

} // namespace

void Detection::preparer (double frequenceEch, int n, const std::vector<float>& fenetre,
                          float coefficient2s, float coefficient3s, const Passes& jeu)
{
    passes = &jeu;
    this->frequenceEch = frequenceEch;
    taille = n;
    bins = n / 2 + 1;
    a2 = coefficient2s;
    a3 = coefficient3s;

    const double largeurBin = frequenceEch / n;
    fin.construire (bins, largeurBin, 1.0 / 24.0);
    tiers.construire (bins, largeurBin, 1.0 / 3.0);
    large.construire (bins, largeurBin, 1.5);
    sixieme.construire (bins, largeurBin, 1.0 / 6.0);
    sommes.resize ((size_t) bins + 1);
    sommesLent.resize ((size_t) bins + 1);
    for (auto* v : etats())
        v->resize ((size_t) bins);

    poidsVoix.resize ((size_t) bins);
    poidsInstrument.resize ((size_t) bins);
    poidsInstrumentEquilibre.resize ((size_t) bins);
    for (int k = 0; k < bins; ++k)
    {
        const double f = k * largeurBin;
        poidsVoix[(size_t) k] = ponderation (f, 120.0, 260.0, 9000.0, 9000.0, 0.45);
        poidsInstrument[(size_t) k] = ponderation (f, 100.0, 200.0, 12000.0, 20000.0, 0.6);
        poidsInstrumentEquilibre[(size_t) k] = ponderation (f, 60.0, 120.0, 12000.0, 20000.0, 0.6);
    }

    hauteur.preparer (frequenceEch, fenetre);
    reinitialiser();
}

void Detection::reinitialiser() noexcept
{
    std::fill (sommes.begin(), sommes.end(), 0.0);
    std::fill (sommesLent.begin(), sommesLent.end(), 0.0);
    for (auto* v : etats())
        std::fill (v->begin(), v->end(), 0.0f);

    // Far below any level that opens the gate, so the first frame's peak sets the hold alone.
    maintienPic = -300.0f;
    picTrame = -300.0f;
    f0 = 0.0f;
    // Makes the next active frame copy its spectrum into lent instead of averaging it with stale
    // content.
    aEteActif = false;
    actif = false;
    detailAJour = false;
    saillieTiersAJour = false;
}

void Detection::analyser (const float* p, const Consignes& consignes, const Transformee& fft) noexcept
{
    modeInstrument = consignes.mode;

    // Smoothed spectra: both from one set of running sums, turned into levels as they are made.
    passes->cumuler (p, bins, sommes.data());
    passes->moyennesEtNiveaux (fin, sommes.data(), s24.data(), l24.data());
    passes->niveauxMoyens (tiers, sommes.data(), l3.data());

    // Level gate.
    picTrame = juce::FloatVectorOperations::findMaximum (l24.data(), bins);
    // The hold rises at once and falls slowly. Just after a peak of −20 dB, a frame at −44 is
    // active and one at −46 is not.
    maintienPic = std::max (maintienPic - chuteMaintien, picTrame);
    actif = picTrame > niveauMinimum && picTrame > maintienPic - ecartAuMaintien;

    // Quiet frames skip this, so pauses do not pull the slow spectrum down.
    if (actif)
        suivreSpectreLent();

    // Pitch and masks are renewed on inactive frames too, because calculerCoupe reads masqueBas
    // whatever the gate says. They must also precede the mask averages below.
    f0 = (float) hauteur.estimer (p, bins, fft);
    construireMasques (consignes.mode);

    if (actif)
        suivreMasquesEtSaillie();

    // Not tied to the gate: a change of mode alone can make the stored detail out of date.
    mettreDetailAJour();
    calculerCoupe (consignes);
}

void Detection::suivreSpectreLent() noexcept
{
    // Seeded by the first active frame, then a 3-second average.
    if (! aEteActif)
        std::copy (s24.begin(), s24.end(), lent.begin());
    else
        passes->suivre (lent.data(), s24.data(), bins, a3);
    aEteActif = true;

    passes->cumuler (lent.data(), bins, sommesLent.data());
    passes->niveauxMoyens (large, sommesLent.data(), nLentLarge.data());
    // lent has just moved, so the stored detail no longer matches it.
    detailAJour = false;
}

void Detection::mettreDetailAJour() noexcept
{
    // Only the mode's own detail is needed; the other is computed if the mode changes.
    if (detailAJour && detailInstrument == modeInstrument)
        return;
    // Both branches describe the same slow spectrum, since suivreSpectreLent refreshes sommesLent
    // whenever it changes lent.
    if (modeInstrument)
        passes->niveauxMoyens (sixieme, sommesLent.data(), nDetail.data());
    else
        passes->niveaux (lent.data(), bins, nDetail.data());
    detailAJour = true;
    detailInstrument = modeInstrument;
}

void Detection::suivreMasquesEtSaillie() noexcept
{
    passes->suivreTrame ({ masqueTousLent.data(), masqueBasLent.data(), saillieLongue.data(), masqueTous.data(),
                           masqueBas.data(), l24.data(), l3.data(), a2, a3 },
                         bins);
    saillieTiersAJour = false;
}

void Detection::mettreSaillieTiersAJour() noexcept
{
    if (saillieTiersAJour)
        return;
    // This overwrites the power sums that analyser left in sommes, so it has to stay after their
    // last use there. The flag spares the work while saillieLongue is unchanged.
    passes->cumuler (saillieLongue.data(), bins, sommes.data());
    passes->moyennes (tiers, sommes.data(), saillieLongueTiers.data());
    saillieTiersAJour = true;
}

void Detection::construireMasques (bool instrument) noexcept
{
    std::fill (masqueTous.begin(), masqueTous.end(), 0.0f);
    std::fill (masqueBas.begin(), masqueBas.end(), 0.0f);
    // Written as a negation so that a NaN pitch leaves the masks empty, just as 0 does.
    if (! (f0 > 0.0f))
        return;

    const int harmoniques = instrument ? 12 : 1;
    const int harmoniquesBasses = instrument ? 3 : 1;
    const double binsParHz = taille / frequenceEch;
    const double largeurRelative = std::pow (2.0, 1.0 / 24.0) - 1.0;

    for (int i = 1; i <= harmoniques; ++i)
    {
        const double centre = f0 * i * binsParHz;
        // The half width is twice the larger of 2 bins and a quarter tone, about 2.93 % of the
        // centre. A centre at bin 20 gets 4 bins each way, so 16 to 24; one at bin 200 gets about
        // 11.7, so 188 to 212.
        const double demiLargeur = 2.0 * std::max (2.0, largeurRelative * centre);
        const int premier = std::max (0, (int) std::floor (centre - demiLargeur));
        // A harmonic wholly above the last bin gives dernier < premier, and the loop does not run.
        const int dernier = std::min (bins - 1, (int) std::ceil (centre + demiLargeur));

        for (int j = premier; j <= dernier; ++j)
        {
            // Rounding outwards can reach past the half width; the clamp gives such bins 0 instead
            // of letting the cosine rise again.
            const double u = std::clamp ((j - centre) / demiLargeur, -1.0, 1.0);
            const float v = (float) (0.5 + 0.5 * std::cos (pi * u));
            // Where neighbouring harmonics overlap the larger value wins, so the mask stays within
            // 0 and 1.
            masqueTous[(size_t) j] = std::max (masqueTous[(size_t) j], v);
            if (i <= harmoniquesBasses)
                masqueBas[(size_t) j] = std::max (masqueBas[(size_t) j], v);
        }
    }
}

void Detection::calculerCoupe (const Consignes& consignes) noexcept
{
    using approximations::borner;
    const float r = borner (consignes.resonances / 100.0f, 0.0f, 1.0f);

    if (! (r > 0.0f))
    {
        // Cleared explicitly, or the previous frame's cut would remain in force.
        std::fill (coupeVoulue.begin(), coupeVoulue.end(), 0.0f);
        return;
    }

    // With resonances at 60, r is 0.6: the ceiling is 10.8 dB, the threshold below 2 dB and the
    // slope 1.32.
    const float plafond = 18.0f * r;
    const float* poids = poidsResonance();

    // Protrusion now: threshold 3.5 dB down to 1 dB, slope 0.6 up to 1.8 dB per dB.
    passes->coupeInstantanee ({ poids, l24.data(), l3.data(), masqueBas.data(), 3.5f - 2.5f * r, 0.6f + 1.2f * r,
                                plafond, picTrame - plageDetectee },
                              bins, coupeVoulue.data());
    if (! consignes.mode)
        return;

    // Persistent ringing: its own threshold (3 dB down to 1.5) and slope (2 up to 4.5).
    mettreSaillieTiersAJour();
    // Works on the coupeVoulue just filled above, under the same ceiling. At r = 0.6 its threshold
    // is 2.1 dB and its slope 3.5.
    passes->coupePersistante ({ poids, saillieLongue.data(), saillieLongueTiers.data(), masqueBasLent.data(),
                                3.0f - 1.5f * r, 2.0f + 2.5f * r, plafond },
                              bins, coupeVoulue.data());
}
} // namespace quelmor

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
    if (f < debut)
        return 0.0f;
    if (f < plein)
        return (float) ((f - debut) / (plein - debut));
    if (f <= coude)
        return 1.0f;
    return (float) std::max (plancher, 1.0 - (f - coude) / pente);
}

/** One step of a one-pole average with coefficient a, as every slow statistic here takes it. */
inline float suivre (float lente, float valeur, float a) noexcept
{
    return a * lente + (1.0f - a) * valeur;
}

/** One pass for the three averages that follow an active frame bin by bin: the two harmonic
    masks over 2 seconds and the bounded protrusion L24 − L3 over 3 seconds. */
void suivreTrame (float* __restrict tousLent, float* __restrict bassesLent, float* __restrict saillieLongue,
                  const float* __restrict tous, const float* __restrict basses, const float* __restrict fin24,
                  const float* __restrict tiers3, int bins, float a2, float a3) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        tousLent[k] = suivre (tousLent[k], tous[k], a2);
        bassesLent[k] = suivre (bassesLent[k], basses[k], a2);
        const float saillie = approximations::borner (fin24[k] - tiers3[k], -6.0f, 12.0f);
        saillieLongue[k] = suivre (saillieLongue[k], saillie, a3);
    }
}

/** For Lisseur::parcourir: each mean stored as its level in dB. */
auto enNiveaux (float* __restrict niveaux) noexcept
{
    return [niveaux] (size_t k, float moyenne) { niveaux[k] = approximations::niveauDb (moyenne); };
}
} // namespace

void Detection::preparer (double frequenceEch, int n, const std::vector<float>& fenetre,
                          float coefficient2s, float coefficient3s)
{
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

    maintienPic = -300.0f;
    picTrame = -300.0f;
    f0 = 0.0f;
    aEteActif = false;
    actif = false;
    detailAJour = false;
    saillieTiersAJour = false;
}

void Detection::analyser (const float* p, const Consignes& consignes, const Transformee& fft) noexcept
{
    modeInstrument = consignes.mode;

    // Smoothed spectra: both from one set of running sums, turned into levels as they are made.
    Lisseur::cumuler (p, bins, sommes.data());
    float* __restrict moyenne24 = s24.data();
    float* __restrict niveau24 = l24.data();
    fin.parcourir (sommes.data(), [moyenne24, niveau24] (size_t k, float moyenne) {
        moyenne24[k] = moyenne;
        niveau24[k] = approximations::niveauDb (moyenne);
    });
    tiers.parcourir (sommes.data(), enNiveaux (l3.data()));

    // Level gate.
    picTrame = juce::FloatVectorOperations::findMaximum (l24.data(), bins);
    maintienPic = std::max (maintienPic - chuteMaintien, picTrame);
    actif = picTrame > niveauMinimum && picTrame > maintienPic - ecartAuMaintien;

    if (actif)
        suivreSpectreLent();

    f0 = (float) hauteur.estimer (p, bins, fft);
    construireMasques (consignes.mode);

    if (actif)
        suivreMasquesEtSaillie();

    mettreDetailAJour();
    calculerCoupe (consignes);
}

void Detection::versNiveaux (const float* __restrict puissances, float* __restrict niveaux) const noexcept
{
    for (int k = 0; k < bins; ++k)
        niveaux[k] = approximations::niveauDb (puissances[k]);
}

void Detection::moyenneLente (float* __restrict lente, const float* __restrict valeur, float a) const noexcept
{
    for (int k = 0; k < bins; ++k)
        lente[k] = suivre (lente[k], valeur[k], a);
}

void Detection::suivreSpectreLent() noexcept
{
    // Seeded by the first active frame, then a 3-second average.
    if (! aEteActif)
        std::copy (s24.begin(), s24.end(), lent.begin());
    else
        moyenneLente (lent.data(), s24.data(), a3);
    aEteActif = true;

    Lisseur::cumuler (lent.data(), bins, sommesLent.data());
    large.parcourir (sommesLent.data(), enNiveaux (nLentLarge.data()));
    detailAJour = false;
}

void Detection::mettreDetailAJour() noexcept
{
    // Only the mode's own detail is needed; the other is computed if the mode changes.
    if (detailAJour && detailInstrument == modeInstrument)
        return;
    if (modeInstrument)
        sixieme.parcourir (sommesLent.data(), enNiveaux (nDetail.data()));
    else
        versNiveaux (lent.data(), nDetail.data());
    detailAJour = true;
    detailInstrument = modeInstrument;
}

void Detection::suivreMasquesEtSaillie() noexcept
{
    suivreTrame (masqueTousLent.data(), masqueBasLent.data(), saillieLongue.data(), masqueTous.data(),
                 masqueBas.data(), l24.data(), l3.data(), bins, a2, a3);
    saillieTiersAJour = false;
}

void Detection::mettreSaillieTiersAJour() noexcept
{
    if (saillieTiersAJour)
        return;
    tiers.lisser (saillieLongue.data(), saillieLongueTiers.data());
    saillieTiersAJour = true;
}

void Detection::construireMasques (bool instrument) noexcept
{
    std::fill (masqueTous.begin(), masqueTous.end(), 0.0f);
    std::fill (masqueBas.begin(), masqueBas.end(), 0.0f);
    if (! (f0 > 0.0f))
        return;

    const int harmoniques = instrument ? 12 : 1;
    const int harmoniquesBasses = instrument ? 3 : 1;
    const double binsParHz = taille / frequenceEch;
    const double largeurRelative = std::pow (2.0, 1.0 / 24.0) - 1.0;

    for (int i = 1; i <= harmoniques; ++i)
    {
        const double centre = f0 * i * binsParHz;
        const double demiLargeur = 2.0 * std::max (2.0, largeurRelative * centre);
        const int premier = std::max (0, (int) std::floor (centre - demiLargeur));
        const int dernier = std::min (bins - 1, (int) std::ceil (centre + demiLargeur));

        for (int j = premier; j <= dernier; ++j)
        {
            const double u = std::clamp ((j - centre) / demiLargeur, -1.0, 1.0);
            const float v = (float) (0.5 + 0.5 * std::cos (pi * u));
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
        std::fill (coupeVoulue.begin(), coupeVoulue.end(), 0.0f);
        return;
    }

    const float plafond = 18.0f * r;
    const float* __restrict poids = poidsResonance();
    const float* __restrict fin24 = l24.data();
    const float* __restrict tiers3 = l3.data();
    const float* __restrict masque = masqueBas.data();
    float* __restrict c = coupeVoulue.data();

    // Protrusion now: threshold 3.5 dB down to 1 dB, slope 0.6 up to 1.8 dB per dB.
    const float seuil = 3.5f - 2.5f * r;
    const float pente = 0.6f + 1.2f * r;
    const float plancher = picTrame - plageDetectee;
    for (int k = 0; k < bins; ++k)
    {
        const float d = fin24[k] - tiers3[k] - seuil;
        const bool retenu = (poids[k] > 0.0f) & (fin24[k] > plancher);
        const float coupe = retenu ? borner (d * pente, 0.0f, plafond) : 0.0f;
        c[k] = coupe * (1.0f - 0.8f * masque[k]);
    }

    if (! consignes.mode)
        return;

    // Persistent ringing: its own threshold (3 dB down to 1.5) and slope (2 up to 4.5).
    mettreSaillieTiersAJour();
    const float seuilLong = 3.0f - 1.5f * r;
    const float penteLongue = 2.0f + 2.5f * r;
    const float* __restrict lt = saillieLongue.data();
    const float* __restrict lt3 = saillieLongueTiers.data();
    const float* __restrict masqueLent = masqueBasLent.data();
    for (int k = 0; k < bins; ++k)
    {
        const float d2 = lt[k] - lt3[k] - seuilLong;
        const float persistante = (1.0f - 0.8f * masqueLent[k]) * borner (d2 * penteLongue, 0.0f, plafond);
        const float c2 = poids[k] > 0.0f ? persistante : 0.0f;
        const float actuelle = c[k];
        c[k] = actuelle > c2 ? actuelle : c2;
    }
}
} // namespace quelmor

#include "moteur/Coupe.h"

#include "moteur/Approximations.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace quelmor
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float coupeLimite = -15.0f;
constexpr float hausseLimite = 6.0f;
constexpr float rattrapageLimite = 3.0f;
constexpr float baisseEquilibreMax = 8.0f;
constexpr float inclinaisonMax = 3.0f; // dB at "brillance" ±100
} // namespace

void Coupe::preparer (double frequenceEch, int n, float coefficient2s)
{
    this->frequenceEch = frequenceEch;
    taille = n;
    bins = n / 2 + 1;
    a2 = coefficient2s;
    lisseurGain.construire (bins, frequenceEch / n, 1.0 / 12.0);

    const auto b = (size_t) bins;
    for (auto* v : { &attenuationZone, &gainBrut, &gainLisse, &facteur, &puissanceZone, &puissanceCorrigee })
        v->resize (b);
    inclinaison.resize (b);
    hausseMaxVoix.resize (b);
    hausseMaxInstrument.resize (b);

    for (int k = 0; k < bins; ++k)
    {
        const double f = k * frequenceEch / n;
        inclinaison[(size_t) k] = (float) std::clamp (std::log2 (std::max (f, 20.0) / 1000.0) / 3.32, -1.0, 1.0);
        // No boost under the voice's or the instrument's body; above 6 kHz, 2 dB in both modes.
        hausseMaxVoix[(size_t) k] = f < 200.0 ? 0.0f : (f <= 6000.0 ? 4.0f : 2.0f);
        hausseMaxInstrument[(size_t) k] = f < 100.0 ? 0.0f : 2.0f;
    }

    reinitialiser();
}

void Coupe::reinitialiser() noexcept
{
    std::fill (attenuationZone.begin(), attenuationZone.end(), 1.0f);
    std::fill (facteur.begin(), facteur.end(), 1.0f);
    for (auto* v : { &gainBrut, &gainLisse, &puissanceZone, &puissanceCorrigee })
        std::fill (v->begin(), v->end(), 0.0f);

    m = 0.0f;
    // The zone is rebuilt at the next frame.
    basUtilise = -1.0f;
    hautUtilise = -1.0f;
    coupeMaxTrame = 0.0f;
}

void Coupe::construireZone (float bas, float haut) noexcept
{
    const double debut = bas < 10.0f ? 10.0 : std::min ((double) bas, 0.45 * frequenceEch);
    const double fin = haut < debut * 1.26 ? debut * 1.26 : std::min ((double) haut, frequenceEch);
    const double q = std::pow (2.0, 1.0 / 3.0);

    for (int k = 0; k < bins; ++k)
    {
        const double f = k * frequenceEch / taille;
        double u = 1.0;
        if (f < debut)
            u = (f - debut / q) / (debut - debut / q);
        else if (f > fin)
            u = (q * fin - f) / (q * fin - fin);
        attenuationZone[(size_t) k] = (float) (0.5 - 0.5 * std::cos (pi * std::clamp (u, 0.0, 1.0)));
    }
}

void Coupe::calculer (const float* p, const Detection& detection, const Consignes& consignes) noexcept
{
    if (std::abs (consignes.bas - basUtilise) > 0.01f || std::abs (consignes.haut - hautUtilise) > 0.01f)
    {
        basUtilise = consignes.bas;
        hautUtilise = consignes.haut;
        construireZone (basUtilise, hautUtilise);
    }

    using approximations::borner;
    const float g = borner (consignes.equilibre / 100.0f, 0.0f, 1.0f);
    const float v = borner (consignes.profondeur / 100.0f, 0.25f, 3.0f);
    const float t = borner (consignes.brillance / 100.0f, -1.0f, 1.0f) * inclinaisonMax;
    // The balance waits for the first active frame, which seeds the slow spectrum.
    const float equilibre = detection.aEteActive() ? g : 0.0f;

    const float* __restrict wR = detection.poidsResonance();
    const float* __restrict wE = detection.poidsEquilibre();
    const float* __restrict c = detection.coupe();
    const float* __restrict tendance = detection.niveauLentLarge();
    const float* __restrict detail = detection.niveauLentDetail();
    const float* __restrict masque = detection.masqueHarmoniquesLent();
    const float* __restrict hausseMax = consignes.mode ? hausseMaxInstrument.data() : hausseMaxVoix.data();
    const float* __restrict pente = inclinaison.data();
    const float* __restrict z = attenuationZone.data();
    float* __restrict brut = gainBrut.data();

    for (int k = 0; k < bins; ++k)
    {
        // Lowered where the slow spectrum stands above its 3-octave trend, raised where below;
        // lowered less on the harmonics of a pitch.
        const float e = borner (tendance[k] - detail[k], -baisseEquilibreMax, hausseMax[k]);
        const float surHarmonique = 1.0f - masque[k];
        const float epargne = e * (e < 0.0f ? surHarmonique : 1.0f);
        const float b = epargne * equilibre * wE[k] - wR[k] * c[k] + pente[k] * t;
        brut[k] = borner (b * v, coupeLimite, hausseLimite) * z[k];
    }

    lisseurGain.lisser (brut, gainLisse.data());
    rattraper (p);

    const float* __restrict lisse = gainLisse.data();
    float* __restrict f = facteur.data();
    for (int k = 0; k < bins; ++k)
        f[k] = approximations::amplitude (z[k] * m + lisse[k]);
}

void Coupe::rattraper (const float* __restrict p) noexcept
{
    const float* __restrict z = attenuationZone.data();
    const float* __restrict lisse = gainLisse.data();

    // The zone's power before and after the correction, for a make-up that restores it slowly.
    float* __restrict zone = puissanceZone.data();
    float* __restrict apres = puissanceCorrigee.data();
    for (int k = 0; k < bins; ++k)
    {
        zone[k] = z[k] * p[k];
        apres[k] = zone[k] * approximations::rapportPuissance (lisse[k]);
    }

    // Four partial sums each, so the additions do not wait on one another.
    double s1[4] = {}, s2[4] = {};
    int k = 0;
    for (; k + 3 < bins; k += 4)
        for (int j = 0; j < 4; ++j)
        {
            s1[j] += (double) zone[k + j];
            s2[j] += (double) apres[k + j];
        }
    for (; k < bins; ++k)
    {
        s1[0] += (double) zone[k];
        s2[0] += (double) apres[k];
    }
    const double avant = s1[0] + s1[1] + s1[2] + s1[3];
    const double corrigee = s2[0] + s2[1] + s2[2] + s2[3];
    coupeMaxTrame = std::min (0.0f, juce::FloatVectorOperations::findMinimum (lisse, bins));

    const float cible = (avant > 1e-12 && corrigee > 1e-12)
                            ? approximations::borner ((float) (10.0 * std::log10 (avant / corrigee)), -rattrapageLimite, rattrapageLimite)
                            : 0.0f;
    m = a2 * m + (1.0f - a2) * cible;
}
} // namespace quelmor

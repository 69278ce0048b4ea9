/*
 * Builds one frame's gain per bin in a fixed chain: raw gain in dB, smoothing across frequency
 * through running sums, a slow make-up, then linear factors. preparer must come first, since it
 * sizes the tables; calculer then expects a Detection already updated for the same frame and bin
 * count. Between frames it carries the make-up m and the zone taper, which is rebuilt only when
 * the range controls move.
 */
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

void Coupe::preparer (double frequenceEch, int n, float coefficient2s, const Passes& jeu)
{
    passes = &jeu;
    this->frequenceEch = frequenceEch;
    taille = n;
    bins = n / 2 + 1;
    a2 = coefficient2s;
    lisseurGain.construire (bins, frequenceEch / n, 1.0 / 12.0);

    const auto b = (size_t) bins;
    for (auto* v : { &attenuationZone, &gainBrut, &gainLisse, &facteur })
        v->resize (b);
    sommes.resize (b + 1);
    inclinaison.resize (b);
    hausseMaxVoix.resize (b);
    hausseMaxInstrument.resize (b);

    for (int k = 0; k < bins; ++k)
    {
        const double f = k * frequenceEch / n;
        // 3.32 is about log2(10), so the tilt spans a decade on either side of 1 kHz: 100 Hz gives
        // −1, 10 kHz gives 1, and it stays there beyond. The 20 Hz floor keeps the logarithm
        // finite at bin 0.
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
    for (auto* v : { &gainBrut, &gainLisse })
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
    // The end lies at least a third of an octave above the start, so crossed controls still leave
    // a zone: bas 1000 with haut 900 gives 1000 to 1260 Hz.
    const double fin = haut < debut * 1.26 ? debut * 1.26 : std::min ((double) haut, frequenceEch);
    const double q = std::pow (2.0, 1.0 / 3.0);

    for (int k = 0; k < bins; ++k)
    {
        const double f = k * frequenceEch / taille;
        // Outside the zone u falls linearly in hertz to 0 a third of an octave away, and the
        // cosine rounds both ends. With debut at 1000 Hz, a bin near 897 Hz has u = 0.5 and weight
        // 0.5.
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
    // After a reset the −1 markers differ from any real frequency, so the first frame builds the
    // zone.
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

    passes->gainBrut ({ detection.niveauLentLarge(), detection.niveauLentDetail(),
                        consignes.mode ? hausseMaxInstrument.data() : hausseMaxVoix.data(),
                        detection.masqueHarmoniquesLent(), detection.poidsEquilibre(), detection.poidsResonance(),
                        detection.coupe(), inclinaison.data(), attenuationZone.data(), baisseEquilibreMax,
                        equilibre, t, v, coupeLimite, hausseLimite },
                      bins, gainBrut.data());

    // The order matters: rattraper measures the smoothed gains, and the factors take the m it has
    // just updated.
    passes->cumuler (gainBrut.data(), bins, sommes.data());
    passes->moyennes (lisseurGain, sommes.data(), gainLisse.data());
    rattraper (p);
    passes->facteurs (attenuationZone.data(), m, gainLisse.data(), bins, facteur.data());
}

void Coupe::rattraper (const float* p) noexcept
{
    // The zone's power before and after the correction, for a make-up that restores it slowly.
    const auto bilan = passes->bilanZone (attenuationZone.data(), p, gainLisse.data(), bins);
    // A frame with boosts alone reports 0, not a positive cut.
    coupeMaxTrame = std::min (0.0f, juce::FloatVectorOperations::findMinimum (gainLisse.data(), bins));

    // If the correction halves the power, the ratio asks for 3.01 dB and is held to 3. A nearly
    // empty zone asks for 0, which avoids dividing by nothing and lets m drift back towards no
    // make-up.
    const float cible = (bilan.avant > 1e-12 && bilan.apres > 1e-12)
                            ? approximations::borner ((float) (10.0 * std::log10 (bilan.avant / bilan.apres)), -rattrapageLimite, rattrapageLimite)
                            : 0.0f;
    m = a2 * m + (1.0f - a2) * cible;
}
} // namespace quelmor

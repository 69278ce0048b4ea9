#pragma once

#include <cstdint>
#include <cstring>

// Logarithms and powers for the per-bin loops: branch-free polynomials the compiler can
// vectorise, accurate to about 1e-7 relative, far inside the 0.01 dB the gains must hold.
// Each file that uses them gets its own copy (static): the passes compiled for AVX2 must never
// lend theirs to code that runs on any processor, as shared inline copies could at link time.
namespace quelmor::approximations
{
static inline float log2Rapide (float x) noexcept
{
    std::int32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    // Mantissa taken in [sqrt(1/2), sqrt(2)) so the series below converges fast.
    const std::int32_t decale = bits - 0x3f3504f3;
    const std::int32_t exposant = decale >> 23;
    const std::int32_t mantisseBits = (decale & 0x007fffff) + 0x3f3504f3;
    float m;
    std::memcpy (&m, &mantisseBits, sizeof m);

    // log2(m) = 2/ln2 · atanh(t), t = (m − 1)/(m + 1), |t| < 0.172.
    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float serie = t * (2.8853900817779268f
                             + t2 * (0.9617966939259756f
                                     + t2 * (0.5770780163555854f
                                             + t2 * (0.4121985831111324f + t2 * 0.3205988979753252f))));
    return (float) exposant + serie;
}

/** 2^x for −32 < x < 32, the range of every gain the engine turns into a factor. */
static inline float exp2Rapide (float x) noexcept
{
    // Shifted to positive so that truncation is the floor.
    const float decale = x + 32.0f;
    const std::int32_t entier = (std::int32_t) decale;
    const float f = decale - (float) entier;

    // 2^f on [0, 1): the Taylor series of e^(f·ln2) to degree 6.
    const float p = 1.0f
                    + f * (0.6931471805599453f
                           + f * (0.2402265069591007f
                                  + f * (0.0555041086648216f
                                         + f * (0.0096181291076285f
                                                + f * (0.0013333558146428f + f * 0.0001540353039338f)))));
    const std::int32_t bits = (entier + 127 - 32) << 23;
    float echelle;
    std::memcpy (&echelle, &bits, sizeof echelle);
    return p * echelle;
}

/** x held within [bas, haut], written so that loops using it vectorise. */
static inline float borner (float x, float bas, float haut) noexcept
{
    const float y = x < bas ? bas : x;
    return y > haut ? haut : y;
}

/** 10 · log10 (puissance + 1e-20): a level in dB that stays finite for empty bins. */
static inline float niveauDb (float puissance) noexcept
{
    return 3.0102999566398120f * log2Rapide (puissance + 1e-20f);
}

/** 10^(db / 20): the linear amplitude of a gain in dB. */
static inline float amplitude (float db) noexcept { return exp2Rapide (db * 0.16609640474436813f); }

/** 10^(db / 10): the power ratio of a gain in dB. */
static inline float rapportPuissance (float db) noexcept { return exp2Rapide (db * 0.33219280948873623f); }
} // namespace quelmor::approximations

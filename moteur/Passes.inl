// The engine's passes, compiled once per instruction set: the including file names the set
// (QUELMOR_JEU) and the compiler options say which instructions it may use.
//
// Everything here has internal linkage (an unnamed namespace, static helpers, closures), and
// no standard template is called: a copy compiled for AVX2 must never be the one the linker keeps
// for code that runs on any processor.

#include "moteur/Approximations.h"
#include "moteur/Lisseur.h"
#include "moteur/Passes.h"

#include <cstring>

namespace quelmor
{
namespace
{
using approximations::borner;

inline float plusGrand (float a, float b) noexcept { return a > b ? a : b; }

void fenetrer (const float* __restrict x, const float* __restrict w, int n, float* __restrict y) noexcept
{
    for (int i = 0; i < n; ++i)
        y[i] = x[i] * w[i];
}

void ajouterFenetre (float* __restrict acc, const float* __restrict w, const float* __restrict x, int n,
                     float echelle) noexcept
{
    for (int i = 0; i < n; ++i)
        acc[i] += w[i] * x[i] * echelle;
}

void puissances (const float* const* spectres, int canaux, int bins, float* __restrict p) noexcept
{
    const float* __restrict a = spectres[0];
    if (canaux == 1)
    {
        for (int k = 0; k < bins; ++k)
            p[k] = a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1];
        return;
    }
    const float* __restrict b = spectres[1];
    for (int k = 0; k < bins; ++k)
    {
        const float pa = a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1];
        const float pb = b[2 * k] * b[2 * k] + b[2 * k + 1] * b[2 * k + 1];
        p[k] = (pa + pb) * 0.5f;
    }
}

void appliquer (float* __restrict spectre, const float* __restrict f, int bins) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        spectre[2 * k] *= f[k];
        spectre[2 * k + 1] *= f[k];
    }
}

#if defined(__GNUC__)
typedef double Doubles4 __attribute__ ((vector_size (32)));
typedef float Floats4 __attribute__ ((vector_size (16)));

// Vectors go by reference: passed by value, their calling convention would depend on the
// instruction set, which these two copies of the passes do not share.

/** x[0], x[0] + x[1], …: the running sums within four values. */
inline void sommesDeQuatre (const float* x, Doubles4& v) noexcept
{
    const Doubles4 zero = {};
    Floats4 f;
    std::memcpy (&f, x, sizeof f);
    v = __builtin_convertvector (f, Doubles4);
    v += __builtin_shufflevector (v, zero, 4, 0, 1, 2);
    v += __builtin_shufflevector (v, zero, 4, 5, 0, 1);
}

/** The last of four values, in all four. */
inline void diffuserDernier (const Doubles4& v, Doubles4& dernier) noexcept
{
    dernier = __builtin_shufflevector (v, v, 3, 3, 3, 3);
}

void cumuler (const float* __restrict x, int bins, double* __restrict s) noexcept
{
    // Eight bins at a time: two sets of four partial sums, the second carried over the first,
    // then the running total added to all eight. The total waits on one addition every eight
    // bins; everything else is free to run ahead.
    Doubles4 total = {};
    s[0] = 0.0;
    int i = 0;
    for (; i + 8 <= bins; i += 8)
    {
        Doubles4 a, b, finA, finB;
        sommesDeQuatre (x + i, a);
        sommesDeQuatre (x + i + 4, b);
        diffuserDernier (a, finA);
        b += finA;
        diffuserDernier (b, finB);
        const Doubles4 sa = a + total, sb = b + total;
        std::memcpy (s + i + 1, &sa, sizeof sa);
        std::memcpy (s + i + 5, &sb, sizeof sb);
        total += finB;
    }
    double somme = total[0];
    for (; i < bins; ++i)
    {
        somme += (double) x[i];
        s[i + 1] = somme;
    }
}
#else
void cumuler (const float* __restrict x, int bins, double* __restrict s) noexcept
{
    double somme = 0.0;
    s[0] = 0.0;
    for (int i = 0; i < bins; ++i)
    {
        somme += (double) x[i];
        s[i + 1] = somme;
    }
}
#endif

void moyennes (const Lisseur& lisseur, const double* sommes, float* __restrict y) noexcept
{
    lisseur.parcourir (sommes, [y] (std::size_t k, float moyenne) { y[k] = moyenne; });
}

void niveauxMoyens (const Lisseur& lisseur, const double* sommes, float* __restrict niveaux) noexcept
{
    lisseur.parcourir (sommes, [niveaux] (std::size_t k, float moyenne) { niveaux[k] = approximations::niveauDb (moyenne); });
}

void moyennesEtNiveaux (const Lisseur& lisseur, const double* sommes, float* __restrict y,
                        float* __restrict niveaux) noexcept
{
    lisseur.parcourir (sommes, [y, niveaux] (std::size_t k, float moyenne) {
        y[k] = moyenne;
        niveaux[k] = approximations::niveauDb (moyenne);
    });
}

void niveaux (const float* __restrict p, int bins, float* __restrict n) noexcept
{
    for (int k = 0; k < bins; ++k)
        n[k] = approximations::niveauDb (p[k]);
}

inline float suivreUn (float lente, float valeur, float a) noexcept { return a * lente + (1.0f - a) * valeur; }

void suivre (float* __restrict lente, const float* __restrict valeur, int bins, float a) noexcept
{
    for (int k = 0; k < bins; ++k)
        lente[k] = suivreUn (lente[k], valeur[k], a);
}

void maintenir (float* __restrict maintenu, const float* __restrict n, int bins, float chute) noexcept
{
    for (int k = 0; k < bins; ++k)
        maintenu[k] = plusGrand (maintenu[k] - chute, n[k]);
}

// The structures' pointers are handed on as parameters: only there does the compiler take
// __restrict at its word, and without it these loops would not vectorise.

void suivreTrame (float* __restrict tousLent, float* __restrict bassesLent, float* __restrict saillieLongue,
                  const float* __restrict tous, const float* __restrict basses, const float* __restrict fin24,
                  const float* __restrict tiers3, float a2, float a3, int bins) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        tousLent[k] = suivreUn (tousLent[k], tous[k], a2);
        bassesLent[k] = suivreUn (bassesLent[k], basses[k], a2);
        const float saillie = borner (fin24[k] - tiers3[k], -6.0f, 12.0f);
        saillieLongue[k] = suivreUn (saillieLongue[k], saillie, a3);
    }
}

void suivreTrame (const Passes::Suivi& s, int bins) noexcept
{
    suivreTrame (s.tousLent, s.bassesLent, s.saillieLongue, s.tous, s.basses, s.fin24, s.tiers3, s.a2, s.a3, bins);
}

void coupeInstantanee (const float* __restrict poids, const float* __restrict fin24, const float* __restrict tiers3,
                       const float* __restrict masque, float seuil, float pente, float plafond, float plancher,
                       int bins, float* __restrict c) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        const float d = fin24[k] - tiers3[k] - seuil;
        const bool retenu = (poids[k] > 0.0f) & (fin24[k] > plancher);
        const float coupe = retenu ? borner (d * pente, 0.0f, plafond) : 0.0f;
        c[k] = coupe * (1.0f - 0.8f * masque[k]);
    }
}

void coupeInstantanee (const Passes::CoupeInstantanee& e, int bins, float* c) noexcept
{
    coupeInstantanee (e.poids, e.fin24, e.tiers3, e.masqueBas, e.seuil, e.pente, e.plafond, e.plancher, bins, c);
}

void coupePersistante (const float* __restrict poids, const float* __restrict lt, const float* __restrict lt3,
                       const float* __restrict masqueLent, float seuil, float pente, float plafond, int bins,
                       float* __restrict c) noexcept
{
    for (int k = 0; k < bins; ++k)
    {
        const float d2 = lt[k] - lt3[k] - seuil;
        const float persistante = (1.0f - 0.8f * masqueLent[k]) * borner (d2 * pente, 0.0f, plafond);
        const float c2 = poids[k] > 0.0f ? persistante : 0.0f;
        const float actuelle = c[k];
        c[k] = actuelle > c2 ? actuelle : c2;
    }
}

void coupePersistante (const Passes::CoupePersistante& e, int bins, float* c) noexcept
{
    coupePersistante (e.poids, e.saillie, e.saillieTiers, e.masqueBasLent, e.seuil, e.pente, e.plafond, bins, c);
}

void gainBrut (const float* __restrict tendance, const float* __restrict detail, const float* __restrict hausseMax,
               const float* __restrict masque, const float* __restrict wE, const float* __restrict wR,
               const float* __restrict c, const float* __restrict pente, const float* __restrict z,
               const Passes::GainBrut& e, int bins, float* __restrict brut) noexcept
{
    const float baisseMax = e.baisseMax, equilibre = e.equilibre, brillance = e.brillance;
    const float profondeur = e.profondeur, limiteBasse = e.limiteBasse, limiteHaute = e.limiteHaute;
    for (int k = 0; k < bins; ++k)
    {
        // Lowered where the slow spectrum stands above its 3-octave trend, raised where below;
        // lowered less on the harmonics of a pitch.
        const float d = borner (tendance[k] - detail[k], -baisseMax, hausseMax[k]);
        const float surHarmonique = 1.0f - masque[k];
        const float epargne = d * (d < 0.0f ? surHarmonique : 1.0f);
        const float b = epargne * equilibre * wE[k] - wR[k] * c[k] + pente[k] * brillance;
        brut[k] = borner (b * profondeur, limiteBasse, limiteHaute) * z[k];
    }
}

void gainBrut (const Passes::GainBrut& e, int bins, float* brut) noexcept
{
    gainBrut (e.tendance, e.detail, e.hausseMax, e.masqueLent, e.poidsEquilibre, e.poidsResonance, e.coupe,
              e.inclinaison, e.zone, e, bins, brut);
}

Passes::Bilan bilanZone (const float* __restrict z, const float* __restrict p, const float* __restrict g,
                         int bins) noexcept
{
    // By stretches: the powers in float, a pass that vectorises, then their sums in double with
    // four partial sums each, so the additions do not wait on one another.
    constexpr int tranche = 256;
    float avantTranche[tranche], apresTranche[tranche];
    double avant[4] = {}, apres[4] = {};
    for (int debut = 0; debut < bins; debut += tranche)
    {
        const int n = bins - debut < tranche ? bins - debut : tranche;
        for (int k = 0; k < n; ++k)
        {
            avantTranche[k] = z[debut + k] * p[debut + k];
            apresTranche[k] = avantTranche[k] * approximations::rapportPuissance (g[debut + k]);
        }
        // The partial sums follow the bin's index modulo 4, wherever the stretch starts.
        int k = 0;
        for (; k + 4 <= n; k += 4)
            for (int j = 0; j < 4; ++j)
            {
                avant[j] += (double) avantTranche[k + j];
                apres[j] += (double) apresTranche[k + j];
            }
        for (; k < n; ++k)
        {
            avant[0] += (double) avantTranche[k];
            apres[0] += (double) apresTranche[k];
        }
    }
    return { avant[0] + avant[1] + avant[2] + avant[3], apres[0] + apres[1] + apres[2] + apres[3] };
}

void facteurs (const float* __restrict z, float m, const float* __restrict g, int bins, float* __restrict f) noexcept
{
    for (int k = 0; k < bins; ++k)
        f[k] = approximations::amplitude (z[k] * m + g[k]);
}
} // namespace

const Passes QUELMOR_JEU {
    QUELMOR_NOM_JEU,
    fenetrer, ajouterFenetre,
    puissances, appliquer,
    cumuler, moyennes, niveauxMoyens, moyennesEtNiveaux,
    niveaux, suivre, maintenir,
    suivreTrame, coupeInstantanee, coupePersistante, gainBrut, bilanZone, facteurs,
};
} // namespace quelmor

#include "moteur/Approximations.h"
#include "moteur/Correcteur.h"
#include "moteur/Trame.h"
#include "tests/Allocations.h"
#include "tests/moteur/Neutres.h"

#include <gtest/gtest.h>

#if QUELMOR_FFTW
 #include <fftw3.h>
#endif

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

using quelmor::Consignes;
using quelmor::Correcteur;

namespace
{
using Signal = std::vector<std::vector<float>>; // [canal][echantillon]

Signal bruit (int canaux, int longueur, unsigned graine = 1)
{
    std::mt19937 gen (graine);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    Signal s ((size_t) canaux, std::vector<float> ((size_t) longueur));
    for (auto& canal : s)
        for (auto& x : canal)
            x = d (gen);
    return s;
}

/** Runs the signal through the engine in blocks of the given lengths, cycling through them. */
Signal traiterParBlocs (Correcteur& correcteur, Signal s, const std::vector<int>& longueurs,
                        const Consignes& consignes = {})
{
    const int total = (int) s[0].size();
    std::vector<float*> pointeurs (s.size());
    size_t i = 0;
    for (int debut = 0; debut < total; ++i)
    {
        const int n = std::min (longueurs[i % longueurs.size()], total - debut);
        for (size_t c = 0; c < s.size(); ++c)
            pointeurs[c] = s[c].data() + debut;
        correcteur.traiter (pointeurs.data(), (int) s.size(), n, consignes);
        debut += n;
    }
    return s;
}

Signal traiter (Correcteur& correcteur, Signal s, const Consignes& consignes = {})
{
    // Read the length before moving: the order in which arguments are evaluated is unspecified.
    const int longueur = (int) s[0].size();
    return traiterParBlocs (correcteur, std::move (s), { longueur }, consignes);
}
} // namespace

TEST (Correcteur, TaillesSelonLaFrequence)
{
    struct Cas { double frequence; double retenue; int taille; };
    const Cas cas[] = { { 44100, 44100, 2048 },  { 48000, 48000, 2048 },   { 56000, 56000, 2048 },
                        { 56001, 56001, 4096 },  { 88200, 88200, 4096 },   { 96000, 96000, 4096 },
                        { 112000, 112000, 4096 }, { 176400, 176400, 8192 }, { 192000, 192000, 8192 },
                        { 0, 48000, 2048 },      { -44100, 48000, 2048 } };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.frequence);
        Correcteur correcteur;
        correcteur.preparer (c.frequence, 2);
        EXPECT_EQ (correcteur.frequenceEchRetenue(), c.retenue);
        EXPECT_EQ (correcteur.latence(), c.taille);
        EXPECT_EQ (correcteur.saut(), c.taille / 4);
        EXPECT_EQ (correcteur.bins(), c.taille / 2 + 1);
        EXPECT_NEAR (correcteur.coefficient2s(), std::exp (-(c.taille / 4) / (2.0 * c.retenue)), 1e-7);
        EXPECT_NEAR (correcteur.coefficient3s(), std::exp (-(c.taille / 4) / (3.0 * c.retenue)), 1e-7);
    }
}

TEST (Correcteur, CanauxBornesAUnOuDeux)
{
    const std::pair<int, int> cas[] = { { -1, 1 }, { 0, 1 }, { 1, 1 }, { 2, 2 }, { 3, 2 }, { 8, 2 } };
    for (auto [demandes, retenus] : cas)
    {
        Correcteur correcteur;
        correcteur.preparer (48000, demandes);
        EXPECT_EQ (correcteur.canaux(), retenus) << demandes;
    }
}

TEST (Correcteur, UneImpulsionSortExactementNEchantillonsPlusTard)
{
    for (double frequence : { 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (frequence);
        Correcteur correcteur;
        correcteur.preparer (frequence, 2);
        const int n = correcteur.latence();

        Signal s (2, std::vector<float> ((size_t) (3 * n), 0.0f));
        s[0][0] = 1.0f;
        s[1][700] = -0.5f;
        const auto sortie = traiterParBlocs (correcteur, s, { 512 }, neutres());

        for (int t = 0; t < 3 * n; ++t)
        {
            ASSERT_NEAR (sortie[0][(size_t) t], t == n ? 1.0f : 0.0f, 1e-5f) << t;
            ASSERT_NEAR (sortie[1][(size_t) t], t == n + 700 ? -0.5f : 0.0f, 1e-5f) << t;
        }
    }
}

TEST (Correcteur, LeDecoupageEnBlocsNeChangePasLeFlux)
{
    const auto entree = bruit (2, 20000);

    Correcteur reference;
    reference.preparer (48000, 2);
    const auto attendu = traiter (reference, entree);

    std::mt19937 gen (7);
    std::uniform_int_distribution<int> hasard (0, 1500);
    std::vector<int> aleatoires (64);
    for (auto& l : aleatoires)
        l = hasard (gen); // zero-length blocks included

    const std::vector<std::vector<int>> decoupages = { { 1 }, { 511 }, { 512 }, { 513 }, aleatoires };

    for (const auto& decoupage : decoupages)
    {
        SCOPED_TRACE (decoupage.size() == 1 ? decoupage[0] : -1);
        Correcteur correcteur;
        correcteur.preparer (48000, 2);
        EXPECT_EQ (traiterParBlocs (correcteur, entree, decoupage), attendu);
    }
}

TEST (Correcteur, HorsLigneMemeSonSansApercu)
{
    // The offline engine only stops publishing: same sound, in both modes and frame sizes.
    struct Cas { double frequenceEch; int canaux; bool instrument; };
    const Cas cas[] = { { 48000.0, 2, false }, { 44100.0, 1, true }, { 96000.0, 2, true } };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.frequenceEch);
        Consignes consignes;
        consignes.mode = c.instrument;
        const auto entree = bruit (c.canaux, 30000, 9);

        Correcteur tempsReel;
        tempsReel.preparer (c.frequenceEch, c.canaux);
        Correcteur horsLigne (Correcteur::Usage::horsLigne);
        horsLigne.preparer (c.frequenceEch, c.canaux);

        EXPECT_EQ (traiterParBlocs (horsLigne, entree, { 512 }, consignes),
                   traiterParBlocs (tempsReel, entree, { 512 }, consignes));

        quelmor::Apercu apercu;
        tempsReel.lireApercu (apercu);
        EXPECT_FALSE (apercu.spectre.empty()); // the same frames do fill a real-time snapshot
        horsLigne.lireApercu (apercu);
        EXPECT_TRUE (apercu.spectre.empty());
        EXPECT_TRUE (apercu.gains.empty());
    }
}

TEST (Correcteur, UneNouvellePreparationRepartDeZero)
{
    // Re-prepared in the middle of playback, the engine behaves exactly like a new one.
    Correcteur neuf;
    neuf.preparer (48000, 2);
    const auto attendu = traiter (neuf, bruit (2, 30000, 4));

    Correcteur correcteur;
    correcteur.preparer (96000, 2);
    traiter (correcteur, bruit (2, 50000, 3));
    correcteur.preparer (48000, 2);
    EXPECT_EQ (traiter (correcteur, bruit (2, 30000, 4)), attendu);
}

TEST (Correcteur, PrepareEnMonoNeToucheQueLePremierCanal)
{
    Correcteur correcteur;
    correcteur.preparer (48000, 1);

    const auto entree = bruit (2, 6000, 5);
    const auto sortie = traiterParBlocs (correcteur, entree, { 480 }, neutres());

    EXPECT_EQ (sortie[1], entree[1]);
    for (int t = 2048; t < 6000; ++t)
        ASSERT_NEAR (sortie[0][(size_t) t], entree[0][(size_t) (t - 2048)], 1e-5f) << t;
}

TEST (Correcteur, RetraitAGainUnitaireDonneLeSilence)
{
    Correcteur correcteur;
    correcteur.preparer (44100, 2);

    auto consignes = neutres();
    consignes.retrait = true;
    const auto sortie = traiterParBlocs (correcteur, bruit (2, 12000, 6), { 256 }, consignes);

    for (const auto& canal : sortie)
        for (float x : canal)
            ASSERT_NEAR (x, 0.0f, 1e-5f);
}

TEST (Correcteur, AvantToutePreparationLeBlocDevientSilencieux)
{
    Correcteur correcteur;
    EXPECT_EQ (correcteur.latence(), 2048);

    const auto sortie = traiter (correcteur, bruit (2, 1000, 8));
    for (const auto& canal : sortie)
        for (float x : canal)
            ASSERT_EQ (x, 0.0f);

    float* aucun = nullptr;
    correcteur.traiter (&aucun, 1, 16, {}); // a null channel pointer is skipped, not written
}

TEST (Transformee, DispositionEtEchelle)
{
    for (int ordre : { 11, 12, 13 })
    {
        SCOPED_TRACE (ordre);
        quelmor::Transformee fft (ordre);
        const int n = fft.taille();
        ASSERT_EQ (n, 1 << ordre);

        // 1 + cos at bin 5 + sin at bin 9: the forward transform is unscaled.
        std::vector<float> x ((size_t) (2 * n), 0.0f);
        for (int i = 0; i < n; ++i)
            x[(size_t) i] = 1.0f + std::cos (6.283185307f * 5.0f * (float) i / (float) n)
                            + std::sin (6.283185307f * 9.0f * (float) i / (float) n);
        const auto original = x;

        fft.avant (x.data());
        const float tolerance = 1e-3f * (float) n;
        for (int k = 0; k <= n / 2; ++k)
        {
            const float re = k == 0 ? (float) n : (k == 5 ? n / 2.0f : 0.0f);
            const float im = k == 9 ? -n / 2.0f : 0.0f;
            ASSERT_NEAR (x[(size_t) (2 * k)], re, tolerance) << k;
            ASSERT_NEAR (x[(size_t) (2 * k + 1)], im, tolerance) << k;
        }

        fft.inverse (x.data());
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR (x[(size_t) i], original[(size_t) i], 1e-5f) << i;
    }
}

namespace
{
/** True when the transform still finds a cosine at bin 5 and gives the input back. */
bool transformeJuste (const quelmor::Transformee& fft)
{
    const int n = fft.taille();
    std::vector<float> x ((size_t) (2 * n), 0.0f);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = std::cos (6.283185307f * 5.0f * (float) i / (float) n);
    const auto original = x;

    fft.avant (x.data());
    if (std::abs (x[10] - (float) n / 2.0f) > 1e-3f * (float) n || std::abs (x[4]) > 1e-3f * (float) n)
        return false;

    fft.inverse (x.data());
    for (int i = 0; i < n; ++i)
        if (std::abs (x[(size_t) i] - original[(size_t) i]) > 1e-5f)
            return false;
    return true;
}
} // namespace

// The planner's state goes with the last transform: one that ends must leave the others working,
// and a new one after all have gone must plan afresh.
TEST (Transformee, LeMemeResultatQuelQueSoitLAlignement)
{
    // A buffer may be transformed where it lies or through the transform's own work area,
    // depending on its address: both must give the same bits, or the sound would depend on it.
    for (int ordre : { 11, 12, 13 })
    {
        SCOPED_TRACE (ordre);
        const quelmor::Transformee fft (ordre);
        const int n = fft.taille();
        const auto signal = bruit (1, n, (unsigned) ordre)[0];

        std::vector<std::vector<float>> resultats;
        std::vector<float> stockage ((size_t) (2 * n + 8));
        for (int decalage = 0; decalage < 4; ++decalage)
        {
            float* x = stockage.data() + decalage;
            std::fill (x, x + 2 * n, 0.0f);
            std::copy (signal.begin(), signal.end(), x);
            fft.avant (x);
            std::vector<float> resultat (x, x + n + 2);
            fft.inverse (x);
            resultat.insert (resultat.end(), x, x + n);
            resultats.push_back (std::move (resultat));
        }
        for (size_t d = 1; d < resultats.size(); ++d)
            EXPECT_EQ (resultats[d], resultats[0]) << "decalage " << d;
    }
}

TEST (Transformee, LesAutresSurviventALaFinDUne)
{
    auto premiere = std::make_unique<quelmor::Transformee> (11);
    {
        quelmor::Transformee autre (12);
        EXPECT_TRUE (transformeJuste (autre));
    }
    EXPECT_TRUE (transformeJuste (*premiere));

    premiere.reset();
    for (int ordre : { 11, 13 })
    {
        SCOPED_TRACE (ordre);
        quelmor::Transformee nouvelle (ordre);
        EXPECT_TRUE (transformeJuste (nouvelle));
    }
}

// The transforms run on the audio thread, every hop: they must not allocate. FFTW's buffered
// plans allocate a work area at every execution (the in-place inverse chose one at these sizes).
TEST (Transformee, AucuneAllocationAuCalcul)
{
    for (int ordre : { 11, 12, 13 })
    {
        SCOPED_TRACE (ordre);
        const quelmor::Transformee fft (ordre);
        const int n = fft.taille();
        // Where it lies and through the work area: both paths.
        std::vector<float> stockage ((size_t) (2 * n + 8));
        for (int decalage = 0; decalage < 2; ++decalage)
        {
            float* x = stockage.data() + decalage;
            std::fill (x, x + 2 * n, 0.0f);
            x[1] = 1.0f;
            compteur::allocations = 0;
            compteur::surveiller = true;
            fft.avant (x);
            const int apresAvant = compteur::allocations;
            fft.inverse (x);
            compteur::surveiller = false;
            EXPECT_EQ (apresAvant, 0) << "avant, décalage " << decalage;
            EXPECT_EQ (compteur::allocations, apresAvant) << "inverse, décalage " << decalage;
        }
    }
}

#if QUELMOR_FFTW
namespace
{
/** Whether the plug-in's FFTW planner holds anything: what it has learnt shows in its wisdom. */
bool planificateurOccupe()
{
    char* sagesse = fftwf_export_wisdom_to_string();
    const bool occupe = std::string (sagesse).find ("\n  (") != std::string::npos;
    std::free (sagesse);
    return occupe;
}
} // namespace

// Released with the last transform, so that a host unloading the plug-in keeps nothing of it;
// never before, since that would invalidate the plans still in use.
TEST (Transformee, PlanificateurRenduAvecLaDerniere)
{
    {
        quelmor::Transformee premiere (11);
        {
            quelmor::Transformee autre (12);
        }
        EXPECT_TRUE (planificateurOccupe());
    }
    EXPECT_FALSE (planificateurOccupe());
}
#endif

// Every shape is sin²(π·i / P) or its square root, with P = N for the periodic ones and N − 1 for
// the symmetric one, in either precision.
TEST (Fenetre, FormesDansLesDeuxPrecisions)
{
    using quelmor::FormeFenetre;
    struct Cas { FormeFenetre forme; int n; int periode; bool racine; };
    const Cas cas[] = { { FormeFenetre::racineHannPeriodique, 2048, 2048, true },
                        { FormeFenetre::hannPeriodique, 4096, 4096, false },
                        { FormeFenetre::hannSymetrique, 1024, 1023, false } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE ((int) c.forme);
        const auto enFloat = quelmor::calculerFenetre<float> (c.forme, c.n);
        const auto enDouble = quelmor::calculerFenetre<double> (c.forme, c.n);
        ASSERT_EQ ((int) enFloat.size(), c.n);
        ASSERT_EQ ((int) enDouble.size(), c.n);

        // Compared as powers: near the ends a square root magnifies float's rounding.
        const auto hann = [&c] (double w) { return c.racine ? w * w : w; };
        for (int i = 0; i < c.n; ++i)
        {
            const double s = std::sin (3.141592653589793 * i / c.periode);
            ASSERT_NEAR (hann (enDouble[(size_t) i]), s * s, 1e-12) << i;
            ASSERT_NEAR (hann (enFloat[(size_t) i]), s * s, 1e-6) << i;
        }
    }
}

TEST (Lisseur, BornesEtMoyennes)
{
    const double largeurs[] = { 1.0 / 24.0, 1.0 / 3.0, 1.5, 1.0 / 12.0, 1.0 / 6.0 };

    for (const auto* passes : { &quelmor::Passes::portables(), &quelmor::Passes::choisies() })
        for (double frequence : { 44100.0, 48000.0 })
            for (double h : largeurs)
            {
                SCOPED_TRACE (testing::Message() << passes->nom << ", " << h);
                quelmor::Lisseur lisseur;
                lisseur.construire (1025, frequence / 2048.0, h);

                // Bin 0 is taken at 1 Hz: it averages bins 0 and 1.
                EXPECT_EQ (lisseur.bas (0), 0);
                EXPECT_EQ (lisseur.haut (0), 1);
                EXPECT_EQ (lisseur.haut (1024), 1024);

                // A ramp averaged over [lo, hi] gives the middle of the range.
                std::vector<float> rampe (1025), lisse (1025);
                std::vector<double> sommes (1026);
                for (int i = 0; i < 1025; ++i)
                    rampe[(size_t) i] = (float) i;
                passes->cumuler (rampe.data(), 1025, sommes.data());
                passes->moyennes (lisseur, sommes.data(), lisse.data());
                for (int i = 0; i < 1025; ++i)
                    ASSERT_NEAR (lisse[(size_t) i], 0.5f * (float) (lisseur.bas (i) + lisseur.haut (i)), 1e-3f) << i;
            }

    // At 48 kHz bin 100 sits at 2343.75 Hz: the 1/24-octave half-width reaches bins 97 … 103.
    quelmor::Lisseur fin;
    fin.construire (1025, 48000.0 / 2048.0, 1.0 / 24.0);
    EXPECT_EQ (fin.bas (100), 97);
    EXPECT_EQ (fin.haut (100), 103);
}

TEST (Passes, SommesCumuleesDeToutesLongueurs)
{
    // Every length around the eight values the passes take at once, and the engine's bin counts.
    std::mt19937 gen (7);
    std::uniform_real_distribution<float> valeur (0.0f, 1000.0f);
    for (const auto* passes : { &quelmor::Passes::portables(), &quelmor::Passes::choisies() })
        for (int bins : { 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 1025, 2049, 4097 })
        {
            SCOPED_TRACE (testing::Message() << passes->nom << ", " << bins);
            std::vector<float> x ((size_t) bins);
            for (auto& v : x)
                v = valeur (gen);
            std::vector<double> sommes ((size_t) bins + 2, -1.0);
            passes->cumuler (x.data(), bins, sommes.data());

            double attendue = 0.0;
            EXPECT_EQ (sommes[0], 0.0);
            for (int i = 0; i < bins; ++i)
            {
                attendue += (double) x[(size_t) i];
                ASSERT_NEAR (sommes[(size_t) i + 1], attendue, 1e-12 * attendue) << i;
            }
            EXPECT_EQ (sommes[(size_t) bins + 1], -1.0) << "écrit au-delà des sommes";
        }
}

TEST (Approximations, BienEnDecaDuCentiemeDeDecibel)
{
    // Levels and factors feed gains that must stay within 0.01 dB of the exact formulas, after
    // slopes of up to 4.5 dB per dB and a depth of up to 3: the approximations keep 1e-3 dB.
    using namespace quelmor::approximations;
    double pireNiveau = 0.0, pireFacteur = 0.0;
    for (double e = -40.0; e <= 25.0; e += 0.0137)
    {
        const auto p = (float) std::pow (10.0, e);
        pireNiveau = std::max (pireNiveau, std::abs (niveauDb (p) - 10.0 * std::log10 ((double) p + 1e-20)));
    }
    for (double db = -30.0; db <= 30.0; db += 0.0071)
    {
        pireFacteur = std::max (pireFacteur, std::abs (20.0 * std::log10 (amplitude ((float) db) / std::pow (10.0, db / 20.0))));
        pireFacteur = std::max (pireFacteur, std::abs (10.0 * std::log10 (rapportPuissance ((float) db) / std::pow (10.0, db / 10.0))));
    }
    EXPECT_LT (pireNiveau, 1e-3);
    EXPECT_LT (pireFacteur, 1e-3);
    EXPECT_FLOAT_EQ (niveauDb (0.0f), -200.0f);
    EXPECT_EQ (amplitude (0.0f), 1.0f); // unity gains stay exact
}

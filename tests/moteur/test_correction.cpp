// What detection and the gain computation do with synthetic signals, observed frame by frame.

#include "moteur/Correcteur.h"
#include "tests/moteur/Neutres.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <thread>
#include <vector>

using quelmor::Consignes;
using quelmor::Correcteur;

namespace
{
constexpr double frequenceEch = 48000.0;
constexpr int taille = 2048, saut = 512, bins = 1025;
constexpr double largeurBin = frequenceEch / taille;

int binDe (double hz) { return (int) std::lround (hz / largeurBin); }

/** A mono source of samples, drawn one after the other. */
using Source = std::function<float (long)>;

Source sinus (double hz, float amplitude)
{
    return [=] (long t) { return amplitude * (float) std::sin (2.0 * M_PI * hz * (double) t / frequenceEch); };
}

/** White noise that depends on the sample's index only, so that two engines hear the same. */
Source bruitBlanc (float amplitude, unsigned graine = 1)
{
    return [=] (long t) {
        auto h = (std::uint64_t) t * 0x9E3779B97F4A7C15ull + graine * 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
        h *= 0x94D049BB133111EBull;
        h ^= h >> 29;
        // The top 24 bits fit a float exactly. Divided by 2^23 they span 0 to just under 2, so the
        // noise lies in [-amplitude, amplitude).
        return amplitude * ((float) (h >> 40) / (float) (1ull << 23) - 1.0f);
    };
}

Source somme (std::vector<Source> sources)
{
    return [=] (long t) {
        float x = 0.0f;
        for (const auto& s : sources)
            x += s (t);
        return x;
    };
}

/** Drives an engine hop by hop, so that each call ends exactly on a frame. */
struct Banc
{
    explicit Banc (int canaux = 1) : tampons ((size_t) canaux, std::vector<float> (saut))
    {
        correcteur.preparer (frequenceEch, canaux);
    }

    /** Runs `trames` frames of the source; returns the output of the last hop (channel 0). */
    const std::vector<float>& trames (int nombre, const Source& source, const Consignes& c,
                                      const std::function<void()>& apresChaque = {})
    {
        // Processing is in place: traiter receives the buffers just filled with input and leaves
        // its output in them.
        std::vector<float*> pointeurs;
        for (auto& t : tampons)
            pointeurs.push_back (t.data());
        for (int i = 0; i < nombre; ++i)
        {
            // temps is not reset between calls, so a later call continues the signal where the
            // previous one stopped.
            for (int j = 0; j < saut; ++j, ++temps)
                for (auto& t : tampons)
                    t[(size_t) j] = source (temps);
            correcteur.traiter (pointeurs.data(), (int) pointeurs.size(), saut, c);
            // The callback runs while the buffers still hold this hop's output. The default empty
            // std::function converts to false and is skipped.
            if (apresChaque)
                apresChaque();
        }
        return tampons[0];
    }

    const quelmor::Detection& detection() const { return correcteur.detection(); }
    const quelmor::Coupe& coupe() const { return correcteur.coupe(); }
    float gain (double hz) const { return coupe().gains()[binDe (hz)]; }

    Correcteur correcteur;
    std::vector<std::vector<float>> tampons;
    long temps = 0;
};

Source silence() { return [] (long) { return 0.0f; }; }
} // namespace

TEST (Detection, SansResonancesAucuneCoupe)
{
    for (bool instrument : { false, true })
    {
        Banc banc;
        auto c = neutres();
        c.mode = instrument;
        banc.trames (200, somme ({ bruitBlanc (0.05f), sinus (2500, 0.5f), sinus (730, 0.3f) }), c);
        const float* coupe = banc.detection().coupe();
        EXPECT_EQ (*std::max_element (coupe, coupe + bins), 0.0f) << instrument;
    }
}

TEST (Detection, PasDeCoupeSousLaZoneDuMode)
{
    // Narrow peaks everywhere, low ones included; the cut starts where the weighting does.
    struct Cas { bool instrument; double limite; };
    // With bins 23.4375 Hz apart, the 120 Hz limit covers bins 0 to 5 (117.2 Hz) and the 100 Hz
    // limit covers bins 0 to 4 (93.75 Hz).
    for (const auto& cas : { Cas { false, 120.0 }, Cas { true, 100.0 } })
    {
        Banc banc;
        Consignes c;
        c.resonances = 100.0f;
        c.mode = cas.instrument;
        std::vector<Source> sources { bruitBlanc (0.01f) };
        for (double hz : { 47.0, 71.0, 95.0, 113.0, 150.0, 420.0, 1330.0, 3100.0 })
            sources.push_back (sinus (hz, 0.2f));
        banc.trames (300, somme (sources), c);

        const float* coupe = banc.detection().coupe();
        for (int k = 0; k < bins; ++k)
        {
            if (k * largeurBin < cas.limite)
            {
                ASSERT_EQ (coupe[k], 0.0f) << k * largeurBin << " Hz";
            }
        }
        // An engine that cut nothing at all would pass the loop above, hence this counter-check.
        EXPECT_GT (coupe[binDe (1330.0)], 1.0f) << "la coupe doit exister au-dessus";
    }
}

TEST (Detection, TrameMuetteInactiveA200dBSousZero)
{
    Banc banc;
    banc.trames (3, silence(), Consignes {});
    const float* niveaux = banc.detection().niveauFin();
    for (int k = 0; k < bins; ++k)
        ASSERT_FLOAT_EQ (niveaux[k], -200.0f);
    EXPECT_FALSE (banc.detection().active());
    EXPECT_FALSE (banc.detection().aEteActive());
    const float* coupe = banc.detection().coupe();
    EXPECT_EQ (*std::max_element (coupe, coupe + bins), 0.0f);
}

// The tone is at 937.5 Hz, exactly 10 cycles per 512-sample hop, so its phase is the same at the
// start of each frame.
TEST (Detection, ApresUneChuteDe30dBInactivePendant250Trames)
{
    // A bin-centred sine keeps the same peak level in every frame.
    const double hz = 40 * largeurBin;
    Banc banc;
    banc.trames (100, sinus (hz, 0.5f), Consignes {});
    ASSERT_TRUE (banc.detection().active());

    int inactives = 0;
    banc.trames (400, sinus (hz, 0.5f * std::pow (10.0f, -30.0f / 20.0f)), Consignes {},
                 [&] { inactives += banc.detection().active() ? 0 : 1; });
    // (30 − 25) / 0.02 = 250 frames from the drop; the first three still hold some of the loud
    // hops and stay active.
    EXPECT_NEAR (inactives, 247, 1);
    // Activity must have returned by the last of the 400 frames; an engine that stayed inactive
    // would have counted 397.
    EXPECT_TRUE (banc.detection().active());
}

TEST (Detection, SaillieDurableCoupeeEnInstrumentSeulement)
{
    // A steady weak tone 55 dB under the loudest bin: out of reach of the frame-by-frame test.
    const double faible = 3000.0;
    for (bool instrument : { false, true })
    {
        Banc banc;
        Consignes c;
        c.resonances = 100.0f;
        c.mode = instrument;
        banc.trames (500, somme ({ sinus (500.0, 0.5f), sinus (faible, 0.5f * std::pow (10.0f, -55.0f / 20.0f)) }), c);

        // 3000 Hz falls exactly on bin 128, so the tone is read at its peak. Outside instrument
        // mode the cut must be exactly 0, not merely small.
        const float coupe = banc.detection().coupe()[binDe (faible)];
        if (instrument)
            EXPECT_GT (coupe, 3.0f);
        else
            EXPECT_EQ (coupe, 0.0f);
    }
}

TEST (Detection, FondamentaleEpargnee)
{
    // A pure 300 Hz tone: the pitch is found there, and the cut it would get is divided by five.
    Banc banc;
    Consignes c;
    c.resonances = 100.0f;
    banc.trames (50, somme ({ sinus (300.0, 0.5f), bruitBlanc (0.001f) }), c);

    const auto& d = banc.detection();
    EXPECT_NEAR (d.fondamentale(), 300.0f, 3.0f);

    const int k = binDe (300.0);
    EXPECT_NEAR (d.masqueHarmoniquesBasses()[k], 1.0f, 0.05f);
    // Rebuilds the cut this bin would get without the mask: the excess of niveauFin over
    // niveauTiers, less 1 dB, times 1.8 and capped at 18 dB. An excess of 11 dB already reaches
    // the cap, since 10 × 1.8 = 18.
    const float saillie = d.niveauFin()[k] - d.niveauTiers()[k] - 1.0f;
    const float sansMasque = std::min (saillie * 1.8f, 18.0f);
    ASSERT_GT (sansMasque, 1.0f);
    // An unmasked cut of 18 dB may leave at most 3.6 + 0.2 = 3.8 dB; the added 0.2 dB is slack for
    // a mask slightly under 1.
    EXPECT_LE (d.coupe()[k], 0.2f * sansMasque + 0.2f);
}

TEST (Coupe, PicEtroitDansLeBruitCoupe)
{
    Banc banc;
    Consignes c;
    c.resonances = 100.0f;
    c.equilibre = 0.0f;
    c.brillance = 0.0f;
    banc.trames (300, somme ({ bruitBlanc (0.1f), sinus (2300.0, 0.3f) }), c);

    EXPECT_LT (banc.gain (2300.0), -3.0f);

    // Away from the peak (beyond a third of an octave) the noise is barely touched.
    std::vector<float> ailleurs;
    for (int k = binDe (300.0); k < binDe (15000.0); ++k)
        if (std::abs (std::log2 (k * largeurBin / 2300.0)) > 1.0 / 3.0)
            ailleurs.push_back (std::abs (banc.coupe().gains()[k]));
    // The median stands for a typical bin. Noise has random peaks of its own that may be cut, and
    // a maximum would fail on them.
    std::nth_element (ailleurs.begin(), ailleurs.begin() + (long) ailleurs.size() / 2, ailleurs.end());
    EXPECT_LT (ailleurs[ailleurs.size() / 2], 0.5f);
}

TEST (Coupe, InclinaisonDeLaBrillance)
{
    struct Cas { float profondeur; double hz; float attendu; };
    // The expected values follow a tilt of 3 dB per decade around 1 kHz, held to ±3 dB, then
    // scaled by the depth and capped at +6 dB. At 300 %, 3162 Hz gives 1.5 × 3 = 4.5 dB, 10 kHz
    // gives 9 dB capped to 6, and 70 Hz gives -9 dB because the ±3 limit comes before the scaling.
    const Cas cas[] = {
        { 100, 100.0, -3.0f }, { 100, 1000.0, 0.0f }, { 100, 3162.0, 1.5f }, { 100, 10000.0, 3.0f },
        { 100, 15000.0, 3.0f }, { 100, 50.0, -3.0f },
        { 300, 70.0, -9.0f }, { 300, 10000.0, 6.0f }, { 300, 3162.0, 4.5f }, { 300, 1000.0, 0.0f },
    };
    for (const auto& e : cas)
    {
        SCOPED_TRACE (testing::Message() << e.profondeur << " % " << e.hz << " Hz");
        Banc banc;
        auto c = neutres();
        c.brillance = 100.0f;
        c.profondeur = e.profondeur;
        banc.trames (2, silence(), c);
        // The tolerance absorbs the rounding to a bin: 1000 Hz is read at 1007.8 Hz, which is
        // worth about 0.03 dB at 300 %.
        EXPECT_NEAR (banc.gain (e.hz), e.attendu, 0.1f);
    }
}

TEST (Coupe, BordsDeLaZone)
{
    // Full weight is expected from pleinDebut to pleinFin and none at or beyond rienSous and
    // rienAuDessus; bins on the slopes between them are not checked. Each slope spans a third of
    // an octave, a factor of about 1.26, so a zone of 200 to 5000 Hz has faded out by 158.7 and
    // 6300 Hz.
    struct Cas { float bas, haut; double pleinDebut, pleinFin, rienSous, rienAuDessus; };
    // An upper edge below the lower one is raised to a third of an octave above it: 2000 × 1.26 =
    // 2520 Hz. In the last case the upper slope would end near 25.2 kHz, past the top bin at 24
    // kHz, so 1e9 disables that check.
    const Cas cas[] = {
        { 200, 5000, 200, 5000, 200 / std::cbrt (2.0), 5000 * std::cbrt (2.0) },
        { 2000, 500, 2000, 2520, 2000 / std::cbrt (2.0), 2520 * std::cbrt (2.0) }, // "haut" below "bas"
        { 5, 20000, 10, 20000, 10 / std::cbrt (2.0), 1e9 },                       // "bas" under 10 Hz
    };
    for (const auto& e : cas)
    {
        SCOPED_TRACE (testing::Message() << e.bas << " … " << e.haut);
        Banc banc;
        Consignes c;
        c.bas = e.bas;
        c.haut = e.haut;
        banc.trames (1, silence(), c);
        const float* z = banc.coupe().zone();
        for (int k = 0; k < bins; ++k)
        {
            const double f = k * largeurBin;
            if (f >= e.pleinDebut && f <= e.pleinFin)
            {
                ASSERT_FLOAT_EQ (z[k], 1.0f) << f;
            }
            if (f <= e.rienSous || f >= e.rienAuDessus)
            {
                ASSERT_NEAR (z[k], 0.0f, 1e-6f) << f;
            }
        }
    }
}

TEST (Coupe, GainsEtRattrapageBornes)
{
    std::mt19937 gen (11);
    std::uniform_real_distribution<float> u (0.0f, 1.0f);
    for (int essai = 0; essai < 12; ++essai)
    {
        Consignes c;
        c.resonances = 100.0f * u (gen);
        c.equilibre = 100.0f * u (gen);
        c.brillance = -100.0f + 200.0f * u (gen);
        c.profondeur = 25.0f + 275.0f * u (gen);
        c.mode = essai % 2 == 1;
        c.bas = 20.0f + 500.0f * u (gen);
        c.haut = 1000.0f + 19000.0f * u (gen);

        Banc banc;
        const auto source = somme ({ bruitBlanc (0.2f * u (gen), (unsigned) essai), sinus (180.0 + 3000.0 * u (gen), 0.4f),
                                     sinus (90.0 + 200.0 * u (gen), 0.6f) });
        banc.trames (300, source, c, [&] {
            // The bounds are checked after each frame because a transient could break them and be
            // gone by the end. A failing ASSERT leaves this callback alone, so the remaining
            // frames still run.
            const float* g = banc.coupe().gains();
            ASSERT_GE (*std::min_element (g, g + bins), -15.0f);
            ASSERT_LE (*std::max_element (g, g + bins), 6.0f);
            ASSERT_LE (std::abs (banc.coupe().rattrapage()), 3.0f);
        });
    }
}

TEST (Coupe, EquilibreMuetAvantLaPremiereTrameActive)
{
    Banc banc;
    auto c = neutres();
    c.equilibre = 100.0f;
    banc.trames (20, silence(), c);
    // The same pointer is read again after the 50 louder frames, so the test relies on gains()
    // keeping its storage and updating it in place.
    const float* g = banc.coupe().gains();
    EXPECT_EQ (*std::min_element (g, g + bins), 0.0f);
    EXPECT_EQ (*std::max_element (g, g + bins), 0.0f);

    banc.trames (50, somme ({ bruitBlanc (0.05f), sinus (800.0, 0.5f), sinus (2700.0, 0.2f) }), c);
    EXPECT_TRUE (banc.detection().aEteActive());
    EXPECT_LT (*std::min_element (g, g + bins), -1.0f);
}

TEST (Coupe, LeVolumeResteDansLesTroisDecibels)
{
    // The reference is a neutral engine, not the raw source: both outputs then carry the same
    // delay, and the two energy sums cover the same stretch of signal.
    Banc entree, sortie;
    const auto source = somme ({ bruitBlanc (0.1f, 5), sinus (440.0, 0.3f), sinus (1760.0, 0.2f), sinus (3520.0, 0.1f) });
    Consignes c;
    c.resonances = 100.0f;
    c.equilibre = 100.0f;
    c.profondeur = 300.0f;
    entree.trames (1000, source, neutres());
    sortie.trames (1000, source, c);

    double pe = 0.0, ps = 0.0;
    entree.trames (200, source, neutres(), [&] { for (float x : entree.tampons[0]) pe += x * x; });
    sortie.trames (200, source, c, [&] { for (float x : sortie.tampons[0]) ps += x * x; });
    EXPECT_LT (std::abs (10.0 * std::log10 (ps / pe)), 3.0);
}

TEST (Coupe, RetraitEstLeRetardMoinsLeCorrige)
{
    Banc corrige, retire;
    Consignes c;
    c.resonances = 80.0f;
    auto r = c;
    r.retrait = true;

    const auto source = somme ({ bruitBlanc (0.1f, 3), sinus (1234.0, 0.4f) });
    std::vector<float> entreeRetardee ((size_t) taille, 0.0f); // the last N input samples
    for (int trame = 0; trame < 100; ++trame)
    {
        // Must be read before trames advances temps: this is the index of the hop's first sample.
        const long debut = corrige.temps;
        const auto y = corrige.trames (1, source, c);
        const auto d = retire.trames (1, source, r);
        for (int j = 0; j < saut; ++j)
        {
            // The output lags the input by 2048 samples, so output sample debut + j is paired with
            // input sample t. Through the first four hops t is negative and the delayed input is
            // 0; the fifth hop starts at t = 0.
            const long t = debut + j - taille;
            const float sec = t < 0 ? 0.0f : source (t);
            ASSERT_NEAR (d[(size_t) j], sec - y[(size_t) j], 1e-5f) << trame << " " << j;
        }
    }
}

TEST (Apercu, TaillesChuteEtCoupeMax)
{
    Banc banc;
    quelmor::Apercu apercu;
    banc.correcteur.lireApercu (apercu);
    EXPECT_TRUE (apercu.spectre.empty()); // nothing published before the first frame

    Consignes c;
    c.resonances = 100.0f;
    banc.trames (100, somme ({ bruitBlanc (0.05f), sinus (2000.0, 0.5f) }), c);
    banc.correcteur.lireApercu (apercu);
    ASSERT_EQ (apercu.spectre.size(), (size_t) bins);
    ASSERT_EQ (apercu.gains.size(), (size_t) bins);
    EXPECT_DOUBLE_EQ (apercu.largeurBin, largeurBin);
    const float* g = banc.coupe().gains();
    // coupeMax is a gain in dB, so a cut is negative, and gains that are all positive give 0.
    EXPECT_FLOAT_EQ (apercu.coupeMax, std::min (0.0f, *std::min_element (g, g + bins)));
    EXPECT_EQ (std::vector<float> (g, g + bins), apercu.gains);

    // Once the frames hold only silence, the held spectrum falls by 0.28 dB per frame.
    quelmor::Apercu avant;
    // Four hops of 512 samples replace the whole 2048-sample window, so the fall measured next
    // starts from a frame that already held nothing but silence.
    banc.trames (4, silence(), c);
    banc.correcteur.lireApercu (avant);
    banc.trames (1, silence(), c);
    banc.correcteur.lireApercu (apercu);
    for (int k = 0; k < bins; ++k)
        ASSERT_NEAR (avant.spectre[(size_t) k] - apercu.spectre[(size_t) k], 0.28f, 1e-3f) << k;

    // A new N: the arrays keep their size until the first frame, then take the new one.
    banc.correcteur.preparer (96000.0, 1);
    banc.correcteur.lireApercu (apercu);
    EXPECT_EQ (apercu.spectre.size(), (size_t) bins);
    // Two calls feed 1024 samples, a quarter of the new 4096-sample frame. The level checked at
    // the end is one 0.28 dB step below -120, which corresponds to a single published frame.
    banc.trames (2, silence(), c);
    banc.correcteur.lireApercu (apercu);
    EXPECT_EQ (apercu.spectre.size(), 2049u);
    EXPECT_DOUBLE_EQ (apercu.largeurBin, 96000.0 / 4096.0);
    EXPECT_NEAR (apercu.spectre[100], -120.0f - 0.28f, 1e-3f);
}

TEST (Apercu, LectureConcurrente)
{
    Banc banc (2);
    std::atomic<bool> fini { false };
    std::atomic<int> lectures { 0 };
    std::thread lecteur ([&] {
        quelmor::Apercu a;
        while (! fini)
        {
            banc.correcteur.lireApercu (a);
            // Empty arrays are normal until the first frame is published. After that, unequal
            // sizes or a non-finite level would reveal a read caught halfway through an update.
            if (! a.spectre.empty())
            {
                EXPECT_EQ (a.spectre.size(), a.gains.size());
                EXPECT_TRUE (std::all_of (a.spectre.begin(), a.spectre.end(), [] (float x) { return std::isfinite (x); }));
            }
            ++lectures;
        }
    });
    banc.trames (400, somme ({ bruitBlanc (0.1f), sinus (700.0, 0.3f) }), Consignes {});
    // The flag ends the reader's loop, then join waits for it before the engine and the atomics it
    // refers to are destroyed. Destroying a std::thread that is still joinable would terminate the
    // program.
    fini = true;
    lecteur.join();
    EXPECT_GT (lectures.load(), 0);
}

TEST (Robustesse, EchantillonsNonFinisSansEffetDurable)
{
    // Non-finite samples count as silence; huge ones are held to a finite bound.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto propre = somme ({ bruitBlanc (0.1f, 8), sinus (500.0, 0.4f) });
    // Both damaged spans fall early in the 76800 samples of a run, leaving about 91 frames after
    // the last bad sample in which a lasting effect would show.
    const auto abime = [&] (long t) {
        if (t >= 20000 && t < 20100)
            return t % 3 == 0 ? nan : (t % 3 == 1 ? inf : -inf);
        if (t >= 30000 && t < 30010)
            return 1.0e30f;
        return propre (t);
    };
    // Zeros replace the non-finite span alone; the huge samples stay in both signals. The exact
    // equality below therefore tests the first rule, and the finiteness checks test the second.
    const auto remplace = [&] (long t) { return t >= 20000 && t < 20100 ? 0.0f : abime (t); };

    for (bool instrument : { false, true })
    {
        Consignes c;
        c.mode = instrument;
        Banc a, b;
        std::vector<float> sortieA, sortieB;
        a.trames (150, abime, c, [&] { sortieA.insert (sortieA.end(), a.tampons[0].begin(), a.tampons[0].end()); });
        b.trames (150, remplace, c, [&] { sortieB.insert (sortieB.end(), b.tampons[0].begin(), b.tampons[0].end()); });

        EXPECT_TRUE (std::all_of (sortieA.begin(), sortieA.end(), [] (float x) { return std::isfinite (x); }));
        EXPECT_EQ (sortieA, sortieB);
        EXPECT_TRUE (std::isfinite (a.coupe().rattrapage()));
    }
}

TEST (Robustesse, ConsignesNonFiniesPrisesASaValeurParDefaut)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Infinities are mixed with NaN because they too must fall back to the default, not act as
    // very large or very small settings.
    Consignes abimees;
    abimees.resonances = nan;
    abimees.equilibre = inf;
    abimees.brillance = -inf;
    abimees.profondeur = nan;
    abimees.bas = nan;
    abimees.haut = inf;

    const auto source = somme ({ bruitBlanc (0.1f, 9), sinus (900.0, 0.4f) });
    Banc a, b;
    std::vector<float> sortieA, sortieB;
    a.trames (100, source, abimees, [&] { sortieA.insert (sortieA.end(), a.tampons[0].begin(), a.tampons[0].end()); });
    b.trames (100, source, Consignes {}, [&] { sortieB.insert (sortieB.end(), b.tampons[0].begin(), b.tampons[0].end()); });
    EXPECT_EQ (sortieA, sortieB);
}

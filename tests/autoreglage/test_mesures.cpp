/*
 * Checks the measuring side of the automatic settings: rate conversion, K-weighted loudness,
 * six-band tone profile and per-passage pitch statistics. The helpers build sines, seeded noise
 * and buffers, and the measuring functions are then run on signals whose answer can be computed by
 * hand. The resampler is also compared with filter taps written out separately here, so that an
 * error in its own tables cannot confirm itself. Tone and passage results rest on the earlier
 * stages, so a failure in the resampling or loudness groups is worth reading first.
 */
#include "autoreglage/mesures/Passage.h"
#include "autoreglage/mesures/Reechantillonneur.h"
#include "autoreglage/mesures/Sonie.h"
#include "autoreglage/mesures/Timbre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace quelmor::autoreglage;
using quelmor::Analyseur;

namespace
{
constexpr double pi = 3.14159265358979323846;

// The phase is computed from i each time instead of being accumulated, so long signals do not
// drift, and sample 0 is exactly zero.
std::vector<float> sinus (double frequence, double frequenceEch, int longueur, double amplitude)
{
    std::vector<float> x ((size_t) longueur);
    for (int i = 0; i < longueur; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * frequence * i / frequenceEch));
    return x;
}

// The fixed seed gives the same samples on each run with a given standard library. Values are
// uniform between -amplitude and +amplitude, so the RMS level is amplitude / √3, not amplitude.
std::vector<float> bruit (int longueur, double amplitude, unsigned graine = 3)
{
    std::mt19937 gen (graine);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> x ((size_t) longueur);
    for (auto& v : x)
        v = (float) amplitude * d (gen);
    return x;
}

// Needs at least one channel, because the length is taken from canaux[0]. The other channels must
// be at least that long, since copyFrom reads the same number of samples from each.
juce::AudioBuffer<float> tampon (const std::vector<std::vector<float>>& canaux)
{
    juce::AudioBuffer<float> b ((int) canaux.size(), (int) canaux[0].size());
    for (int c = 0; c < b.getNumChannels(); ++c)
        b.copyFrom (c, 0, canaux[(size_t) c].data(), b.getNumSamples());
    return b;
}

/** The grid entry nearest f. */
size_t indiceGrille (const std::vector<double>& grille, double f)
{
    // Distance is measured in octaves, which suits a logarithmic grid; f must be positive. A tie
    // keeps the lower index, and an empty grid returns 0, which is then not a valid index.
    size_t meilleur = 0;
    for (size_t i = 0; i < grille.size(); ++i)
        if (std::abs (std::log2 (grille[i] / f)) < std::abs (std::log2 (grille[meilleur] / f)))
            meilleur = i;
    return meilleur;
}

/** Phase taps written out from the prototype's definition, independently of the resampler. */
std::vector<std::vector<double>> phasesDeReference (int l, int d)
{
    // Cutoff in cycles per input sample. Going up it is the input's own Nyquist limit, 0.5; going
    // down it shrinks with the ratio: 0.375 for 3/4, 0.25 for 1/2.
    const double fc = 0.5 * std::min (1.0, (double) l / d);
    const auto h = [&] (int i) {
        // x is the distance in input samples from the centre tap i = 32 · l. Since i runs from 0
        // to 64 · l - 1, x stays in [-32, 32) and the square root below never gets a negative
        // argument.
        const double x = (double) (i - 32 * l) / l;
        // At x = 0 the quotient would be 0/0, so its limit 2 · fc is used instead.
        const double sinc = x == 0.0 ? 2.0 * fc : std::sin (2.0 * pi * fc * x) / (pi * x);
        return sinc * std::cyl_bessel_i (0.0, 7.85726 * std::sqrt (1.0 - (x / 32) * (x / 32)))
               / std::cyl_bessel_i (0.0, 7.85726);
    };
    std::vector<std::vector<double>> phases ((size_t) l, std::vector<double> (64));
    for (int j = 0; j < l; ++j)
    {
        // Each phase is divided by its own sum so that a constant input comes out unchanged
        // whichever phase is used; otherwise the gain would ripple from one output to the next.
        // The index runs backwards in t so that rising t means later input: for phase 0 the centre
        // of the prototype falls on t = 31.
        double somme = 0.0;
        for (int t = 0; t < 64; ++t)
            somme += phases[(size_t) j][(size_t) t] = h (j + l * (63 - t));
        for (auto& v : phases[(size_t) j])
            v /= somme;
    }
    return phases;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Resampling

TEST (Reechantillonneur, BesselI0)
{
    // The tolerance is relative because I0 grows quickly: it is 1 at x = 0 but about 4.4e7 at x =
    // 20. The value 7.85726 is the window parameter used in the reference taps.
    for (double x : { 0.0, 0.5, 1.0, 7.85726, 20.0 })
        EXPECT_NEAR (besselI0 (x), std::cyl_bessel_i (0.0, x), std::cyl_bessel_i (0.0, x) * 1e-13) << x;
}

TEST (Reechantillonneur, CadenceEtTailleDeTrame)
{
    struct Cas { double frequenceEch, cadence; int l, d; bool reechantillonnee; int f; };
    // A converted rate is the input rate times l / d: 44100 · 160 / 147 = 48000, 32000 · 3 / 4 =
    // 24000. Rates such as 48000.3 or 44100.5 must come back untouched, without conversion. Frame
    // size follows the analysis rate: 1024 at 12 kHz, 4096 at 48 kHz and 16384 at 192 kHz all give
    // bins of 11.71875 Hz.
    const Cas cas[] = {
        { 44100, 48000, 160, 147, true, 4096 },   { 88200, 96000, 160, 147, true, 8192 },
        { 32000, 24000, 3, 4, true, 2048 },       { 22050, 24000, 160, 147, true, 2048 },
        { 11025, 12000, 160, 147, true, 1024 },   { 384000, 192000, 1, 2, true, 16384 },
        { 48000, 48000, 1, 1, false, 4096 },      { 48000.3, 48000.3, 1, 1, false, 4096 },
        { 44100.5, 44100.5, 1, 1, false, 4096 },  { 47999, 47999, 1, 1, false, 4096 },
        { 192000, 192000, 1, 1, false, 16384 },   { 96000, 96000, 1, 1, false, 8192 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.frequenceEch);
        const auto cadence = cadenceAnalyse (c.frequenceEch);
        EXPECT_EQ (cadence.frequenceEch, c.cadence);
        EXPECT_EQ (cadence.reechantillonnee, c.reechantillonnee);
        // The ratio matters only when conversion takes place, so l and d are not compared for the
        // other rows.
        if (c.reechantillonnee)
        {
            EXPECT_EQ (cadence.interpolation, c.l);
            EXPECT_EQ (cadence.decimation, c.d);
        }
        EXPECT_EQ (tailleTrameTimbre (cadence.frequenceEch), c.f);
    }
}

TEST (Reechantillonneur, SortiesSelonLaDefinition)
{
    const auto entree = bruit (400, 0.8);
    for (auto [l, d] : { std::pair { 160, 147 }, std::pair { 3, 4 }, std::pair { 1, 2 } })
    {
        SCOPED_TRACE (testing::Message() << l << "/" << d);
        const auto phases = phasesDeReference (l, d);
        const auto sortie = Reechantillonneur (l, d).traiter (entree.data(), (int) entree.size());

        // The input as the filter sees it: silence before the first sample.
        const auto x = [&] (long i) { return i < 0 ? 0.0 : (double) entree[(size_t) i]; };
        // Sixty outputs are enough to cross the start, where the window still reaches into the
        // silence. For 1/2 the last one reads up to input 118 + 32 = 150, well inside the 400
        // samples, so x needs no upper bound check.
        for (size_t n = 0; n < std::min<size_t> (sortie.size(), 60); ++n)
        {
            // Output n lies at input position n · d / l: the whole part picks the input sample,
            // the remainder picks the phase. With 160/147, n = 2 gives 294 = 1 · 160 + 134, so
            // sample 1 and phase 134. The 64 taps then cover inputs present - 31 to present + 32.
            const long present = (long) (n * (size_t) d / (size_t) l);
            const auto& phase = phases[(n * (size_t) d) % (size_t) l];
            double attendu = 0.0;
            for (int t = 0; t < 64; ++t)
                attendu += phase[(size_t) t] * x (present - 31 + t);
            EXPECT_NEAR (sortie[n], attendu, 1e-6) << n;
        }
    }
}

TEST (Reechantillonneur, NombreDeSorties)
{
    struct Cas { int l, d, longueur; };
    const Cas cas[] = { { 160, 147, 0 },  { 160, 147, 32 }, { 160, 147, 33 },  { 160, 147, 34 },
                        { 160, 147, 1000 }, { 3, 4, 33 },   { 3, 4, 1001 },    { 1, 2, 100 } };
    for (const auto& c : cas)
    {
        // Output n exists once input sample floor(n · D / L) + 32 does.
        int attendu = 0;
        // With 160/147 and 33 samples, outputs 0 and 1 both need input 32 and exist, while output
        // 2 needs input 33 and does not: two outputs. With 32 samples there are none. For 1/2 and
        // 100 samples the last output is 33, needing input 98, which makes 34.
        while ((long) attendu * c.d / c.l + 32 <= c.longueur - 1)
            ++attendu;
        const Reechantillonneur r (c.l, c.d);
        const std::vector<float> entree ((size_t) c.longueur, 0.1f);
        EXPECT_EQ (r.nombreSorties (c.longueur), attendu) << c.l << "/" << c.d << ", " << c.longueur;
        EXPECT_EQ ((int) r.traiter (entree.data(), c.longueur).size(), attendu);
    }
}

TEST (Reechantillonneur, SansRetard)
{
    // 160/147: output 160 · m stands exactly for input 147 · m, where phase 0 is a pure pass-through.
    const auto entree = bruit (3000, 0.8);
    const auto sortie = Reechantillonneur (160, 147).traiter (entree.data(), (int) entree.size());
    for (size_t m = 0; 160 * m < sortie.size(); ++m)
        EXPECT_NEAR (sortie[160 * m], entree[147 * m], 1e-6) << m;

    // An impulse at input 441 = 3 · 147 must peak at output 3 · 160 = 480. Any uncompensated
    // filter delay would move the peak.
    std::vector<float> impulsion (2000, 0.0f);
    impulsion[441] = 1.0f;
    const auto reponse = Reechantillonneur (160, 147).traiter (impulsion.data(), (int) impulsion.size());
    EXPECT_EQ (std::max_element (reponse.begin(), reponse.end()) - reponse.begin(), 480);
}

TEST (Reechantillonneur, UnSinusGardeFrequenceEtAmplitude)
{
    struct Cas { int l, d; double depuis, vers, frequence; };
    const Cas cas[] = { { 160, 147, 44100, 48000, 1000.0 }, { 160, 147, 44100, 48000, 9000.0 },
                        { 3, 4, 32000, 24000, 1000.0 },     { 1, 2, 384000, 192000, 5000.0 } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (testing::Message() << c.depuis << " -> " << c.vers << ", " << c.frequence << " Hz");
        const auto entree = sinus (c.frequence, c.depuis, 20000, 0.5);
        const auto sortie = Reechantillonneur (c.l, c.d).traiter (entree.data(), (int) entree.size());
        double ecartMax = 0.0;
        // The first outputs are skipped because their window still overlaps the silence before the
        // signal; for 160/147 this lasts until output 34. Comparing sample by sample with the
        // ideal sine checks phase and delay as well as amplitude.
        for (size_t n = 100; n < sortie.size(); ++n)
            ecartMax = std::max (ecartMax, std::abs (sortie[n] - 0.5 * std::sin (2.0 * pi * c.frequence * (double) n / c.vers)));
        EXPECT_LT (ecartMax, 1e-3);
    }
}

TEST (Reechantillonneur, CoupeAuDessusDeLaNouvelleMoitie)
{
    // Going down, a tone above the new Nyquist frequency must not fold back.
    struct Cas { int l, d; double depuis, frequence; };
    // Without filtering, 15 kHz taken to a 24 kHz rate would reappear at 9 kHz, and 150 kHz taken
    // to 192 kHz would reappear at 42 kHz.
    const Cas cas[] = { { 3, 4, 32000, 15000.0 }, { 1, 2, 384000, 150000.0 } };
    for (const auto& c : cas)
    {
        const auto entree = sinus (c.frequence, c.depuis, 20000, 0.5);
        const auto sortie = Reechantillonneur (c.l, c.d).traiter (entree.data(), (int) entree.size());
        double carres = 0.0;
        for (size_t n = 100; n < sortie.size(); ++n)
            carres += (double) sortie[n] * sortie[n];
        // The input sine has an RMS of about 0.354, so a limit of 0.0005 asks for at least 57 dB
        // of rejection.
        EXPECT_LT (std::sqrt (carres / (double) (sortie.size() - 100)), 0.5 * 1e-3) << c.frequence;
    }
}

// ---------------------------------------------------------------------------------------------
// Loudness

TEST (Sonie, CoefficientsA48kHz)
{
    const auto publiee = ponderationKPubliee();
    // Order: b0, b1, b2, a1, a2 of the shelf, then the same five for the high-pass. The lambda
    // below must flatten in that order, since the comparison is by index.
    const double attendus[10] = { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241,
                                  0.73248077421585, 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
    const auto valeurs = [] (const PonderationK& k) {
        return std::vector<double> { k.plateau.b0,   k.plateau.b1,   k.plateau.b2,   k.plateau.a1,   k.plateau.a2,
                                     k.passeHaut.b0, k.passeHaut.b1, k.passeHaut.b2, k.passeHaut.a1, k.passeHaut.a2 };
    };

    const auto publies = valeurs (publiee);
    const auto calcules = valeurs (ponderationKCalculee (48000.0));
    const auto pres = valeurs (ponderationK (48000.4));
    const auto a44 = valeurs (ponderationK (44100.0));
    const auto calcules44 = valeurs (ponderationKCalculee (44100.0));
    // Near 48 kHz the published table must be returned exactly, even for 48000.4, whereas the
    // computed coefficients only come within 1e-4 of it. At 44.1 kHz no table applies, so the
    // result must equal the computed one bit for bit.
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ (publies[i], attendus[i]) << i;
        EXPECT_EQ (pres[i], attendus[i]) << i;
        EXPECT_NEAR (calcules[i], attendus[i], 1e-4) << i;
        EXPECT_EQ (a44[i], calcules44[i]) << i;
    }
}

TEST (Sonie, SinusA1kHz)
{
    // A 0 dBFS 1 kHz sine in one channel reads about −3.01 LUFS; every channel adds its power.
    struct Cas { double frequenceEch; int canaux; double attendue; };
    // An amplitude of 0.1 is -20 dBFS, so one channel reads -20 - 3.01 = -23.01. A second
    // identical channel doubles the power, adding 3.01 dB and giving -20.0.
    const Cas cas[] = { { 48000, 1, -23.01 }, { 48000, 2, -20.0 }, { 44100, 1, -23.01 }, { 24000, 1, -23.01 } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (testing::Message() << c.frequenceEch << " Hz, " << c.canaux << " canaux");
        const std::vector<std::vector<float>> canaux ((size_t) c.canaux, sinus (1000.0, c.frequenceEch, (int) c.frequenceEch, 0.1));
        const auto sonies = sonieDesBlocs (canaux, c.frequenceEch);
        // One second: blocks of 0.4 s every 0.1 s.
        ASSERT_EQ (sonies.size(), 7u);
        for (auto s : sonies)
            EXPECT_NEAR (s, c.attendue, 0.1);
    }
}

TEST (Sonie, Validite)
{
    struct Cas { const char* nom; std::vector<float> signal; bool valide; };
    // The sine at -75 dBFS reads about -78 LUFS: it is not silence, yet it is too quiet to make
    // the profile valid. The last signal has 19199 samples, one short of the 0.4 s block of 19200.
    const Cas cas[] = { { "sinus a -20 dBFS", sinus (1000.0, 48000, 96000, 0.1), true },
                        { "silence", std::vector<float> (96000, 0.0f), false },
                        { "sinus a -75 dBFS", sinus (1000.0, 48000, 96000, std::pow (10.0, -75.0 / 20.0)), false },
                        { "plus court qu'un bloc", sinus (1000.0, 48000, 19199, 0.1), false } };
    for (const auto& c : cas)
        EXPECT_EQ (mesurerTimbre (tampon ({ c.signal }), 48000).valide, c.valide) << c.nom;
}

// ---------------------------------------------------------------------------------------------
// Tone profile

TEST (Timbre, UnSinusRempliSaBande)
{
    struct Cas { double frequenceEch; int canaux; double frequence; int bande; };
    // Frequencies near a band edge show which rate the bins are read at. After conversion to 48
    // kHz, reading at 44.1 kHz would place the 2100 Hz tone at about 1929 Hz, close to the 1900 Hz
    // row of band 3 instead of in band 4.
    const Cas cas[] = {
        { 48000, 1, 1000.0, 3 }, { 48000, 2, 8000.0, 5 },
        // Resampled by 160/147: bins must be read at 48 kHz, not at the passage's own rate.
        { 44100, 1, 1900.0, 3 }, { 44100, 1, 2100.0, 4 },
        { 32000, 2, 100.0, 1 },  { 88200, 1, 300.0, 2 }, { 96000, 2, 5000.0, 4 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (testing::Message() << c.frequenceEch << " Hz, " << c.frequence << " Hz");
        const auto s = sinus (c.frequence, c.frequenceEch, (int) (2 * c.frequenceEch), 0.3);
        const auto profil = mesurerTimbre (tampon (std::vector<std::vector<float>> ((size_t) c.canaux, s)), c.frequenceEch);
        EXPECT_TRUE (profil.valide);
        EXPECT_TRUE (profil.bandesValides);
        for (int i = 0; i < 6; ++i)
        {
            // Parts are in dB relative to the total, so 0 dB is all of the energy; -0.05 dB still
            // means about 98.9 % of it.
            if (i == c.bande)
                EXPECT_GT (profil.parts[(size_t) i], -0.05) << i;
            else
                EXPECT_LT (profil.parts[(size_t) i], -30.0) << i;
        }
    }
}

TEST (Timbre, EnergieSousLes60Hz)
{
    const auto profil = mesurerTimbre (tampon ({ sinus (25.0, 48000, 96000, 0.5) }), 48000);
    EXPECT_TRUE (profil.bandesValides);
    EXPECT_NEAR (profil.parts[0], 0.0, 0.05);
    // The neighbouring band may catch a little leakage from the 25 Hz tone, hence a limit above
    // the floor. The bands further up must sit exactly on the floor, -40 dB.
    EXPECT_LT (profil.parts[1], -35.0);
    for (size_t i = 2; i < 6; ++i)
        EXPECT_EQ (profil.parts[i], -40.0) << i;
}

TEST (Timbre, MilieuDesDeuxPremiersCanaux)
{
    // Opposite channels: the mid signal is silent, yet each channel is loud.
    const auto s = sinus (1000.0, 48000, 96000, 0.3);
    auto oppose = s;
    for (auto& v : oppose)
        v = -v;
    // Loudness adds the power of each channel, so the passage is valid, but the bands are measured
    // on a mid signal that cancels to zero. The parts then stay at 0.0, which elsewhere means a
    // full band: bandesValides must be checked before they are read.
    const auto profil = mesurerTimbre (tampon ({ s, oppose }), 48000);
    EXPECT_TRUE (profil.valide);
    EXPECT_FALSE (profil.bandesValides);
    for (auto p : profil.parts)
        EXPECT_EQ (p, 0.0);

    // A third channel is not listened to.
    const auto troisCanaux = mesurerTimbre (tampon ({ s, s, sinus (100.0, 48000, 96000, 0.9) }), 48000);
    // The 100 Hz tone is three times as strong as the others, so if the third channel were mixed
    // in, band 1 would rise far above its floor.
    EXPECT_GT (troisCanaux.parts[3], -0.05);
    EXPECT_EQ (troisCanaux.parts[1], -40.0);
}

TEST (Timbre, SilenceOuPassageTropCourt)
{
    // At 48 kHz a frame is 4096 samples, so the second signal is one sample too short to hold one.
    for (const auto& signal : { std::vector<float> (96000, 0.0f), sinus (1000.0, 48000, 4095, 0.3) })
    {
        const auto profil = mesurerTimbre (tampon ({ signal }), 48000);
        EXPECT_FALSE (profil.valide);
        EXPECT_FALSE (profil.bandesValides);
        for (auto p : profil.parts)
            EXPECT_EQ (p, 0.0);
    }
}

// ---------------------------------------------------------------------------------------------
// Passage statistics

TEST (Passage, TramesDUnPassageDeDeuxSecondes)
{
    Analyseur analyseur (48000);
    // Frames of 4096 samples every 1024: (96000 - 4096) / 1024 = 89.75, so 89 steps after the
    // first frame, 90 in all. The last one covers samples 91136 to 95231.
    const auto stats = mesurerPassage (tampon ({ bruit (96000, 0.3) }), 48000, analyseur);
    ASSERT_EQ (stats.trames.size(), 90u);
    for (size_t i = 0; i < stats.trames.size(); ++i)
        EXPECT_EQ (stats.trames[i], (int) i * 1024);
    EXPECT_EQ (stats.spectreMoyen.nombreBins(), 2049);
    EXPECT_DOUBLE_EQ (stats.spectreMoyen.largeurBin(), 11.71875);

    // The grid: 48 steps per octave from 40 Hz up to 0.3 · rate, 16 kHz at most.
    ASSERT_FALSE (stats.grille.empty());
    EXPECT_DOUBLE_EQ (stats.grille.front(), 40.0);
    EXPECT_LE (stats.grille.back(), 14400.0);
    // One more step would pass 0.3 · 48000 = 14400, so the grid stops at the last step that fits:
    // 408 entries, ending near 14274 Hz.
    EXPECT_GT (stats.grille.back() * std::exp2 (1.0 / 48.0), 14400.0);
    EXPECT_EQ (stats.partHarmonique.size(), stats.grille.size());
}

TEST (Passage, SansTrameLesStatistiquesRestentInitiales)
{
    // Either no frame has signal or none fits. The statistics then keep their starting values,
    // including partStable at 1.0 although nothing was measured, so an empty trames must be tested
    // before the rest is trusted.
    for (const auto& signal : { std::vector<float> (96000, 0.0f), sinus (220.0, 48000, 4095, 0.3) })
    {
        Analyseur analyseur (48000);
        const auto stats = mesurerPassage (tampon ({ signal }), 48000, analyseur);
        EXPECT_TRUE (stats.trames.empty());
        EXPECT_EQ (stats.niveauMax, -300.0);
        EXPECT_EQ (stats.partVoisee, 0.0);
        EXPECT_EQ (stats.partStable, 1.0);
        EXPECT_EQ (stats.hauteurMediane, 0.0);
        EXPECT_EQ (stats.spectreMoyen.nombreBins(), 0);
    }
}

TEST (Passage, SinusTenuA220Hz)
{
    Analyseur analyseur (48000);
    const auto stats = mesurerPassage (tampon ({ sinus (220.0, 48000, 96000, 0.3) }), 48000, analyseur);
    ASSERT_EQ (stats.trames.size(), 90u);
    EXPECT_EQ (stats.partVoisee, 1.0);
    EXPECT_GT (stats.partStable, 0.95);
    EXPECT_LT (stats.sautMedian, 1.5);
    EXPECT_GT (stats.clarteMediane, 0.9);
    for (double h : { stats.hauteurMediane, stats.hauteurBasse, stats.hauteurHaute })
        EXPECT_NEAR (h, 220.0, 0.5);

    // The first six harmonics count; neither the seventh nor anything between them.
    for (int k = 1; k <= 6; ++k)
        EXPECT_GT (stats.partHarmonique[indiceGrille (stats.grille, 220.0 * k)], 0.99) << k;
    // 110 is half the pitch, 330 lies between the first two harmonics and 1540 = 7 · 220. Grid
    // steps are 25 cents, so the nearest entry is at most 12.5 cents from the frequency asked for.
    for (double f : { 110.0, 330.0, 1540.0 })
        EXPECT_EQ (stats.partHarmonique[indiceGrille (stats.grille, f)], 0.0) << f;

    EXPECT_NEAR (stats.niveauMax, stats.spectreMoyen.niveau (stats.grille[indiceGrille (stats.grille, 220.0)]), 1.0);
}

TEST (Passage, GlissandoRegulier)
{
    // One octave up in 2 s, exponentially: every step between frames is 1024/48000 · 600 ≈ 12.8 cents.
    const int longueur = 96000;
    std::vector<float> x ((size_t) longueur);
    double phase = 0.0;
    for (int i = 0; i < longueur; ++i)
    {
        x[(size_t) i] = (float) (0.3 * std::sin (phase));
        // The phase has to be accumulated because the frequency changes at each sample;
        // multiplying the current frequency by the elapsed time would give the wrong pitch.
        phase += 2.0 * pi * 220.0 * std::exp2 (i / 96000.0) / 48000.0;
    }
    Analyseur analyseur (48000);
    const auto stats = mesurerPassage (tampon ({ x }), 48000, analyseur);
    ASSERT_EQ (stats.trames.size(), 90u);

    EXPECT_NEAR (stats.sautMedian, 12.8, 1.0);
    // Steps of 12.8 cents count as unstable, whereas those of the held sine, under 1.5 cents at
    // the median, count as stable.
    EXPECT_LT (stats.partStable, 0.1);

    // Sorted pitches, read at frames 45, 9 and 81: the pitch at each frame's centre.
    const auto auCentre = [] (int trame) { return 220.0 * std::exp2 ((1024.0 * trame + 2048.0) / 96000.0); };
    // The pitch only rises, so sorted order is frame order, and 9, 45 and 81 are the 10 %, 50 %
    // and 90 % points of 90 frames. Frame 45 is centred on sample 48128, about 311.4 Hz. The 0.3 %
    // margin is about 5 cents, less than one step, so reading a neighbouring frame would fail.
    EXPECT_NEAR (stats.hauteurMediane, auCentre (45), auCentre (45) * 0.003);
    EXPECT_NEAR (stats.hauteurBasse, auCentre (9), auCentre (9) * 0.003);
    EXPECT_NEAR (stats.hauteurHaute, auCentre (81), auCentre (81) * 0.003);
}

TEST (Passage, CourteSalveDansLeSilence)
{
    // 50 ms of loud noise over a floor more than 30 dB down: only the frames around the burst count.
    auto x = bruit (96000, 0.001, 5);
    const auto salve = bruit (2400, 0.5, 6);
    std::copy (salve.begin(), salve.end(), x.begin() + 48000);

    Analyseur analyseur (48000);
    const auto stats = mesurerPassage (tampon ({ x }), 48000, analyseur);
    EXPECT_GT (stats.trames.size(), 0u);
    // Frames touching samples 48000 to 50399 start at 43 · 1024 to 49 · 1024, seven at most. The
    // floor is about 54 dB below the burst, so no other frame should be kept.
    EXPECT_LT (stats.trames.size(), 8u);
    for (int position : stats.trames)
    {
        EXPECT_GT (position + 4096, 48000);
        EXPECT_LT (position, 48000 + 2400);
    }
}

TEST (Passage, PasDeSautParDessusUnSilence)
{
    // 220 Hz fading out, half a second of silence, then fading in at the same pitch or 30 cents
    // higher: the jump across the silence is not a step between consecutive voiced frames, so both
    // passages keep the same steps. The fades keep the frames at the edges of the gap voiced.
    const auto passage = [] (double ecartCents) {
        const int fondu = 9600;
        auto avant = sinus (220.0, 48000, 48000, 0.3);
        auto apres = sinus (220.0 * std::exp2 (ecartCents / 1200.0), 48000, 48000, 0.3);
        for (int i = 0; i < fondu; ++i)
        {
            // A squared sine rising from 0 to 1 over 0.2 s. The same gain is applied backwards
            // from the end of the first tone and forwards from the start of the second, so both
            // sides of the silence mirror each other.
            const auto gain = (float) std::pow (std::sin (0.5 * pi * i / fondu), 2.0);
            avant[avant.size() - 1 - (size_t) i] *= gain;
            apres[(size_t) i] *= gain;
        }
        avant.resize (72000, 0.0f);
        avant.insert (avant.end(), apres.begin(), apres.end());
        Analyseur analyseur (48000);
        return mesurerPassage (tampon ({ avant }), 48000, analyseur);
    };
    const auto sansEcart = passage (0.0), avecEcart = passage (30.0);
    const auto& t = avecEcart.trames;
    // Makes sure the silence really removed frames: a distance above 1024 between kept frames is
    // the gap. Without one, the equalities below would prove nothing.
    EXPECT_NE (std::adjacent_find (t.begin(), t.end(), [] (int a, int b) { return b - a > 1024; }), t.end());
    EXPECT_EQ (avecEcart.trames, sansEcart.trames);
    EXPECT_EQ (avecEcart.partVoisee, 1.0);
    EXPECT_DOUBLE_EQ (avecEcart.partStable, sansEcart.partStable);
    // The 90 % point falls in the second tone, 30 cents up at about 223.85 Hz. This shows that the
    // pitch change was measured, although it does not count as a step.
    EXPECT_NEAR (avecEcart.hauteurHaute, 220.0 * std::exp2 (30.0 / 1200.0), 0.5);
}

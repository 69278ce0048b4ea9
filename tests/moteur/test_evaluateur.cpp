// The offline evaluation of a setting: its mapping from a search point, its memo, its render of
// the passage and its band check, on short synthetic passages at 48 kHz.

#include "moteur/Evaluateur.h"
#include "tests/moteur/Neutres.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <thread>
#include <vector>

using quelmor::Analyseur;
using quelmor::Consignes;
using quelmor::Evaluateur;
using quelmor::PaireReglage;
using quelmor::Pic;
using quelmor::SpectreCumule;

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double frequenceEch = 48000.0;
constexpr int longueur = 24000;   // half a second
constexpr int repetitions = 2;

/** A sweep from f0 to f1 Hz over the passage plus a little noise: every frame differs, so a
    frame measured a few thousand samples off is plainly another one. */
void ajouterBalayage (juce::AudioBuffer<float>& b, int canal, double f0, double f1, unsigned graine)
{
    std::mt19937 gen (graine);
    std::uniform_real_distribution<float> bruit (-0.02f, 0.02f);
    const double duree = b.getNumSamples() / frequenceEch;
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        const double t = i / frequenceEch;
        // This is the integral of a frequency that rises linearly from f0 to f1, hence the factor
        // 0.5. Without it the sweep would end at 2 f1 - f0: 5700 Hz instead of 3000 for a start at
        // 300.
        const double phase = 2.0 * pi * (f0 * t + 0.5 * (f1 - f0) / duree * t * t);
        b.addSample (canal, i, 0.3f * (float) std::sin (phase) + bruit (gen));
    }
}

juce::AudioBuffer<float> passageBalaye (int canaux)
{
    juce::AudioBuffer<float> b (canaux, longueur);
    // JUCE does not zero a new buffer, and ajouterBalayage adds to what is already there.
    b.clear();
    for (int c = 0; c < canaux; ++c)
        ajouterBalayage (b, c, 300.0 * (c + 1), 3000.0 * (c + 1), 11u + (unsigned) c);
    return b;
}

/** The uncorrected passage measured at the same frames, as the passage analysis does. */
SpectreCumule spectreDirect (Analyseur& a, const juce::AudioBuffer<float>& passage, const std::vector<int>& trames)
{
    // Powers are summed over the frames and not divided by their number, so two such spectra
    // compare only when they come from the same list of frames.
    std::vector<double> somme ((size_t) (a.taille() / 2 + 1), 0.0), trame;
    for (const int o : trames)
    {
        a.spectreTrame (passage, o, trame);
        for (size_t k = 0; k < somme.size(); ++k)
            somme[k] += trame[k];
    }
    return SpectreCumule (somme.data(), (int) somme.size(), a.largeurBin());
}

// Steps of a third of an octave from 100 Hz: k = 10 gives 1007.9 Hz, 20 gives 10159 Hz and 21
// gives 12800 Hz.
double centreTiers (int k) { return 100.0 * std::exp2 (k / 3.0); }

/** A flat spectrum, 20 dB lower over the inner three quarters of one third-octave band: the
    band loses about 6 dB, its neighbours nothing. */
SpectreCumule spectreCreuse (double frequence, double centreCreux)
{
    const int bins = 2049;
    const double largeur = frequence / 4096.0;
    std::vector<double> p ((size_t) bins, 1.0);
    // A centreCreux of 0 asks for a flat spectrum, and testing it first avoids dividing by it. At
    // k = 0 the logarithm is minus infinity, so bin 0 stays outside the hollow. A band reaches 1/6
    // octave either side of its centre and 0.125 is three quarters of that, which leaves about
    // 0.25 + 0.75 × 0.01 = 0.2575 of the power, or -5.9 dB.
    for (int k = 0; k < bins; ++k)
        if (centreCreux > 0.0 && std::abs (std::log2 (k * largeur / centreCreux)) < 0.125)
            p[(size_t) k] = 0.01;
    return SpectreCumule (p.data(), bins, largeur);
}

Consignes fortes()
{
    Consignes c;
    c.resonances = 100.0f;
    c.equilibre = 100.0f;
    c.profondeur = 300.0f;
    return c;
}
} // namespace

TEST (PaireReglage, PointsDeRecherche)
{
    struct Cas { double x; int lo, hi, resonances, profondeur; };
    // From 0 to 1 the point moves resonances from lo to hi at a depth of 100: 0.5 over 40 to 45
    // gives 42.5, rounded to 43. Beyond 1 resonances stay at hi and the depth climbs to 150, in
    // steps of 5: 1.26 gives 113, so 115. Below 0 they stay at lo and the depth falls to 70.
    // Points outside -1 to 2 are held to those ends, infinity included, and NaN counts as 0.
    const Cas cas[] = {
        { 0.0, 40, 50, 40, 100 },  { 1.0, 40, 50, 50, 100 },   { -1.0, 40, 50, 40, 70 },
        { 2.0, 40, 50, 50, 150 },  { 1.26, 40, 50, 50, 115 },  { 0.5, 40, 45, 43, 100 },   // half up
        { -0.25, 40, 50, 40, 90 }, { 1.05, 40, 50, 50, 105 },  { 0.42, 60, 60, 60, 100 },
        { 3.0, 40, 50, 50, 150 },  { -7.5, 40, 50, 40, 70 },
        { std::numeric_limits<double>::infinity(), 40, 50, 50, 150 },
        { std::numeric_limits<double>::quiet_NaN(), 40, 50, 40, 100 } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (testing::Message() << "x " << c.x << " sur " << c.lo << " … " << c.hi);
        const auto p = quelmor::paireDuPoint (c.x, c.lo, c.hi);
        EXPECT_EQ (p.resonances, c.resonances);
        EXPECT_EQ (p.profondeur, c.profondeur);
    }
}

TEST (Evaluateur, UnReglageDejaEvalueNeRepassePas)
{
    const auto passage = passageBalaye (1);
    Analyseur analyseur (frequenceEch);
    const std::vector<int> trames { 0, 8192, 16384 };
    const auto avant = spectreDirect (analyseur, passage, trames);
    Evaluateur e (passage, frequenceEch, repetitions, trames, avant, analyseur, Consignes{}, 40, 50,
                  { { 1000.0, 8.0 } }, { 1000.0 });

    const auto premiere = e.evaluer (0.5);   // (45, 100)
    const auto seconde = e.evaluer (0.52);   // 45.2 rounds to the same pair
    EXPECT_EQ (e.nombreEvaluations(), 1);
    EXPECT_EQ (premiere.reduction, seconde.reduction);
    EXPECT_EQ (premiere.residus, seconde.residus);
    ASSERT_NE (e.memorisee ({ 45, 100 }), nullptr);

    e.evaluer (0.6);
    EXPECT_EQ (e.nombreEvaluations(), 2);

    // Scores of the old peaks must not answer for new ones.
    e.changerPics ({ { 2000.0, 6.0 } });
    // The memo is keyed by the rounded pair, so the change of peaks has to empty it. The count is
    // not reset: rendering the same pair again takes it from 2 to 3.
    EXPECT_EQ (e.memorisee ({ 45, 100 }), nullptr);
    EXPECT_EQ (e.evaluer (0.5).residus.size(), 1u);
    EXPECT_EQ (e.nombreEvaluations(), 3);
}

// Each render has its own engine and, here, its own analyser: two at once, in either order,
// give what one thread gives.
TEST (Evaluateur, DeuxRendusSimultanesIndependants)
{
    const auto passage = passageBalaye (2);
    Analyseur analyseur (frequenceEch), second (frequenceEch);
    const std::vector<int> trames { 0, 8192, 16384 };
    const auto avant = spectreDirect (analyseur, passage, trames);
    Evaluateur e (passage, frequenceEch, repetitions, trames, avant, analyseur, fortes(), 40, 60,
                  { { 1550.0, 8.0 }, { 4000.0, 5.0 } }, { 1550.0 });

    std::optional<quelmor::Evaluation> faible, forte;
    std::thread autre ([&] { forte = e.calculer (e.paire (2.0), second); });
    faible = e.calculer (e.paire (-1.0), analyseur);
    // The other thread writes forte, so it may be read here only after join.
    autre.join();
    ASSERT_TRUE (faible && forte);

    const auto seuleForte = e.evaluer (2.0);
    const auto seuleFaible = e.evaluer (-1.0);
    EXPECT_EQ (forte->residus, seuleForte.residus);
    EXPECT_EQ (forte->pireCreux, seuleForte.pireCreux);
    EXPECT_EQ (faible->residus, seuleFaible.residus);
    EXPECT_EQ (faible->pireCreux, seuleFaible.pireCreux);
    EXPECT_NE (faible->residus, forte->residus) << "two settings that render alike prove nothing";
    // Two calls to calculer plus two to evaluer. evaluer did not find the results of calculer in
    // the memo, so the comparisons above are between separate renders.
    EXPECT_EQ (e.nombreEvaluations(), 4);
}

TEST (Evaluateur, PassageSilencieuxOuSansPics)
{
    juce::AudioBuffer<float> silence (2, longueur);
    silence.clear();
    Analyseur analyseur (frequenceEch);
    const std::vector<int> trames { 0, 4096, 12288 };
    const SpectreCumule avant = spectreDirect (analyseur, silence, trames);

    struct Cas { const char* nom; std::vector<Pic> pics; double reduction; };
    // The expected weights are the peak height, capped at 12 dB, minus 2: 6 dB weighs 4 and 20 dB
    // weighs 10. Silence leaves no residue, so each peak counts as reduced by its full height and
    // the mean is (24 + 200) / 14 = 16. A lone 1 dB peak would weigh -1; like an empty list, it
    // must give 0 and not a division by a meaningless total.
    const Cas cas[] = { { "sans pic", {}, 0.0 },
                        { "poids bornes a 12 dB", { { 500.0, 6.0 }, { 3000.0, 20.0 } }, (6.0 * 4 + 20.0 * 10) / 14 },
                        { "poids total negatif", { { 800.0, 1.0 } }, 0.0 } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        Evaluateur e (silence, frequenceEch, repetitions, trames, avant, analyseur, Consignes{}, 40, 50, c.pics, {});
        const auto r = e.evaluer (1.0);
        EXPECT_NEAR (r.reduction, c.reduction, 1e-9);
        EXPECT_EQ (r.pireCreux, 0.0);
        ASSERT_EQ (r.residus.size(), c.pics.size());
        for (const double reste : r.residus)
            EXPECT_EQ (reste, 0.0);
    }
}

// A neutral engine is a pure delay: the render, measured at the passage's own frames, must give
// back the uncorrected measure, whatever the channel count.
TEST (Evaluateur, PasseNeutreRetrouveLePassageMesure)
{
    Analyseur analyseur (frequenceEch);
    const std::vector<int> trames { 0, 5120, 12288, longueur - analyseur.taille() };
    for (const int canaux : { 1, 2, 3 })
    {
        SCOPED_TRACE (testing::Message() << canaux << " canaux");
        const auto passage = passageBalaye (canaux);
        const auto avant = spectreDirect (analyseur, passage, trames);
        const auto apres = Evaluateur::passe (passage, frequenceEch, neutres(), repetitions, trames, analyseur);
        ASSERT_TRUE (apres.has_value());
        // Seven octaves, from 125 Hz to 16 kHz. If the engine's delay were compensated by the
        // wrong amount, the frames would fall on another part of the sweep and the octave ratios
        // would move away from 1.
        for (double bas = 125.0; bas < 16000.0; bas *= 2.0)
        {
            SCOPED_TRACE (bas);
            EXPECT_NEAR (apres->somme (bas, 2.0 * bas) / avant.somme (bas, 2.0 * bas), 1.0, 1e-3);
        }
    }
}

// The engine corrects the first two channels; a third is measured as it was.
TEST (Evaluateur, PasseAuDelaDeDeuxCanaux)
{
    Analyseur analyseur (frequenceEch);
    const std::vector<int> trames { 4096, 8192, 12288, 16384 };
    juce::AudioBuffer<float> stereo (2, longueur), trois (3, longueur);
    stereo.clear();
    ajouterBalayage (stereo, 0, 1500.0, 1600.0, 3);
    stereo.copyFrom (1, 0, stereo, 0, 0, longueur);
    for (int c = 0; c < 3; ++c)
        trois.copyFrom (c, 0, stereo, 0, 0, longueur);

    const auto brut = spectreDirect (analyseur, stereo, trames);
    const auto corrige2 = Evaluateur::passe (stereo, frequenceEch, fortes(), repetitions, trames, analyseur);
    const auto corrige3 = Evaluateur::passe (trois, frequenceEch, fortes(), repetitions, trames, analyseur);
    ASSERT_TRUE (corrige2 && corrige3);

    // The measure averages the channels. With an uncorrected power of 1 and a corrected one of
    // 0.5, three channels give (0.5 + 0.5 + 1) / 3 = 0.667, and 3 × 0.667 - 2 × 0.5 returns the 1
    // of the untouched channel.
    const double bas = 1200.0, haut = 2000.0;
    // Without a real cut, the equation below would hold even if the third channel were corrected
    // too.
    ASSERT_LT (corrige2->somme (bas, haut), 0.8 * brut.somme (bas, haut)) << "the setting must cut";
    // Mean over three channels: two corrected as in stereo, one untouched.
    EXPECT_NEAR ((3.0 * corrige3->somme (bas, haut) - 2.0 * corrige2->somme (bas, haut)) / brut.somme (bas, haut),
                 1.0, 1e-3);
}

TEST (Evaluateur, PasseIgnoreLesTramesHorsDuPassage)
{
    Analyseur analyseur (frequenceEch);
    const auto passage = passageBalaye (1);
    // One frame starts a sample before the passage and the other ends a sample after it. Both are
    // skipped, yet the result is an existing spectrum with zero power, unlike the empty optional
    // of a stopped render.
    const std::vector<int> trames { -1, longueur - analyseur.taille() + 1 };
    const auto apres = Evaluateur::passe (passage, frequenceEch, neutres(), repetitions, trames, analyseur);
    ASSERT_TRUE (apres.has_value());
    EXPECT_EQ (apres->somme (0.0, frequenceEch), 0.0);
}

TEST (Evaluateur, UnRenduArreteNeRendRien)
{
    const auto passage = passageBalaye (2);
    Analyseur analyseur (frequenceEch);
    const std::vector<int> trames { 0 };
    const auto avant = spectreDirect (analyseur, passage, trames);
    Evaluateur e (passage, frequenceEch, repetitions, trames, avant, analyseur, Consignes{}, 40, 50, {}, {});

    // The flag is already set when the renders start, so both must give an empty optional, and the
    // abandoned evaluation must not be counted.
    const std::atomic<bool> arret { true };
    EXPECT_FALSE (Evaluateur::passe (passage, frequenceEch, Consignes{}, repetitions, trames, analyseur, &arret));
    EXPECT_FALSE (e.calculer (e.paire (0.0), analyseur, &arret));
    EXPECT_EQ (e.nombreEvaluations(), 0);
}

TEST (Evaluateur, BandesComptees)
{
    struct Cas { const char* nom; double frequence, haut, centre, epargnee; bool comptee; };
    const double k10 = centreTiers (10), k20 = centreTiers (20), k21 = centreTiers (21);
    // A band counts when its centre lies below the lowest of 12 kHz, haut and 0.4 times the sample
    // rate. At 22050 Hz that last limit is 8820 Hz: the band at 8063 Hz counts and the one at
    // 10159 Hz does not. A spared peak also excludes a band whose centre is close to it, on either
    // side; the cases place that limit between 0.17 and 0.19 octave.
    const Cas cas[] = {
        { "10,2 kHz sous le sommet de 12 kHz", 48000, 20000, k20, 0, true },
        { "12,8 kHz au-dessus de 12 kHz", 48000, 20000, k21, 0, false },
        { "sommet a haut", 48000, 10000, k20, 0, false },
        { "sommet a 0,4 x 22 050 Hz", 22050, 20000, k20, 0, false },
        { "8 kHz sous 8 820 Hz", 22050, 20000, centreTiers (19), 0, true },
        { "pic a 0,17 octave au-dessus", 48000, 20000, k10, k10 * std::exp2 (0.17), false },
        { "pic a 0,17 octave au-dessous", 48000, 20000, k10, k10 * std::exp2 (-0.17), false },
        { "pic a 0,19 octave", 48000, 20000, k10, k10 * std::exp2 (0.19), true } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto avant = spectreCreuse (c.frequence, 0.0);
        const auto apres = spectreCreuse (c.frequence, c.centre);
        const std::vector<double> epargnees = c.epargnee > 0.0 ? std::vector<double> { c.epargnee } : std::vector<double> {};
        const double creux = Evaluateur::pireCreux (avant, apres, epargnees, 20.0, c.haut, c.frequence);
        // The hollow takes about 6 dB from its band, so -4 leaves some margin. When that band is
        // excluded, its untouched neighbours must leave a worst dip of 0.
        if (c.comptee)
            EXPECT_LT (creux, -4.0);
        else
            EXPECT_NEAR (creux, 0.0, 1e-9);
    }
}

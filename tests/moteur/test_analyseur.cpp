/*
 * Checks frame spectra, band measures and pitch estimates against synthetic signals whose results
 * can be worked out by hand. The signal helpers add to a cleared buffer, spectreTrame turns one
 * frame of it into a power per bin, and those powers go either to hauteur or, averaged over many
 * frames, to SpectreCumule. The last test builds the same chain from the lower-level functions,
 * once in float and once in double.
 */
#include "moteur/Analyseur.h"
#include "moteur/SpectreCumule.h"
#include "moteur/Trame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using quelmor::Analyseur;
using quelmor::SpectreCumule;

namespace
{
constexpr double pi = 3.14159265358979323846;

// JUCE leaves a new buffer's samples uninitialised, and the helpers below add to what is there, so
// it must be cleared first.
juce::AudioBuffer<float> tamponVide (int canaux, int longueur)
{
    juce::AudioBuffer<float> b (canaux, longueur);
    b.clear();
    return b;
}

void ajouterSinus (juce::AudioBuffer<float>& b, int canal, double frequence, double frequenceEch, double amplitude)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        b.addSample (canal, i, (float) (amplitude * std::sin (2.0 * pi * frequence * i / frequenceEch)));
}

void ajouterDentDeScie (juce::AudioBuffer<float>& b, double frequence, double frequenceEch, double amplitude)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        // The phase counts periods, and its fractional part is stretched from 0..1 to -1..1: a
        // phase of 2.25 gives -0.5 times the amplitude.
        const double phase = frequence * i / frequenceEch;
        b.addSample (0, i, (float) (amplitude * (2.0 * (phase - std::floor (phase)) - 1.0)));
    }
}

// The fixed seed gives the same samples on every run; the channels draw in turn from one
// generator, so they differ from each other.
void ajouterBruit (juce::AudioBuffer<float>& b, double amplitude, unsigned graine = 7)
{
    std::mt19937 gen (graine);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.addSample (c, i, (float) amplitude * d (gen));
}

/** Mean of the analyser's frame spectra over the whole buffer, one frame per hop. */
SpectreCumule spectreMoyen (Analyseur& a, const juce::AudioBuffer<float>& b)
{
    std::vector<double> somme ((size_t) (a.taille() / 2 + 1), 0.0), trame;
    int trames = 0;
    // Only whole frames count, and samples left over at the end are ignored: 48000 samples with
    // frames of 4096 and a hop of 1024 give 43 frames. The buffer must hold at least one frame, or
    // the division below has a zero divisor.
    for (int debut = 0; debut + a.taille() <= b.getNumSamples(); debut += a.pas(), ++trames)
    {
        a.spectreTrame (b, debut, trame);
        for (size_t k = 0; k < somme.size(); ++k)
            somme[k] += trame[k];
    }
    for (auto& p : somme)
        p /= trames;
    return SpectreCumule (somme.data(), (int) somme.size(), a.largeurBin());
}
} // namespace

TEST (Analyseur, TaillesEtDecalagesSelonLaFrequence)
{
    // The expected lags are the rate divided by 1000 and by 70, rounded down, for pitches from 70
    // to 1000 Hz: 48000 gives 48 and 685. The size doubles just above 56000, and the low rate of
    // 2000 still gets order 12.
    struct Cas { double frequence; int ordre, taille, decalageMin, decalageMax; };
    const Cas cas[] = { { 44100, 12, 4096, 44, 630 },     { 48000, 12, 4096, 48, 685 },
                        { 56000, 12, 4096, 56, 800 },     { 56001, 13, 8192, 56, 800 },
                        { 96000, 13, 8192, 96, 1371 },    { 112000, 13, 8192, 112, 1600 },
                        { 192000, 14, 16384, 192, 2742 }, { 2000, 12, 4096, 2, 28 } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.frequence);
        const Analyseur a (c.frequence);
        EXPECT_EQ (a.ordre(), c.ordre);
        EXPECT_EQ (a.taille(), c.taille);
        EXPECT_EQ (a.pas(), c.taille / 4);
        EXPECT_DOUBLE_EQ (a.largeurBin(), c.frequence / c.taille);
        EXPECT_EQ (a.decalageMin(), c.decalageMin);
        EXPECT_EQ (a.decalageMax(), c.decalageMax);
    }
}

TEST (Analyseur, SpectreTrameNonNormaliseMoyenDesCanaux)
{
    // A sine on bin k0 through a periodic Hann window of N points: |X[k0]| = A·N/4, |X[k0 ± 1]| = A·N/8.
    Analyseur a (48000.0);
    // The start is not a multiple of the hop, and the frame ends exactly at the buffer's end.
    const int n = a.taille(), k0 = 100, debut = 333;
    auto b = tamponVide (2, debut + n);
    ajouterBruit (b, 10.0); // everything before `debut` must stay out of the frame
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, debut + i, (float) ((c == 0 ? 0.5 : 0.25) * std::cos (2.0 * pi * k0 * i / n)));

    std::vector<double> p;
    a.spectreTrame (b, debut, p);
    ASSERT_EQ ((int) p.size(), n / 2 + 1);

    const auto puissance = [n] (double amplitude, double diviseur) { return std::pow (amplitude * n / diviseur, 2.0); };
    // The channels' powers are averaged, not their samples: with N = 4096 the two peaks are 512² =
    // 262144 and 256² = 65536, whose mean is 163840. Mixing the channels first would give 384² =
    // 147456 instead. The neighbouring bins have half the magnitude, hence a quarter of the power.
    const double attendue = 0.5 * (puissance (0.5, 4.0) + puissance (0.25, 4.0));
    EXPECT_NEAR (p[k0], attendue, attendue * 1e-4);
    EXPECT_NEAR (p[k0 + 1], attendue / 4.0, attendue * 1e-4);
    EXPECT_NEAR (p[k0 - 1], attendue / 4.0, attendue * 1e-4);
    // A sine centred on a bin reaches only its two neighbours through this window, so three bins
    // away just rounding noise is left.
    EXPECT_LT (p[k0 + 3], attendue * 1e-8);
}

TEST (SpectreCumule, IndicesDesBandes)
{
    // bw = 48000 / 4096; every bin holds a different power so that the bins used can be read back.
    const double bw = 11.71875;
    std::vector<double> p (100);
    for (size_t k = 0; k < p.size(); ++k)
        p[k] = 1.0 + (double) (k * k);
    const SpectreCumule s (p.data(), (int) p.size(), bw);

    // When no bin lies in the band, the sum is 0 but the mean falls back on the bin nearest the
    // centre: 1000 to 1005 Hz spans bins 85.33 to 85.76, and its centre, 85.55, rounds to 86. That
    // fallback is kept between bin 1 and the last bin.
    struct Cas { double bas, haut, moyenne, somme; };
    const Cas cas[] = {
        { 1000.0, 1005.0, p[86], 0.0 },                               // narrower than a bin: the centre's bin
        { 0.0, 30.0, (p[1] + p[2]) / 2.0, p[1] + p[2] },              // bin 0 never counts
        { 2.0 * bw, 4.0 * bw, (p[2] + p[3] + p[4]) / 3.0, p[2] + p[3] + p[4] }, // edges on bins are included
        { 0.0, 5.0, p[1], 0.0 },                                      // centre rounds to bin 0: bin 1
        { 2000.0, 3000.0, p[99], 0.0 },                               // above the last bin
        { 1100.0, 5000.0, (p[94] + p[95] + p[96] + p[97] + p[98] + p[99]) / 6.0,
          p[94] + p[95] + p[96] + p[97] + p[98] + p[99] },           // clipped at the last bin
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (testing::Message() << c.bas << " - " << c.haut);
        EXPECT_DOUBLE_EQ (s.moyenne (c.bas, c.haut), c.moyenne);
        EXPECT_DOUBLE_EQ (s.somme (c.bas, c.haut), c.somme);
    }
}

TEST (SpectreCumule, SaillanceDUnSinusEtDuBruit)
{
    Analyseur a (48000.0);
    const int longueur = 48000;

    auto sinus = tamponVide (1, longueur);
    ajouterSinus (sinus, 0, 1000.0, 48000.0, 0.5);
    const auto spectreSinus = spectreMoyen (a, sinus);
    EXPECT_GT (spectreSinus.saillance (1000.0), 40.0);

    // Five times longer than the sine, for 231 averaged frames instead of 43: averaging evens out
    // the random bin powers enough for a tolerance of 1.
    auto bruit = tamponVide (1, 5 * longueur);
    ajouterBruit (bruit, 0.5);
    const auto spectreBruit = spectreMoyen (a, bruit);
    for (double f : { 1000.0, 2000.0, 4000.0, 8000.0 })
        EXPECT_NEAR (spectreBruit.saillance (f), 0.0, 1.0) << f;
}

TEST (Analyseur, HauteurDUneTrameSilencieuse)
{
    Analyseur a (48000.0);
    std::vector<double> p;
    a.spectreTrame (tamponVide (1, a.taille()), 0, p);
    // Starts away from 0 so that the check fails if hauteur leaves it untouched.
    double force = 0.5;
    EXPECT_EQ (a.hauteur (p, &force), 0.0);
    EXPECT_EQ (force, 0.0);
}

TEST (Analyseur, HauteurDeSignauxPeriodiques)
{
    enum class Forme { sinus, dentDeScie };
    struct Cas { double frequenceEch, frequence; Forme forme; };
    const Cas cas[] = { { 48000, 220.0, Forme::sinus },      { 48000, 220.0, Forme::dentDeScie },
                        { 44100, 440.0, Forme::sinus },      { 96000, 110.0, Forme::dentDeScie },
                        { 192000, 523.25, Forme::dentDeScie } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (testing::Message() << c.frequenceEch << " Hz, f0 " << c.frequence);
        Analyseur a (c.frequenceEch);
        auto b = tamponVide (1, a.taille());
        if (c.forme == Forme::sinus)
            ajouterSinus (b, 0, c.frequence, c.frequenceEch, 0.5);
        else
            ajouterDentDeScie (b, c.frequence, c.frequenceEch, 0.5);

        std::vector<double> p;
        a.spectreTrame (b, 0, p);
        double force = 0.0;
        // This call also fills the strength, so it must come before the two checks below. A
        // periodic signal repeats at multiples of its period too, but an octave error would be far
        // outside the 0.3 % allowed.
        EXPECT_NEAR (a.hauteur (p, &force), c.frequence, c.frequence * 0.003);
        EXPECT_GT (force, 0.9);
        EXPECT_LT (force, 1.05);
    }
}

TEST (Analyseur, LeBruitNAPasDeHauteur)
{
    Analyseur a (48000.0);
    auto b = tamponVide (1, a.taille());
    ajouterBruit (b, 0.5);
    std::vector<double> p;
    a.spectreTrame (b, 0, p);
    double force = 1.0;
    // A pitch of 0 means that none was found; the strength need not be 0 then, only low.
    EXPECT_EQ (a.hauteur (p, &force), 0.0);
    EXPECT_LT (force, 0.5);
}

// The engine estimates in float, the measures in double: both must find the same pitches.
template <typename T>
class EstimateurHauteurEn : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE (EstimateurHauteurEn, Precisions);

TYPED_TEST (EstimateurHauteurEn, PeriodiquesSilenceEtBruit)
{
    using T = TypeParam;
    const double frequenceEch = 48000.0;
    const int ordre = 12, n = 1 << ordre;
    const quelmor::Transformee fft (ordre);
    // The window and the transform stay in float for both types; the powers and the strength take
    // the tested precision.
    const auto fenetre = quelmor::calculerFenetre<float> (quelmor::FormeFenetre::hannPeriodique, n);
    quelmor::EstimateurHauteur<T> estimateur;
    estimateur.preparer (frequenceEch, fenetre);

    std::vector<float> travail ((size_t) (2 * n));
    std::vector<T> p ((size_t) (n / 2 + 1));
    // Clearing the powers first keeps the previous signal out of the estimate, since the same
    // arrays serve every case.
    const auto estimer = [&] (const juce::AudioBuffer<float>& b, T& force) {
        std::fill (p.begin(), p.end(), T (0));
        quelmor::transformerTrame (fft, fenetre.data(), b.getReadPointer (0), travail.data());
        quelmor::ajouterPuissances (travail.data(), (int) p.size(), p.data());
        return estimateur.estimer (p.data(), (int) p.size(), fft, &force);
    };

    // 72 and 900 Hz lie near the two ends of the pitch range: periods of about 667 and 53 samples,
    // within the lags of 48 to 685 expected at this rate.
    struct Cas { double frequence; bool dentDeScie; };
    const Cas cas[] = { { 72.0, false }, { 110.0, true }, { 220.0, false }, { 523.25, true }, { 900.0, false } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.frequence);
        auto b = tamponVide (1, n);
        if (c.dentDeScie)
            ajouterDentDeScie (b, c.frequence, frequenceEch, 0.5);
        else
            ajouterSinus (b, 0, c.frequence, frequenceEch, 0.5);
        T force = 0;
        // A whole number of samples would not be precise enough: 900 Hz has a period of 53.33
        // samples, and a lag of 53 would give 905.7 Hz, while the tolerance is 1.8 Hz.
        EXPECT_NEAR (estimer (b, force), c.frequence, c.frequence * 0.002);
        // With the window's taper undone, a periodic frame correlates fully at its period.
        EXPECT_NEAR (force, T (1), T (0.01));
    }

    // Set to 1 beforehand, so that silence has to bring it down to exactly 0.
    T force = 1;
    EXPECT_EQ (estimer (tamponVide (1, n), force), 0.0);
    EXPECT_EQ (force, T (0));

    auto bruit = tamponVide (1, n);
    ajouterBruit (bruit, 0.5);
    EXPECT_EQ (estimer (bruit, force), 0.0);
    EXPECT_LT (force, T (0.5));
}

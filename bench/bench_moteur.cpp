// Engine cost against the bare FFT work of one frame, and JUCE's own FFT against FFTW.
// Prints, after Google Benchmark's table, the ratios measured in this same run.

#include "moteur/Correcteur.h"
#include "moteur/Transformee.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double frequence = 48000.0;
constexpr int tailleBloc = 512;

std::vector<float> signalDEssai (int longueur, unsigned graine)
{
    // A harmonic tone over noise: detection will have something to chew on.
    std::mt19937 gen (graine);
    std::uniform_real_distribution<float> bruit (-0.05f, 0.05f);
    std::vector<float> s ((size_t) longueur);
    for (int i = 0; i < longueur; ++i)
    {
        float x = bruit (gen);
        for (int h = 1; h <= 8; ++h)
            x += 0.2f / (float) h * std::sin (6.2831853f * 220.0f * (float) h * (float) i / (float) frequence);
        s[(size_t) i] = x;
    }
    return s;
}

void traiterStereo (benchmark::State& state)
{
    quelmor::Correcteur correcteur;
    correcteur.preparer (frequence, 2);
    const quelmor::Consignes consignes;

    const int longueur = 48000;
    const auto gauche = signalDEssai (longueur, 1), droite = signalDEssai (longueur, 2);
    std::vector<float> a ((size_t) tailleBloc), b ((size_t) tailleBloc);
    float* canaux[] = { a.data(), b.data() };

    int position = 0;
    for (auto _ : state)
    {
        std::copy_n (gauche.begin() + position, tailleBloc, a.begin());
        std::copy_n (droite.begin() + position, tailleBloc, b.begin());
        correcteur.traiter (canaux, 2, tailleBloc, consignes);
        benchmark::DoNotOptimize (a.data());
        position = (position + tailleBloc) % (longueur - tailleBloc);
    }
    state.counters["temps_reel"] = benchmark::Counter ((double) state.iterations() * tailleBloc / frequence,
                                                       benchmark::Counter::kIsRate);
}

// The FFT work of one stereo frame: two forward, two inverse, and the pitch estimate's inverse.
void plancherFFT (benchmark::State& state)
{
    quelmor::Transformee fft (11);
    std::vector<float> travail (2 * 2048);
    const auto entree = signalDEssai (2048, 3);

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
        {
            std::copy (entree.begin(), entree.end(), travail.begin());
            fft.avant (travail.data());
            fft.inverse (travail.data());
        }
        fft.inverse (travail.data());
        benchmark::DoNotOptimize (travail.data());
    }
    state.counters["temps_reel"] = benchmark::Counter ((double) state.iterations() * tailleBloc / frequence,
                                                       benchmark::Counter::kIsRate);
}

template <typename Aller, typename Retour>
void allerRetour (benchmark::State& state, int n, Aller aller, Retour retour)
{
    std::vector<float> travail (2 * (size_t) n);
    const auto entree = signalDEssai (n, 4);
    for (auto _ : state)
    {
        std::copy (entree.begin(), entree.end(), travail.begin());
        aller (travail.data());
        retour (travail.data());
        benchmark::DoNotOptimize (travail.data());
    }
}

void fftJuce (benchmark::State& state)
{
    const juce::dsp::FFT fft ((int) state.range (0));
    allerRetour (state, fft.getSize(),
                 [&] (float* d) { fft.performRealOnlyForwardTransform (d, true); },
                 [&] (float* d) { fft.performRealOnlyInverseTransform (d); });
}

void fftProjet (benchmark::State& state)
{
    const quelmor::Transformee fft ((int) state.range (0));
    allerRetour (state, fft.taille(), [&] (float* d) { fft.avant (d); }, [&] (float* d) { fft.inverse (d); });
}

BENCHMARK (traiterStereo);
BENCHMARK (plancherFFT);
BENCHMARK (fftJuce)->Arg (11)->Arg (12)->Arg (13);
BENCHMARK (fftProjet)->Arg (11)->Arg (12)->Arg (13);

/** Keeps each run's time per iteration so the ratios can be printed at the end. */
class Releve : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration)
                temps[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> temps;
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    Releve releve;
    benchmark::RunSpecifiedBenchmarks (&releve);

    auto& t = releve.temps;
    const auto ratio = [&] (const std::string& a, const std::string& b) {
        return t.count (a) && t.count (b) && t[b] > 0.0 ? t[a] / t[b] : 0.0;
    };

    std::printf ("\nMoteur / plancher FFT (bloc stereo de 512 a 48 kHz) : %.2f\n",
                 ratio ("traiterStereo", "plancherFFT"));
    if (t.count ("traiterStereo") && t["traiterStereo"] > 0.0)
        std::printf ("Facteur temps reel du moteur : %.0f x\n",
                     (tailleBloc / frequence) * 1e9 / t["traiterStereo"]);
    for (int ordre : { 11, 12, 13 })
        std::printf ("FFT de JUCE / FFT du projet, N = %d : %.2f\n", 1 << ordre,
                     ratio ("fftJuce/" + std::to_string (ordre), "fftProjet/" + std::to_string (ordre)));
    return 0;
}

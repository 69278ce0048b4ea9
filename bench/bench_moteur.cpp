// Engine cost against the bare FFT work of one frame, JUCE's own FFT against FFTW, and one
// offline render as the Auto makes it against the bare engine over the same audio.
// Prints, after Google Benchmark's table, the ratios measured in this same run.

#include "moteur/Analyseur.h"
#include "moteur/Correcteur.h"
#include "moteur/Evaluateur.h"
#include "moteur/Trame.h"
#include "moteur/Transformee.h"

#include "Releve.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int tailleBloc = 512;

std::vector<float> signalDEssai (int longueur, double frequence, unsigned graine)
{
    // A harmonic tone over noise, loud enough to keep every frame active.
    std::mt19937 gen (graine);
    std::uniform_real_distribution<float> bruit (-0.05f, 0.05f);
    std::vector<float> s ((size_t) longueur);
    for (int i = 0; i < longueur; ++i)
    {
        float x = bruit (gen);
        for (int h = 1; h <= 8; ++h)
            x += 0.2f / (float) h * (float) std::sin (6.283185307 * 220.0 * h * i / frequence);
        s[(size_t) i] = x;
    }
    return s;
}

void compterTempsReel (benchmark::State& state, double frequence)
{
    state.counters["temps_reel"] = benchmark::Counter ((double) state.iterations() * tailleBloc / frequence,
                                                       benchmark::Counter::kIsRate);
}

// Arguments: channels, sample rate. The whole engine, all controls at their defaults, with the
// passes this processor runs, or with those for any processor.
void executerMoteur (benchmark::State& state, const quelmor::Passes& passes)
{
    const int canaux = (int) state.range (0);
    const double frequence = (double) state.range (1);
    quelmor::Correcteur correcteur;
    correcteur.utiliserPasses (passes);
    correcteur.preparer (frequence, canaux);
    const quelmor::Consignes consignes;

    const int longueur = (int) frequence;
    std::vector<std::vector<float>> source, bloc;
    std::vector<float*> pointeurs;
    for (int c = 0; c < canaux; ++c)
    {
        source.push_back (signalDEssai (longueur, frequence, (unsigned) c + 1));
        bloc.emplace_back (tailleBloc);
    }
    for (auto& b : bloc)
        pointeurs.push_back (b.data());

    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < canaux; ++c)
            std::copy_n (source[(size_t) c].begin() + position, tailleBloc, bloc[(size_t) c].begin());
        correcteur.traiter (pointeurs.data(), canaux, tailleBloc, consignes);
        benchmark::DoNotOptimize (pointeurs.data());
        position = (position + tailleBloc) % (longueur - tailleBloc);
    }
    compterTempsReel (state, frequence);
}

void moteur (benchmark::State& state) { executerMoteur (state, quelmor::Passes::choisies()); }
void moteurPortable (benchmark::State& state) { executerMoteur (state, quelmor::Passes::portables()); }

// The bare FFT work the engine does for the same audio: per frame, one forward and one inverse
// transform per channel and the pitch estimate's inverse; one frame every N/4 samples.
void plancher (benchmark::State& state)
{
    const int canaux = (int) state.range (0);
    const double frequence = (double) state.range (1);
    quelmor::Correcteur reference;
    reference.preparer (frequence, canaux);
    const int n = reference.tailleTrame();

    quelmor::Transformee fft (quelmor::ordreTrame (frequence));
    std::vector<float> travail (2 * (size_t) n);
    const auto entree = signalDEssai (n, frequence, 3);
    const int sautsParTrame = n / 4;
    long echantillons = 0;

    for (auto _ : state)
    {
        // A 512-sample block completes a frame every N/4 samples.
        echantillons += tailleBloc;
        while (echantillons >= sautsParTrame)
        {
            echantillons -= sautsParTrame;
            for (int c = 0; c < canaux; ++c)
            {
                std::copy (entree.begin(), entree.end(), travail.begin());
                fft.avant (travail.data());
                fft.inverse (travail.data());
            }
            fft.inverse (travail.data());
        }
        benchmark::DoNotOptimize (travail.data());
    }
    compterTempsReel (state, frequence);
}

template <typename Aller, typename Retour>
void allerRetour (benchmark::State& state, int n, Aller aller, Retour retour)
{
    std::vector<float> travail (2 * (size_t) n);
    const auto entree = signalDEssai (n, 48000.0, 4);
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

// One offline render as the Auto makes it: a stereo passage at 48 kHz, repeated so the slow
// averages settle, measured at frame positions one analyser hop apart.
constexpr double frequenceRendu = 48000.0;
constexpr double dureePassage = 6.0; // s
constexpr int repetitionsRendu = 2;
constexpr int tramesRendu = 280;

const juce::AudioBuffer<float>& passageDEssai()
{
    static const juce::AudioBuffer<float> passage = [] {
        const int longueur = (int) (frequenceRendu * dureePassage);
        juce::AudioBuffer<float> p (2, longueur);
        for (int c = 0; c < 2; ++c)
            p.copyFrom (c, 0, signalDEssai (longueur, frequenceRendu, (unsigned) c + 5).data(), longueur);
        return p;
    }();
    return passage;
}

std::vector<int> positionsDesTrames (const quelmor::Analyseur& analyseur, int longueur)
{
    std::vector<int> trames;
    for (int o = 0; (int) trames.size() < tramesRendu && o + analyseur.taille() <= longueur; o += analyseur.pas())
        trames.push_back (o);
    return trames;
}

void renduHorsLigne (benchmark::State& state)
{
    const auto& passage = passageDEssai();
    quelmor::Analyseur analyseur (frequenceRendu);
    const auto trames = positionsDesTrames (analyseur, passage.getNumSamples());
    for (auto _ : state)
    {
        auto spectre = quelmor::Evaluateur::passe (passage, frequenceRendu, {}, repetitionsRendu, trames, analyseur);
        benchmark::DoNotOptimize (spectre);
    }
    state.counters["trames"] = (double) trames.size();
}

// The engine alone, real-time kind, over what one render feeds it: the passage repeated,
// as long as the render's, copied into a work buffer and processed in place by blocks.
void moteurDuRendu (benchmark::State& state)
{
    const auto& passage = passageDEssai();
    const int longueur = passage.getNumSamples();
    quelmor::Correcteur reference;
    reference.preparer (frequenceRendu, 2);
    const int total = reference.latence() + repetitionsRendu * longueur;
    juce::AudioBuffer<float> travail (2, total);

    for (auto _ : state)
    {
        quelmor::Correcteur correcteur;
        correcteur.preparer (frequenceRendu, 2);
        for (int c = 0; c < 2; ++c)
            for (int fait = 0; fait < total; fait += longueur)
                travail.copyFrom (c, fait, passage, c, 0, std::min (longueur, total - fait));
        for (int debut = 0; debut < total; debut += tailleBloc)
        {
            float* const bloc[2] = { travail.getWritePointer (0, debut), travail.getWritePointer (1, debut) };
            correcteur.traiter (bloc, 2, std::min (tailleBloc, total - debut), {});
        }
        benchmark::DoNotOptimize (travail.getReadPointer (0));
    }
}

const std::vector<std::vector<int64_t>> configurations = { { 2, 48000 }, { 1, 44100 }, { 2, 96000 } };

BENCHMARK (moteur)->Args (configurations[0])->Args (configurations[1])->Args (configurations[2]);
BENCHMARK (moteurPortable)->Args (configurations[0])->Args (configurations[1])->Args (configurations[2]);
BENCHMARK (plancher)->Args (configurations[0])->Args (configurations[1])->Args (configurations[2]);
BENCHMARK (fftJuce)->Arg (11)->Arg (12)->Arg (13);
BENCHMARK (fftProjet)->Arg (11)->Arg (12)->Arg (13);
BENCHMARK (renduHorsLigne)->Unit (benchmark::kMillisecond);
BENCHMARK (moteurDuRendu)->Unit (benchmark::kMillisecond);

} // namespace

int main (int argc, char** argv)
{
    bench::Releve releve;
    bench::executer (argc, argv, releve);
    const auto ratio = [&] (const std::string& a, const std::string& b) { return releve.rapport (a, b); };

    std::printf ("\nPasses choisies : %s\n", quelmor::Passes::choisies().nom);
    for (const auto& config : configurations)
    {
        const auto nom = std::to_string (config[0]) + "/" + std::to_string (config[1]);
        const double tempsParBloc = releve.temps ("moteur/" + nom);
        std::printf ("%s a %d Hz : moteur / plancher FFT %.2f (passes portables %.2f), temps reel x %.0f\n",
                     config[0] == 1 ? "Mono" : "Stereo", (int) config[1], ratio ("moteur/" + nom, "plancher/" + nom),
                     ratio ("moteurPortable/" + nom, "plancher/" + nom),
                     tempsParBloc > 0.0 ? (tailleBloc / (double) config[1]) * 1e9 / tempsParBloc : 0.0);
    }
    for (int ordre : { 11, 12, 13 })
        std::printf ("FFT de JUCE / FFT du projet, N = %d : %.2f\n", 1 << ordre,
                     ratio ("fftJuce/" + std::to_string (ordre), "fftProjet/" + std::to_string (ordre)));
    // These two are timed in milliseconds.
    if (releve.temps ("renduHorsLigne") > 0.0)
        std::printf ("Rendu hors ligne (%.0f s stereo a %d Hz, %d repetitions, %d trames) : %.1f ms, "
                     "rendu / moteur seul %.2f\n",
                     dureePassage, (int) frequenceRendu, repetitionsRendu, tramesRendu, releve.temps ("renduHorsLigne"),
                     ratio ("renduHorsLigne", "moteurDuRendu"));
    return 0;
}

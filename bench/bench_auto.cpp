// The Auto's analysis of a six-second passage, on two threads against the sequential search run
// in this same process, and how soon it gives up once its owner goes away.
// Prints, after Google Benchmark's table, the wall time per passage and the ratios.

#include "autoreglage/recherche/AnalysePassage.h"
#include "tests/Passages.h"

#include "Releve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double frequenceEch = 48000.0;

juce::AudioBuffer<float> stereo (const juce::AudioBuffer<float>& mono)
{
    juce::AudioBuffer<float> b (2, mono.getNumSamples());
    for (int c = 0; c < 2; ++c)
        b.copyFrom (c, 0, mono, 0, 0, mono.getNumSamples());
    return b;
}

struct Passage
{
    const char* nom;
    const char* piste;
    juce::AudioBuffer<float> son;
};

const std::vector<Passage>& passages()
{
    static const std::vector<Passage> tous = {
        { "voix", "Lead Vox", stereo (essai::signalVoix (frequenceEch, 6.0)) },
        { "batterie", "Drums", stereo (essai::signalBatterie (frequenceEch, 6.0)) },
        { "nappe", "Pad", essai::signalNappe (frequenceEch, 6.0) },
        { "2 resonances", "Guitare", essai::signalResonant (frequenceEch, 6.0, { 1300.0, 3700.0 }) },
        { "2 resonances, 5,9 s", "Guitare", essai::signalResonant (frequenceEch, 5.9, { 1300.0, 3700.0 }) },
    };
    return tous;
}

quelmor::autoreglage::Resultat analyser (const Passage& p, int fils, const std::atomic<bool>* arret = nullptr)
{
    quelmor::autoreglage::OptionsCalcul options;
    options.fils = fils;
    options.arret = arret;
    return quelmor::autoreglage::analyserPassage (p.son, frequenceEch, p.piste, 60.0f, 0.0f, options);
}

void analyse (benchmark::State& state)
{
    const auto& p = passages()[(size_t) state.range (0)];
    for (auto _ : state)
        benchmark::DoNotOptimize (analyser (p, (int) state.range (1)));
    state.SetLabel (p.nom);
}

/** From the raised flag to the analysis' return, for a flag raised `state.range (0)` ms after the
    analysis of the longest passage started. */
void arret (benchmark::State& state)
{
    const auto& p = passages()[2];
    int interrompues = 0;
    for (auto _ : state)
    {
        std::atomic<bool> drapeau { false };
        std::atomic<bool> interrompue { false };
        std::atomic<double> fin { 0.0 };
        std::thread calcul ([&] {
            try
            {
                analyser (p, 2, &drapeau);
            }
            catch (const quelmor::autoreglage::CalculInterrompu&)
            {
                interrompue = true;
            }
            fin = juce::Time::getMillisecondCounterHiRes();
        });
        std::this_thread::sleep_for (std::chrono::milliseconds (state.range (0)));
        const double leve = juce::Time::getMillisecondCounterHiRes();
        drapeau = true;
        calcul.join();
        interrompues += interrompue ? 1 : 0;
        state.SetIterationTime (std::max (0.0, fin.load() - leve) / 1000.0);
    }
    // An analysis that ended before the flag says nothing about the delay.
    state.counters["interrompues"] = interrompues;
}

BENCHMARK (analyse)
    ->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 1, 2 } })
    ->Iterations (2)
    ->UseRealTime()
    ->Unit (benchmark::kMillisecond);
BENCHMARK (arret)->Arg (10)->Arg (40)->Arg (80)->Arg (150)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);

} // namespace

int main (int argc, char** argv)
{
    // The two searches must agree before their times mean anything.
    for (const auto& p : passages())
    {
        const auto seul = analyser (p, 1), deux = analyser (p, 2);
        if (seul.resume != deux.resume || seul.valeurs != deux.valeurs)
        {
            std::printf ("%s : les deux recherches divergent\n", p.nom);
            return 1;
        }
        std::printf ("%s : %s\n", p.nom, seul.resume.toRawUTF8());
    }

    bench::Releve releve;
    bench::executer (argc, argv, releve);
    std::printf ("\n");
    for (size_t i = 0; i < passages().size(); ++i)
    {
        const auto cle = [&] (int fils) { return "analyse/" + std::to_string (i) + "/" + std::to_string (fils) + "/iterations:2/real_time"; };
        std::printf ("%-28s sequentiel %6.0f ms, deux fils %6.0f ms, rapport %.2f\n", passages()[i].nom,
                     releve.temps (cle (1)), releve.temps (cle (2)), releve.rapport (cle (1), cle (2)));
    }
    for (const char* attente : { "10", "40", "80", "150" })
        std::printf ("Arret demande apres %s ms : rendu en %.1f ms au pire\n", attente,
                     releve.pire (std::string ("arret/") + attente + "/iterations:5/manual_time"));
    return 0;
}

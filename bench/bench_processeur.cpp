// How long a host waits when it removes the plug-in: an idle processor, and one whose Auto is
// computing (its analysis gives up instead of running to its end). Times the destruction alone.

#include "processeur/SonadrinProcessor.h"
#include "tests/Passages.h"

#include "Releve.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace
{
constexpr double frequenceEch = 48000.0;
constexpr int tailleBloc = 512;

const juce::AudioBuffer<float>& passage()
{
    static const auto son = essai::signalResonant (frequenceEch, 6.5, { 1300.0, 3700.0 });
    return son;
}

/** A processor whose Auto has heard six seconds and started its computation. */
std::unique_ptr<SonadrinProcessor> processeurEnCalcul()
{
    auto p = std::make_unique<SonadrinProcessor>();
    p->prepareToPlay (frequenceEch, tailleBloc);
    p->autoreglage.clic (p->parametres);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> bloc (2, tailleBloc);
    for (int debut = 0; p->autoreglage.captureEnCours(); debut += tailleBloc)
    {
        for (int c = 0; c < 2; ++c)
            bloc.copyFrom (c, 0, passage(), c, debut, tailleBloc);
        p->processBlock (bloc, midi);
    }
    // The tick that hands the capture to the worker; the message loop does not run here.
    p->autoreglage.timerCallback();
    return p;
}

double detruire (std::unique_ptr<SonadrinProcessor>& p)
{
    const auto debut = std::chrono::steady_clock::now();
    p.reset();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - debut).count();
}

void inactif (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto p = std::make_unique<SonadrinProcessor>();
        p->prepareToPlay (frequenceEch, tailleBloc);
        state.SetIterationTime (detruire (p));
    }
}

/** Removed `state.range (0)` ms after the computation started. */
void pendantLeCalcul (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto p = processeurEnCalcul();
        if (p->autoreglage.lireEtat() != quelmor::autoreglage::EtatAuto::Calcul)
            state.SkipWithError ("l'Auto ne calcule pas");
        std::this_thread::sleep_for (std::chrono::milliseconds (state.range (0)));
        state.SetIterationTime (detruire (p));
    }
}

BENCHMARK (inactif)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (pendantLeCalcul)->Arg (0)->Arg (30)->Arg (60)->Arg (100)->Iterations (5)->UseManualTime()->Unit (benchmark::kMillisecond);

} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    bench::Releve releve;
    bench::executer (argc, argv, releve);
    std::printf ("\nDestruction d'un processeur inactif : %.1f ms au pire\n", releve.pire ("inactif/iterations:5/manual_time"));
    for (const char* apres : { "0", "30", "60", "100" })
        std::printf ("Destruction %s ms apres le debut du calcul de l'Auto : %.1f ms au pire\n", apres,
                     releve.pire (std::string ("pendantLeCalcul/") + apres + "/iterations:5/manual_time"));
    return 0;
}

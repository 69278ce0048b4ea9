// A batch through the renderer as a user runs it: 16 files of 30 s, one worker against two. It
// prints each run's wall time, its throughput in times real time and its peak memory, then the
// ratio of the two throughputs (the aim: 1.8 or more on two idle cores). Run by hand, on an idle
// machine:
//   build/bench/bench_lot [fichiers] [secondes]

#include "tests/Passages.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr double frequenceEch = 48000.0;
constexpr int essais = 3; // the fastest counts: the others measure the neighbours too

struct Mesure
{
    double secondes = 0.0;
    long pointeKo = 0;
    bool reussi = false;
};

bool ecrireWav (const juce::File& f, const juce::AudioBuffer<float>& son)
{
    juce::WavAudioFormat wav;
    auto flux = std::make_unique<juce::FileOutputStream> (f);
    if (! flux->openedOk())
        return false;
    std::unique_ptr<juce::AudioFormatWriter> ecrivain (
        wav.createWriterFor (flux.get(), frequenceEch, (unsigned int) son.getNumChannels(), 24, {}, 0));
    if (ecrivain == nullptr)
        return false;
    flux.release();
    return ecrivain->writeFromAudioSampleBuffer (son, 0, son.getNumSamples());
}

/** One run of the renderer on the folder, timed, with its own peak resident memory. */
Mesure lancer (const juce::File& entrees, const juce::File& sorties, int travailleurs)
{
    sorties.deleteRecursively();
    std::vector<std::string> mots { RENDU_EXE, entrees.getFullPathName().toStdString(), "--sortie",
                                    sorties.getFullPathName().toStdString(), "-j", std::to_string (travailleurs),
                                    "--silencieux" };
    std::vector<char*> args;
    for (auto& m : mots)
        args.push_back (m.data());
    args.push_back (nullptr);

    Mesure m;
    pid_t pid = 0;
    const auto debut = std::chrono::steady_clock::now();
    if (posix_spawn (&pid, RENDU_EXE, nullptr, nullptr, args.data(), environ) != 0)
        return m;
    int statut = 0;
    rusage usage {};
    wait4 (pid, &statut, 0, &usage);
    m.secondes = std::chrono::duration<double> (std::chrono::steady_clock::now() - debut).count();
    m.pointeKo = usage.ru_maxrss;
    m.reussi = WIFEXITED (statut) && WEXITSTATUS (statut) == 0;
    return m;
}
} // namespace

int main (int argc, char* argv[])
{
    const int fichiers = argc > 1 ? std::max (1, std::atoi (argv[1])) : 16;
    const double secondes = argc > 2 ? std::max (1.0, std::atof (argv[2])) : 30.0;

    const auto dossier = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sonadrin-bench-lot");
    const auto entrees = dossier.getChildFile ("entrees");
    dossier.deleteRecursively();
    entrees.createDirectory();
    // Different material in each file, as a session's stems are.
    for (int i = 0; i < fichiers; ++i)
    {
        auto son = essai::signalResonant (frequenceEch, secondes, { 700.0 + 150.0 * i, 2900.0 + 90.0 * i }, 2);
        if (! ecrireWav (entrees.getChildFile ("piste" + juce::String (i).paddedLeft ('0', 2) + ".wav"), son))
        {
            std::fprintf (stderr, "bench_lot : impossible d'écrire les entrées dans %s\n", dossier.getFullPathName().toRawUTF8());
            return 1;
        }
    }

    const double audio = fichiers * secondes;
    Mesure meilleures[3];
    for (int essai = 0; essai < essais; ++essai)
        for (int j : { 1, 2 })
        {
            const auto m = lancer (entrees, dossier.getChildFile ("sorties"), j);
            if (! m.reussi)
            {
                std::fprintf (stderr, "bench_lot : le rendu avec -j %d a échoué\n", j);
                return 1;
            }
            auto& meilleure = meilleures[j];
            if (meilleure.secondes == 0.0 || m.secondes < meilleure.secondes)
                meilleure.secondes = m.secondes;
            meilleure.pointeKo = std::max (meilleure.pointeKo, m.pointeKo);
        }

    // Decimal commas, as the tools write them.
    const auto nombre = [] (double v, int decimales) { return juce::String (v, decimales).replaceCharacter ('.', ','); };
    juce::String rapport;
    rapport << fichiers << " fichiers de " << nombre (secondes, 0) << " s (" << nombre (audio, 0) << juce::String::fromUTF8 (" s d'audio), meilleur de ")
            << essais << " essais\n";
    for (int j : { 1, 2 })
        rapport << "  -j " << j << " : " << nombre (meilleures[j].secondes, 2) << " s, " << nombre (audio / meilleures[j].secondes, 1)
                << juce::String::fromUTF8 (" fois le temps réel, mémoire de pointe ") << nombre ((double) meilleures[j].pointeKo / 1024.0, 1)
                << " Mo\n";
    rapport << juce::String::fromUTF8 ("  rapport des débits -j 2 / -j 1 : ") << nombre (meilleures[1].secondes / meilleures[2].secondes, 2)
            << juce::String::fromUTF8 (" (visé : 1,8 ou plus sur deux cœurs libres)\n");
    std::fputs (rapport.toRawUTF8(), stdout);
    dossier.deleteRecursively();
    return 0;
}

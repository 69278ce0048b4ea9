// Many instances in one host: 1, 32 and 64 processors, each playing stereo 48 kHz in 512-sample
// blocks, every member connected to one running leader console. Times one block through all of
// them (the baseline is the single instance, in the same run), and checks on the way what a
// session of that size relies on: the console lists every instance, a "regler" reaches the one it
// names and no other, and once all are gone no thread, socket or memory is left behind.

#include "processeur/SonadrinProcessor.h"
#include "tests/Passages.h"
#include "tests/outils/Console.h"
#include "tests/processeur/Boucle.h"

#include "Releve.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double frequenceEch = 48000.0;
constexpr int tailleBloc = 512;
constexpr int blocsMesures = 200;

/** What the process holds, read from the system: what an instance takes, and what it leaves. */
struct Ressources
{
    long fils = 0, descripteurs = 0;
    double tasOctets = 0.0, residentOctets = 0.0;

    static long entrees (const char* dossier)
    {
        long n = 0;
        if (auto* d = opendir (dossier))
        {
            while (auto* e = readdir (d))
                n += e->d_name[0] != '.';
            closedir (d);
        }
        return n;
    }

    static Ressources lire()
    {
        Ressources r;
        r.fils = entrees ("/proc/self/task");
        r.descripteurs = entrees ("/proc/self/fd");
        const auto m = mallinfo2();
        r.tasOctets = (double) (m.uordblks + m.hblkhd);
        long pages = 0, residentes = 0;
        std::ifstream ("/proc/self/statm") >> pages >> residentes;
        r.residentOctets = (double) residentes * (double) sysconf (_SC_PAGESIZE);
        return r;
    }
};

/** Figures per instance count, for the summary after the table (the last repetition's). */
struct Bilan
{
    double tasParInstance = 0.0, residentParInstance = 0.0;
    long filsParInstance = 0;
    bool tousListes = false, reglerCible = false;
    long filsRestants = 0, descripteursRestants = 0;
    double tasRestant = 0.0;
};
std::map<int, Bilan> bilans;

const juce::AudioBuffer<float>& passage()
{
    static const auto son = essai::signalResonant (frequenceEch, 2.0, { 1300.0, 3700.0 });
    return son;
}

juce::String court (SonadrinProcessor& p) { return p.membre.identifiant().substring (0, 8); }

/** Every instance shows in the console's list by its short identifier. */
bool tousDansLaListe (essai::Console& console, const std::vector<std::unique_ptr<SonadrinProcessor>>& instances)
{
    for (const auto limite = essai::dans (essai::garde); essai::Horloge::now() < limite;)
    {
        const auto liste = console.liste();
        if (liste.size() == instances.size())
        {
            bool tous = true;
            for (const auto& p : instances)
            {
                bool trouve = false;
                for (const auto& ligne : liste)
                    trouve = trouve || ligne.contains (" " + court (*p) + " ");
                tous = tous && trouve;
            }
            if (tous)
                return true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    return false;
}

float profondeur (SonadrinProcessor& p) { return p.parametres.getParameter ("profondeur")->getValue(); }

/** A "regler" typed into the console changes the instance it names, and only that one. */
bool reglerAtteintSaCible (essai::Console& console, const std::vector<std::unique_ptr<SonadrinProcessor>>& instances)
{
    auto& cible = *instances[instances.size() / 2];
    std::vector<float> avant;
    for (const auto& p : instances)
        avant.push_back (profondeur (*p));

    console.ecrire ("regler " + court (cible).toStdString() + " profondeur 150");
    const float attendu = (150.0f - 25.0f) / (300.0f - 25.0f);
    if (! essai::attendreQue ([&] { return std::abs (profondeur (cible) - attendu) < 1e-4f; }))
        return false;
    for (size_t i = 0; i < instances.size(); ++i)
        if (instances[i].get() != &cible && profondeur (*instances[i]) != avant[i])
            return false;
    return true;
}

// Argument: the number of instances. One iteration plays one block through every instance.
void instances (benchmark::State& state)
{
    const int nombre = (int) state.range (0);
    const auto avant = Ressources::lire();

    Bilan bilan;
    {
        essai::Console console (essai::portsDuProcessus());
        if (console.port() == 0)
        {
            state.SkipWithError ("la console ne s'est pas mise à l'écoute");
            return;
        }

        const auto sansInstance = Ressources::lire();
        std::vector<std::unique_ptr<SonadrinProcessor>> processeurs;
        essai::surFilDesMessages ([&] {
            for (int i = 0; i < nombre; ++i)
            {
                processeurs.push_back (std::make_unique<SonadrinProcessor>());
                processeurs.back()->prepareToPlay (frequenceEch, tailleBloc);
            }
        });

        bilan.tousListes = tousDansLaListe (console, processeurs);
        bilan.reglerCible = bilan.tousListes && reglerAtteintSaCible (console, processeurs);

        // Each instance its own copy of the block, as each track of a session.
        std::vector<juce::AudioBuffer<float>> blocs ((size_t) nombre, juce::AudioBuffer<float> (2, tailleBloc));
        juce::MidiBuffer midi;
        int debut = 0;
        for (auto _ : state)
        {
            state.PauseTiming();
            for (auto& b : blocs)
                for (int c = 0; c < 2; ++c)
                    b.copyFrom (c, 0, passage(), c, debut, tailleBloc);
            debut = (debut + tailleBloc) % (passage().getNumSamples() - tailleBloc);
            state.ResumeTiming();

            for (int i = 0; i < nombre; ++i)
                processeurs[(size_t) i]->processBlock (blocs[(size_t) i], midi);
        }
        benchmark::DoNotOptimize (blocs.front().getReadPointer (0));

        // Once they have played: their pages are touched, as in a running session.
        const auto pleins = Ressources::lire();
        bilan.tasParInstance = (pleins.tasOctets - sansInstance.tasOctets) / nombre;
        bilan.residentParInstance = (pleins.residentOctets - sansInstance.residentOctets) / nombre;
        bilan.filsParInstance = (pleins.fils - sansInstance.fils) / nombre;

        essai::surFilDesMessages ([&] { processeurs.clear(); });
        // The console sees every member go before it stops.
        for (int i = 0; i < nombre; ++i)
            console.attendre (essai::fr ("Départ : "));
    }

    // Members close their sockets and join their threads before their destructors return.
    const auto apres = Ressources::lire();
    bilan.filsRestants = apres.fils - avant.fils;
    bilan.descripteursRestants = apres.descripteurs - avant.descripteurs;
    bilan.tasRestant = apres.tasOctets - avant.tasOctets;
    bilans[nombre] = bilan;

    state.counters["instances"] = nombre;
    if (! bilan.tousListes || ! bilan.reglerCible)
        state.SkipWithError ("console incomplète ou « regler » mal dirigé");
}

BENCHMARK (instances)->Arg (1)->Arg (32)->Arg (64)->Iterations (blocsMesures)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    std::signal (SIGPIPE, SIG_IGN);
    const juce::ScopedJuceInitialiser_GUI juce;
    // Members read their ports once per process: chosen before the first one exists.
    if (essai::portsDuProcessus() == 0)
        return 1;
    // What stays for the process's whole life (JUCE's shared threads, FFTW's planner) is made
    // before the first measure of what instances leave.
    {
        auto p = std::make_unique<SonadrinProcessor>();
        p->prepareToPlay (frequenceEch, tailleBloc);
    }

    bench::Releve releve;
    std::thread mesures ([&] {
        bench::executer (argc, argv, releve);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    mesures.join();

    const auto nom = [] (int nombre) { return "instances/" + std::to_string (nombre) + "/iterations:" + std::to_string (blocsMesures); };
    const double seul = releve.tempsCpu (nom (1));
    const double dureeBloc = tailleBloc / frequenceEch * 1e6; // µs
    std::printf ("\n");
    for (const auto& [nombre, b] : bilans)
    {
        // CPU time: on a shared machine the wall clock also counts the neighbours.
        const double parInstance = releve.tempsCpu (nom (nombre)) / nombre;
        std::printf ("%d instances : %.1f us de CPU par instance et par bloc (%.2f %% d'un coeur), x %.2f l'instance seule ; "
                     "%.1f Mo de tas et %.1f Mo residents par instance, %ld fil(s) par instance ; "
                     "console %s, regler %s ; apres destruction : %ld fil(s), %ld descripteur(s), %.0f Ko de tas\n",
                     nombre, parInstance, 100.0 * parInstance / dureeBloc, seul > 0.0 ? parInstance / seul : 0.0,
                     b.tasParInstance / 1048576.0, b.residentParInstance / 1048576.0, b.filsParInstance,
                     b.tousListes ? "complete" : "INCOMPLETE", b.reglerCible ? "bien dirige" : "MAL DIRIGE",
                     b.filsRestants, b.descripteursRestants, b.tasRestant / 1024.0);
    }
    return 0;
}

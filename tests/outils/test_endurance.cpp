#include "commun/Texte.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The long-session tool, run as a subprocess on a few minutes of audio: long enough for one of
// each of its events (automation, A/B, a save and a restore, an Auto run), short for a test.

namespace
{
using quelmor::fr;

struct Resultat
{
    int code = -1;
    juce::String sortie;
};

Resultat lancer (const std::vector<std::string>& arguments)
{
    juce::StringArray ligne { ENDURANCE_EXE };
    for (const auto& a : arguments)
        ligne.add (a);
    juce::ChildProcess processus;
    Resultat r;
    if (! processus.start (ligne))
        return r;
    r.sortie = processus.readAllProcessOutput();
    r.code = processus.waitForProcessToFinish (60000) ? (int) processus.getExitCode() : -1;
    return r;
}
} // namespace

TEST (Endurance, CourteSessionReussie)
{
    const auto r = lancer ({ "--minutes", "3" });
    ASSERT_EQ (r.code, 0) << r.sortie;
    for (const char* attendu : { "Audio joué : 3,0 min", "Sortie : 0 échantillon(s) non fini(s)",
                                 "1 sauvegarde(s), 1 restauration(s), dont 0 qui", "Auto : 1 lancé(s), 1 appliqué(s)",
                                 "Session réussie." })
        EXPECT_TRUE (r.sortie.contains (fr (attendu))) << attendu << "\n" << r.sortie;
}

TEST (Endurance, OptionsRefusees)
{
    const std::vector<std::vector<std::string>> cas = {
        { "--minutes", "0" }, { "--minutes", "trois" }, { "--minutes", "2000" }, { "--bloc", "0" },
        { "--bloc", "16384" }, { "--bloc" }, { "--graine", "-1" }, { "session" }, { "--vite" },
    };
    for (const auto& arguments : cas)
    {
        const auto r = lancer (arguments);
        EXPECT_EQ (r.code, 2) << arguments.front() << "\n" << r.sortie;
        EXPECT_TRUE (r.sortie.contains (fr ("Voir « sonadrin-endurance --aide »."))) << r.sortie;
    }
}

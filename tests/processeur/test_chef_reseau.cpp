#include "tests/outils/Console.h"

#include "tests/processeur/Boucle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>

// The leader console and real processors, end to end: the processors' members find the console
// on the ports of this process's environment, and a command typed into it reaches one of them.

using essai::fr;

namespace
{
constexpr int sondage = 250; // ms between two polls of a connected member's list

/** The line of `liste` that shows this instance, or an empty text. */
juce::String ligneDe (const std::vector<juce::String>& liste, const essai::Instance& instance)
{
    const auto court = instance->membre.identifiant().substring (0, 8);
    for (const auto& l : liste)
        if (l.contains (" " + court + " "))
            return l;
    return {};
}
} // namespace

TEST (ChefEtProcesseurs, ListeEtReglerDepuisLaConsole)
{
    signal (SIGPIPE, SIG_IGN);
    const int base = essai::portsDuProcessus();
    ASSERT_NE (base, 0);

    essai::Console console (base);
    ASSERT_EQ (console.port(), base) << console.sortie() << console.erreurs();

    // Each member finds the console at its first search and greets it before its first pause.
    essai::Instance voix, basse;
    EXPECT_EQ (voix.temps->pause(), sondage);
    EXPECT_EQ (basse.temps->pause(), sondage);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE (console.attendre (fr ("Arrivée : ")).has_value()) << console.sortie();

    // Named after the greeting, each goes in a frame of its own.
    voix.changerPiste ("Voix lead");
    EXPECT_TRUE (console.attendre (fr ("→ « Voix lead »")).has_value()) << console.sortie();
    basse.changerPiste ("Basse");
    EXPECT_TRUE (console.attendre (fr ("→ « Basse »")).has_value()) << console.sortie();

    const auto liste = console.liste();
    ASSERT_EQ (liste.size(), 2u) << console.sortie();
    EXPECT_TRUE (ligneDe (liste, voix).contains (fr ("« Voix lead »"))) << console.sortie();
    EXPECT_TRUE (ligneDe (liste, basse).contains (fr ("« Basse »"))) << console.sortie();

    const float avant = voix.valeur ("profondeur");
    console.ecrire ("regler " + basse->membre.identifiant().substring (0, 8).toStdString() + " profondeur 150");

    const float attendu = (150.0f - 25.0f) / (300.0f - 25.0f);
    EXPECT_TRUE (essai::attendreQue ([&] { return std::abs (basse.valeur ("profondeur") - attendu) < 1e-4f; }))
        << basse.valeur ("profondeur") << "\n" << console.sortie();
    EXPECT_EQ (voix.valeur ("profondeur"), avant);

    // The change goes back to the console with the member's next poll of the list; the console
    // reads it at its own pace.
    EXPECT_EQ (basse.temps->tour(), sondage);
    bool vu = false;
    for (const auto limite = essai::dans (essai::garde); ! vu && essai::Horloge::now() < limite;)
    {
        console.ecrire ("voir " + basse->membre.identifiant().substring (0, 8).toStdString());
        vu = console.attendre ("brut 150", 300).has_value();
    }
    EXPECT_TRUE (vu) << console.sortie();

    voix.changerPiste (fr ("Chœurs"));
    EXPECT_TRUE (console.attendre (fr ("« Chœurs »")).has_value()) << console.sortie();

    basse.detruire();
    EXPECT_TRUE (console.attendre (fr ("Départ : ")).has_value()) << console.sortie();
}

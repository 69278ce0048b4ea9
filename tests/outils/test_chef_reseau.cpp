#include "Console.h"

#include "tests/reseau/Boucle.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The leader console and real processors, end to end: the processors' members find the console
// on the ports of this process's environment, and a command typed into it reaches one of them.

using essai::fr;

namespace
{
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
    const int base = essai::choisirPortsLibres (6);
    ASSERT_NE (base, 0);
    ::setenv ("QUELMOR_PORT_ESSAI", juce::String (base).toRawUTF8(), 1); // before any member exists

    essai::Console console (base);
    ASSERT_EQ (console.port(), base) << console.sortie() << console.erreurs();

    essai::Instance voix, basse;
    voix.changerPiste ("Voix lead");
    basse.changerPiste ("Basse");

    std::vector<juce::String> liste;
    for (const auto limite = essai::dans (8000); essai::Horloge::now() < limite;)
    {
        liste = console.liste();
        // Each name follows its instance's greeting in a message of its own: wait for both.
        if (ligneDe (liste, voix).contains (fr ("« Voix lead »")) && ligneDe (liste, basse).contains (fr ("« Basse »")))
            break;
        std::this_thread::sleep_for (std::chrono::milliseconds (200));
    }
    ASSERT_EQ (liste.size(), 2u) << console.sortie();
    EXPECT_TRUE (ligneDe (liste, voix).contains (fr ("« Voix lead »"))) << console.sortie();
    EXPECT_TRUE (ligneDe (liste, basse).contains (fr ("« Basse »"))) << console.sortie();

    const float avant = voix.valeur ("profondeur");
    console.ecrire ("regler " + basse->membre.identifiant().substring (0, 8).toStdString() + " profondeur 150");

    const float attendu = (150.0f - 25.0f) / (300.0f - 25.0f);
    for (const auto limite = essai::dans (essai::delai); essai::Horloge::now() < limite;)
        if (std::abs (basse.valeur ("profondeur") - attendu) < 1e-4f)
            break;
    EXPECT_NEAR (basse.valeur ("profondeur"), attendu, 1e-4f) << console.sortie();
    EXPECT_EQ (voix.valeur ("profondeur"), avant);

    // The change comes back to the console with the next poll of the list.
    bool vu = false;
    for (const auto limite = essai::dans (essai::delai); ! vu && essai::Horloge::now() < limite;)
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

// What the Auto measures of the reference signals, kept as text: passage statistics, tone
// profile and category. A change of these regenerates them (SONADRIN_REGENERER_REFERENCES=1)
// and says so in its commit.

#include "autoreglage/mesures/Categorie.h"
#include "autoreglage/mesures/Passage.h"
#include "autoreglage/mesures/Timbre.h"
#include "commun/Nombres.h"
#include "tests/Signaux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace ar = quelmor::autoreglage;

namespace
{
// Length handed to the generator of each signal. The measures depend on it, so changing it means
// regenerating the stored text.
constexpr double duree = 3.0; // s
constexpr double toleranceRelative = 1.0e-6;
constexpr double toleranceAbsolue = 1.0e-9;

using Mesures = std::map<juce::String, juce::String>;

/** Every measure of one signal at one rate, by name; numbers written exactly. */
Mesures mesurer (const essai::SignalDeReference& signal, double frequenceEch, bool mono)
{
    // `setSize` with its third argument true keeps the samples already there, so the mono version
    // is the first channel alone, not a mix of the channels.
    auto son = signal.generer (frequenceEch, duree);
    if (mono)
        son.setSize (1, son.getNumSamples(), true);

    // A signal named x gives keys under "x-44100." or "x-mono-22050.". The rate and the mono mark
    // keep the runs apart, since they all end up in one map.
    const juce::String prefixe = juce::String (signal.nom) + (mono ? "-mono" : "") + "-" + juce::String ((int) frequenceEch) + ".";
    Mesures m;
    const auto noter = [&] (const juce::String& nom, double v) { m[prefixe + nom] = quelmor::nombres::exact (v); };

    quelmor::Analyseur analyseur (frequenceEch);
    const auto stats = ar::mesurerPassage (son, frequenceEch, analyseur);
    noter ("trames", (double) stats.trames.size());
    // -1 stands for no frame at all: `front` on an empty list is undefined.
    noter ("premiereTrame", stats.trames.empty() ? -1.0 : (double) stats.trames.front());
    noter ("niveauMax", stats.niveauMax);
    noter ("partVoisee", stats.partVoisee);
    noter ("sautMedian", stats.sautMedian);
    noter ("partStable", stats.partStable);
    noter ("hauteurMediane", stats.hauteurMediane);
    noter ("hauteurBasse", stats.hauteurBasse);
    noter ("hauteurHaute", stats.hauteurHaute);
    noter ("clarteMediane", stats.clarteMediane);
    noter ("grille", (double) stats.grille.size());
    // One grid point in eight is kept. `k` indexes `grille` and `partHarmonique` alike, so the two
    // must run in parallel.
    for (size_t k = 0; k < stats.grille.size(); k += 8)
    {
        // Three digits make the map's text order follow the grid: 008 comes before 016 and 104,
        // where a bare 8 would sort after 104.
        const auto indice = juce::String ((int) k).paddedLeft ('0', 3);
        noter ("partHarmonique." + indice, stats.partHarmonique[k]);
        noter ("niveau." + indice, stats.spectreMoyen.niveau (stats.grille[k]));
    }

    const auto profil = ar::mesurerTimbre (son, frequenceEch);
    noter ("timbre.valide", profil.valide ? 1.0 : 0.0);
    noter ("timbre.bandesValides", profil.bandesValides ? 1.0 : 0.0);
    for (size_t b = 0; b < profil.parts.size(); ++b)
        noter ("timbre.part" + juce::String ((int) b), profil.parts[b]);

    // The letters of the name make `proches` compare a category as exact text, with no tolerance.
    const auto categorie = [] (ar::Categorie c) { return juce::String ((int) c) + " " + ar::nomAffiche (c); };
    m[prefixe + "categorie.son"] = categorie (ar::classerSon (profil));
    m[prefixe + "categorie.decidee"] = categorie (ar::decider ({}, stats, profil));
    m[prefixe + "sembleVoix"] = ar::sembleVoix (stats, profil) ? "oui" : "non";
    return m;
}

Mesures toutesLesMesures()
{
    Mesures toutes;
    // `merge` silently leaves behind a key that `toutes` already holds, so each run needs a prefix
    // of its own.
    for (const auto& s : essai::signauxDeReference)
        for (double f : { 44100.0, 96000.0 })
            toutes.merge (mesurer (s, f, false));
    toutes.merge (mesurer (essai::signauxDeReference[0], 22050.0, true)); // the demo, mono
    return toutes;
}

bool proches (const juce::String& a, const juce::String& b)
{
    if (a == b)
        return true;
    if (! a.containsOnly ("0123456789.-+e") || ! b.containsOnly ("0123456789.-+e"))
        return false;
    const double x = a.getDoubleValue(), y = b.getDoubleValue();
    return std::abs (x - y) <= toleranceAbsolue + toleranceRelative * std::max (std::abs (x), std::abs (y));
}

TEST (ReferencesMesures, MesuresInchangees)
{
    const auto mesures = toutesLesMesures();
    const auto fichier = essai::dossierReferences().getChildFile ("mesures.txt");

    // Writing mode returns before any comparison, so such a run says nothing about what changed.
    if (essai::regenererReferences())
    {
        juce::String texte;
        for (const auto& [nom, valeur] : mesures)
            texte << nom << " = " << valeur << "\n";
        ASSERT_TRUE (fichier.replaceWithText (texte, false, false, "\n")) << fichier.getFullPathName();
        return;
    }

    ASSERT_TRUE (fichier.existsAsFile()) << "référence absente : " << fichier.getFullPathName();
    Mesures stockees;
    for (const auto& ligne : juce::StringArray::fromLines (fichier.loadFileAsString()))
        if (ligne.contains (" = "))
            stockees[ligne.upToFirstOccurrenceOf (" = ", false, false)] = ligne.fromFirstOccurrenceOf (" = ", false, false);

    // The loop below walks the measured names and would miss a stored name that is no longer
    // measured; the sizes reveal it.
    EXPECT_EQ (stockees.size(), mesures.size());
    for (const auto& [nom, valeur] : mesures)
    {
        const auto trouvee = stockees.find (nom);
        if (trouvee == stockees.end())
            ADD_FAILURE() << nom << " absente de la référence";
        else
            EXPECT_TRUE (proches (valeur, trouvee->second)) << nom << " : " << valeur << " au lieu de " << trouvee->second;
    }
}
} // namespace

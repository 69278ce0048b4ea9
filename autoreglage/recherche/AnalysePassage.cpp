/*
 * Carries an Auto analysis from captured sound to settings, each stage feeding the next. Passages
 * with too little sound are refused first; then the statistics and the timbre profile lead to a
 * category, and the search receives the results. A refusal returns a `Resultat` with only `erreur`
 * filled, whereas a stop request leaves by exception.
 */
#include "autoreglage/recherche/AnalysePassage.h"

#include "autoreglage/mesures/Categorie.h"
#include "autoreglage/mesures/Passage.h"
#include "autoreglage/mesures/Timbre.h"
#include "autoreglage/recherche/Recherche.h"
#include "commun/Texte.h"

namespace quelmor::autoreglage
{
namespace
{
constexpr int tramesParPassageMin = 4; // a passage shorter than this many analyser frames says too little
constexpr size_t tramesActivesMin = 8;

Resultat refus (const char* texte)
{
    Resultat r;
    r.erreur = fr (texte);
    return r;
}

// Called after each long measurement, so a stop takes effect between stages. With a null flag the
// analysis cannot be interrupted.
void verifierArret (const OptionsCalcul& options)
{
    if (options.arret != nullptr && options.arret->load())
        throw CalculInterrompu();
}
} // namespace

Resultat analyserPassage (const juce::AudioBuffer<float>& passage, double frequenceEch,
                          const juce::String& nomPiste, float equilibre, float brillance,
                          const OptionsCalcul& options)
{
    if (passage.getNumChannels() < 1 || ! (frequenceEch > 0.0))
        return refus ("le son entendu est vide");

    Analyseur analyseur (frequenceEch);
    if (passage.getNumSamples() < tramesParPassageMin * analyseur.taille())
        return refus ("je n'ai pas entendu assez de son");

    const auto stats = mesurerPassage (passage, frequenceEch, analyseur);
    // Sufficient length is not enough: the measurement must also have yielded at least 8 frames.
    if (stats.trames.size() < tramesActivesMin)
        return refus ("je n'ai pas entendu assez de son");
    verifierArret (options);

    const auto profil = mesurerTimbre (passage, frequenceEch);
    verifierArret (options);

    const auto categorie = decider (nomPiste, stats, profil);
    return choisirReglages (passage, frequenceEch, stats, analyseur, categorie, equilibre, brillance, options);
}
} // namespace quelmor::autoreglage

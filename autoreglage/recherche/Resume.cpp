/*
 * Builds the French sentence that reports a settings search: category, setting and zone come
 * first, then one of three endings chosen from the kept candidates, the dropped count and the
 * reduction.
 */
#include "autoreglage/recherche/Resume.h"

#include "commun/Nombres.h"
#include "commun/Texte.h"

#include <cmath>

namespace quelmor::autoreglage
{
namespace
{
constexpr double reductionVisible = 0.3; // dB: less than this is reported as nothing standing out

/** One decimal with a French decimal comma. */
juce::String uneDecimale (double x) { return nombres::fixe (x, 1).replaceCharacter ('.', ','); }
} // namespace

juce::String texteFrequence (double frequence)
{
    if (frequence < 1000.0)
        return juce::String ((int) std::lround (frequence)) + " Hz";

    // Rounded to a tenth of a kHz before the form is chosen: 2460 Hz gives 2.5 and prints "2,5
    // kHz", while 1980 Hz gives 2.0 and prints "2 kHz".
    const double khz = std::round (frequence / 100.0) / 10.0;
    const bool entier = khz >= 10.0 || std::abs (khz - std::round (khz)) < 0.05;
    return (entier ? juce::String ((int) std::lround (khz)) : uneDecimale (khz)) + " kHz";
}

juce::String ecrireResume (Categorie categorie, const PaireReglage& reglage, const Zone& zone, const Issue& issue)
{
    auto texte = juce::String (estCategorieVoix (categorie) ? "Voix" : "Instrument");
    if (const auto nom = nomAffiche (categorie); nom.isNotEmpty())
        texte << " (" << nom << ")";
    texte << fr (" : Résonances ") << reglage.resonances << " %";
    if (reglage.profondeur != 100)
        texte << ", Profondeur " << reglage.profondeur << " %";
    texte << ", zone " << texteFrequence (zone.bas) << fr (" – ") << texteFrequence (zone.haut);

    // Candidates existed but none was kept; with no candidates at all, the last ending applies
    // instead.
    if (issue.gardes.empty() && issue.abandonnes > 0)
        return texte + fr (" → ce qui ressort ne bouge pas avec la correction (des notes ?) : réglage de base");

    // The non-empty test also protects the access to gardes[0] below; a kept candidate reduced by
    // only 0.2 dB falls through to the last ending.
    if (! issue.gardes.empty() && issue.reduction >= reductionVisible)
    {
        texte << fr (" → ~") << uneDecimale (issue.reduction) << fr (" dB retirés sur ce qui ressort (")
              << texteFrequence (issue.gardes[0].frequence);
        if (issue.gardes.size() >= 2)
            texte << ", " << texteFrequence (issue.gardes[1].frequence);
        return texte + ")";
    }
    return texte + fr (" → rien ne ressort nettement : réglage de base");
}
} // namespace quelmor::autoreglage

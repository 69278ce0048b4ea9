/*
 * Turns instances and their parameters into the French text the console prints. Strings received
 * from a member go through propre() before they join a line, and numbers go through texteNombre().
 * The listing and the parameter view both build on ligneInstance(), which itself starts with
 * designation().
 */
#include "outils/chef/Affichage.h"
#include "outils/Texte.h"

namespace quelmor::chef
{
namespace
{
constexpr int longueurMaximum = 120;
constexpr int chiffresCourts = 8;

bool coupeLaLigne (juce::juce_wchar c)
{
    // Covers the C0 and C1 controls, DEL, and Unicode's line and paragraph separators.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

juce::String guillemets (const juce::String& texte) { return fr ("« ") + propre (texte) + fr (" »"); }

juce::String nombreOuInconnu (const juce::var& v)
{
    // A value of another type, such as a string or a missing member, shows as "?" and not as a
    // misleading 0.
    return v.isInt() || v.isInt64() || v.isDouble() ? texteNombre ((double) v) : juce::String ("?");
}
} // namespace

juce::String propre (const juce::String& texte)
{
    juce::String resultat;
    int longueur = 0;
    for (auto p = texte.getCharPointer(); ! p.isEmpty(); ++longueur)
    {
        // Tested before the next character is read, so 120 characters pass whole and a 121st
        // brings the ellipsis instead.
        if (longueur == longueurMaximum)
            return resultat + fr ("…");
        const auto c = p.getAndAdvance();
        resultat += coupeLaLigne (c) ? juce::juce_wchar (' ') : c;
    }
    return resultat;
}

juce::String texteNombre (double valeur)
{
    auto t = juce::String (valeur, 4);
    // 12.5 goes from "12.5000" to "12.5", and 3 from "3.0000" to "3". The test for a point
    // protects the zeros of a whole number.
    if (t.containsChar ('.'))
        t = t.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    // A tiny negative such as -0.00001 rounds to "-0.0000" and would otherwise keep its sign.
    if (t == "-0")
        t = "0";
    return t.replaceCharacter ('.', ',');
}

juce::String designation (const Instance& instance)
{
    return juce::String (instance.numero) + " " + instance.id.substring (0, chiffresCourts);
}

juce::String ligneInstance (const Instance& instance)
{
    return designation (instance) + " piste " + guillemets (instance.piste) + fr (" hôte ") + guillemets (instance.logiciel);
}

juce::String texteListe (const std::vector<Instance>& instances)
{
    juce::StringArray lignes;
    lignes.add (fr ("Instances connectées : ") + juce::String ((int) instances.size()));
    for (const auto& i : instances)
        lignes.add (ligneInstance (i));
    return lignes.joinIntoString ("\n");
}

juce::String texteParametres (const Instance& instance)
{
    juce::StringArray lignes;
    lignes.add (fr ("Instance ") + ligneInstance (instance));

    // The list is whatever the member sent: entries that are not objects are skipped.
    if (const auto* liste = instance.parametres.getArray(); liste != nullptr)
        for (const auto& p : *liste)
            if (p.getDynamicObject() != nullptr)
                lignes.add ("  " + propre (p["id"].toString()) + " (" + propre (p["nom"].toString()) + ") : "
                            + propre (p["texte"].toString()) + " ; brut " + nombreOuInconnu (p["brut"])
                            + fr (" ; normalisé ") + nombreOuInconnu (p["valeur"]));

    if (lignes.size() == 1)
        lignes.add (fr ("  (aucun paramètre reçu)"));
    return lignes.joinIntoString ("\n");
}
} // namespace quelmor::chef

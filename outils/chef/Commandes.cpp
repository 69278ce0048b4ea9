/*
 * Turns one raw console line into a Commande: the bytes are checked, split into words, matched
 * against a table of verbs, then counted, and a setting also has its number parsed. The first step
 * that fails ends the work with a Commande of Genre::erreur, whose text carries no "Erreur : "
 * prefix because the caller adds it. One table decides which spellings are known, how many
 * arguments they take and which usage an error quotes. Nothing is kept between two lines. The help
 * texts are written by hand beside that table, so a new verb has to be added in both places.
 */
#include "outils/chef/Commandes.h"
#include "outils/Texte.h"

#include "reseau/Port.h"
#include "commun/Nombres.h"
#include "commun/Utf8.h"

#include <cmath>

namespace quelmor::chef
{
namespace
{
using Genre = Commande::Genre;

// minimum and maximum count the words after the verb, not the verb itself.
struct Verbe
{
    const char* mots; // the word, then its other spellings
    Genre genre;
    int minimum, maximum;
    const char* usage;
};

// Spellings are separated by spaces, so one can't contain a space. The 3 and 4 of "regler" are
// what lets lireReglage index its words without checking them again.
const Verbe verbes[] = {
    { "liste l", Genre::liste, 0, 0, "liste" },
    { "voir v", Genre::voir, 1, 1, "voir <instance>" },
    { "regler régler r", Genre::regler, 3, 4, "regler <instance> <paramètre> <valeur> [normalise]" },
    { "aide ? help", Genre::aide, 0, 0, "aide" },
    { "quitter q", Genre::quitter, 0, 0, "quitter" },
};

Commande erreur (const juce::String& texte)
{
    Commande c;
    c.genre = Genre::erreur;
    c.erreur = texte;
    return c;
}

// Matches whole words only, whatever their case: "l" finds "liste" but "lis" finds nothing. The
// result points into the static table, so it stays valid, and is null for an unknown word.
const Verbe* trouverVerbe (const juce::String& mot)
{
    for (const auto& v : verbes)
        if (juce::StringArray::fromTokens (fr (v.mots), false).contains (mot, true))
            return &v;
    return nullptr;
}

// Relies on analyser having counted the arguments: mots holds the verb and three or four words, so
// indexes 1 to 3 exist, and a size of 5 means the optional last word was typed.
Commande lireReglage (const juce::StringArray& mots)
{
    Commande c;
    c.genre = Genre::regler;
    c.instance = mots[1];
    c.parametre = mots[2];

    if (mots.size() == 5)
    {
        if (! mots[4].equalsIgnoreCase ("normalise") && ! mots[4].equalsIgnoreCase (fr ("normalisé")))
            return erreur (fr ("« ") + mots[4] + fr (" » : seul « normalise » peut suivre la valeur."));
        c.normalise = true;
    }

    if (! lireNombre (mots[3], c.valeur))
        return erreur (fr ("« ") + mots[3] + fr (" » n'est pas un nombre."));

    // Both ends are accepted: 0 and 1 pass, 1,5 is refused. Without "normalise" the value goes on
    // unbounded, since the parameter's own range isn't known here.
    if (c.normalise && (c.valeur < 0.0 || c.valeur > 1.0))
        return erreur (fr ("une valeur normalisée va de 0 à 1, pas « ") + mots[3] + fr (" »."));
    return c;
}
} // namespace

bool lireNombre (const juce::String& texte, double& valeur)
{
    // The comma becomes a point before any check, so "0,25" reads as 0.25, while "1,234.5" ends up
    // with two points and is refused below.
    const auto t = texte.replaceCharacter (',', '.');
    const auto chiffres = t.trimCharactersAtStart ("+-");
    // The difference in length is the number of leading signs: "-5" gives 1 and passes, "+-5"
    // gives 2 and fails. With no point both searches return -1 and agree, so whole numbers pass;
    // ".5" and "5." pass too, but not "." alone.
    if (t.length() - chiffres.length() > 1 || chiffres.isEmpty() || chiffres == "."
        || ! chiffres.containsOnly ("0123456789.") || chiffres.indexOfChar ('.') != chiffres.lastIndexOfChar ('.'))
        return false;

    valeur = nombres::lire (t);
    // Enough digits overflow a double to infinity, which the character checks can't see. valeur
    // has already been overwritten by then, so a caller must test the result before using it.
    return std::isfinite (valeur);
}

Commande analyser (const std::string& ligne)
{
    // Done first because fromUTF8 expects valid UTF-8, and the errors below quote the typed words
    // back.
    if (! estUtf8 (ligne.data(), (int) ligne.size()))
        return erreur (fr ("ligne illisible : ce n'est pas du texte UTF-8."));

    // "\r" is a separator so that lines ending in CRLF leave nothing stuck to the last word. Runs
    // of separators produce empty strings, removed here so that "voir   3" still counts one
    // argument.
    auto mots = juce::StringArray::fromTokens (juce::String::fromUTF8 (ligne.data(), (int) ligne.size()), " \t\r\n", "");
    mots.removeEmptyStrings();
    if (mots.isEmpty())
        return {};

    const auto* verbe = trouverVerbe (mots[0].toLowerCase());
    if (verbe == nullptr)
        return erreur (fr ("commande inconnue : « ") + mots[0] + fr (" ». Tapez « aide » pour la liste des commandes."));

    const int arguments = mots.size() - 1;
    if (arguments < verbe->minimum || arguments > verbe->maximum)
        return erreur (fr ("« ") + mots[0] + fr (" » s'écrit : ") + fr (verbe->usage));

    if (verbe->genre == Genre::regler)
        return lireReglage (mots);

    Commande c;
    c.genre = verbe->genre;
    // For verbs without arguments this index is past the end, where StringArray gives an empty
    // string, so instance simply stays empty.
    c.instance = mots[1];
    return c;
}

juce::String texteCommandes()
{
    return fr ("Commandes (une par ligne) :\n"
               "  liste                              les instances connectées, une par ligne :\n"
               "                                     numéro, identifiant court, piste, hôte\n"
               "  voir <instance>                    les paramètres d'une instance\n"
               "  regler <instance> <paramètre> <valeur>\n"
               "                                     règle un paramètre dans son unité\n"
               "                                     (exemple : regler 1 profondeur 150)\n"
               "  regler <instance> <paramètre> <valeur> normalise\n"
               "                                     règle un paramètre par sa valeur normalisée,\n"
               "                                     de 0 à 1 (exemple : regler 1 bas 0,25 normalise)\n"
               "  aide                               ce texte\n"
               "  quitter                            ferme les connexions et quitte\n"
               "\n"
               "Une instance se désigne par son numéro dans la liste, ou par le début de son\n"
               "identifiant quand ce n'est pas aussi un numéro de la liste. Un paramètre se désigne\n"
               "par son identifiant, tel que « voir » l'affiche. Les décimales s'écrivent avec une\n"
               "virgule ou un point.");
}

juce::String texteAide()
{
    // The last port is inclusive, hence the -1: six ports from 5000 would end at 5005. The word
    // "six" in the text below is fixed and doesn't follow nombrePorts.
    const juce::String premier (reseau::portParDefaut), dernier (reseau::portParDefaut + reseau::nombrePorts - 1);

    return fr ("sonadrin-chef : la console du chef du réseau local des instances de Sonadrin.\n"
               "\n"
               "Usage : sonadrin-chef [--aide | --version]\n"
               "\n"
               "Le chef écoute sur 127.0.0.1 (jamais sur le réseau), sur le premier port libre parmi\n"
               "six ports consécutifs, de ")
         + premier + fr (" à ") + dernier
         + fr (" par défaut. La variable d'environnement\n"
               "QUELMOR_PORT_ESSAI donne un autre premier port ; les instances doivent voir la même.\n"
               "Les instances de Sonadrin de cet ordinateur s'y connectent d'elles-mêmes : leurs\n"
               "arrivées, leurs changements de piste et leurs départs s'affichent au fil de l'eau.\n"
               "La fin de l'entrée standard arrête le chef, comme « quitter ».\n"
               "\n")
         + texteCommandes() + "\n";
}
} // namespace quelmor::chef

/*
 * Reads command-line words into an Arguments in two passes. The loop takes them left to right,
 * stores each option in its field and sets bare words aside. The checks after it judge which
 * options go together, and have to wait for the end because options may come in any order. The
 * first problem met ends the reading with its French message, and fields filled before it keep
 * their new values. Batch mode has its own short set of rules and returns before those for a
 * single render.
 */
#include "outils/rendu/Arguments.h"
#include "outils/Texte.h"

#include "editeur/SonadrinEditor.h"
#include "processeur/parametres/Parametres.h"

namespace quelmor::rendu
{
namespace
{
bool estParametre (const juce::String& identifiant)
{
    for (auto* id : parametres::ordre)
        if (identifiant == id)
            return true;
    return false;
}

// Takes digits only, though spaces around them are allowed: " 12 " gives 12, while "-5", "+5" and
// "1.5" are refused. The limit of nine digits keeps the largest value, 999999999, within an int,
// so the conversion cannot overflow. `valeur` is left alone on refusal.
bool lireEntier (const juce::String& texte, int& valeur)
{
    const auto t = texte.trim();
    if (t.isEmpty() || ! t.containsOnly ("0123456789") || t.length() > 9)
        return false;
    valeur = t.getIntValue();
    return true;
}
/** "LARGEURxHAUTEUR" within the sizes the window takes. */
bool lireTaille (const juce::String& texte, int& largeur, int& hauteur)
{
    // Cut at the first lowercase x: "700x480" gives 700 and 480. With "700x480x2" the second half
    // is "480x2", which lireEntier refuses for its x.
    const auto l = texte.upToFirstOccurrenceOf ("x", false, false);
    const auto h = texte.fromFirstOccurrenceOf ("x", false, false);
    if (! texte.contains ("x") || ! lireEntier (l, largeur) || ! lireEntier (h, hauteur))
        return false;
    return largeur >= SonadrinEditor::largeurMin && largeur <= SonadrinEditor::largeurMax
           && hauteur >= SonadrinEditor::hauteurMin && hauteur <= SonadrinEditor::hauteurMax;
}
} // namespace

juce::String lireArguments (const juce::StringArray& mots, Arguments& arguments)
{
    juce::StringArray positionnels;

    for (int i = 0; i < mots.size(); ++i)
    {
        const auto& mot = mots[i];

        if (mot == "--aide" || mot == "--help" || mot == "-h")
        {
            arguments.aide = true;
            continue;
        }

        if (mot == "--version")
        {
            arguments.version = true;
            continue;
        }

        if (mot == "--analyse")
        {
            arguments.analyse = true;
            continue;
        }

        if (mot == "--auto")
        {
            arguments.automatique = true;
            continue;
        }

        if (mot == "--recursif" || mot == "--ecraser" || mot == "--silencieux")
        {
            (mot == "--recursif" ? arguments.recursif : mot == "--ecraser" ? arguments.ecraser : arguments.silencieux) = true;
            continue;
        }

        // -j N, or -jN as make takes it.
        if (mot.startsWith ("-j"))
        {
            // "-j8" carries its number, so substring (2) gives "8"; a bare "-j" takes the next
            // word and moves `i` past it.
            const bool colle = mot.length() > 2;
            if (! colle && i + 1 >= mots.size())
                return fr ("L'option « -j » attend un nombre de rendus en parallèle.");
            const auto valeur = colle ? mot.substring (2) : mots[++i];
            if (! lireEntier (valeur, arguments.travailleurs) || arguments.travailleurs < 1 || arguments.travailleurs > travailleursMaximum)
                return fr ("« -j » attend un nombre de rendus en parallèle de 1 à ") + juce::String (travailleursMaximum)
                     + fr (", pas « ") + valeur + fr (" ».");
            continue;
        }

        // A lone "-" counts as a file name, not as an option.
        if (! mot.startsWith ("-") || mot == "-")
        {
            positionnels.add (mot);
            continue;
        }

        // A word with a single dash, such as "-x", leaves `nom` empty, so it matches none of the
        // option names spelled out below.
        const auto nom = mot.startsWith ("--") ? mot.substring (2) : juce::String();

        if (nom != "bloc" && nom != "piste" && nom != "capture-editeur" && nom != "taille" && nom != "sortie"
            && ! estParametre (nom))
            return fr ("Option inconnue : « ") + mot + fr (" ».");

        if (i + 1 >= mots.size())
            return fr ("L'option « ") + mot + fr (" » attend une valeur.");

        // Taken whatever it looks like, so a negative setting such as "-6" is read as a value and
        // not as an option.
        const auto valeur = mots[++i];

        if (nom == "bloc")
        {
            if (! lireEntier (valeur, arguments.bloc) || arguments.bloc < 1 || arguments.bloc > blocMaximum)
                return fr ("La taille de bloc doit être un entier de 1 à ") + juce::String (blocMaximum)
                     + fr (", pas « ") + valeur + fr (" ».");
            continue;
        }

        if (nom == "capture-editeur")
        {
            // More than four characters are needed, since ".png" alone has no name before the
            // extension.
            if (! valeur.endsWithIgnoreCase (".png") || valeur.length() <= 4)
                return fr ("L'image de « --capture-editeur » doit être un fichier .png, pas « ") + valeur + fr (" ».");
            arguments.capture = valeur;
            continue;
        }

        if (nom == "taille")
        {
            if (! lireTaille (valeur, arguments.largeur, arguments.hauteur))
                return fr ("La taille s'écrit LARGEURxHAUTEUR, de ") + juce::String (SonadrinEditor::largeurMin) + "x"
                     + juce::String (SonadrinEditor::hauteurMin) + fr (" à ") + juce::String (SonadrinEditor::largeurMax) + "x"
                     + juce::String (SonadrinEditor::hauteurMax) + fr (", pas « ") + valeur + fr (" ».");
            // The width and height have defaults, so only this flag tells the later check that a
            // size was typed.
            arguments.tailleDonnee = true;
            continue;
        }

        if (nom == "sortie")
        {
            // estLot knows batch mode by a non-empty folder, so an empty one let through would
            // pass for a single render.
            if (valeur.isEmpty())
                return fr ("« --sortie » attend un dossier.");
            arguments.dossierSortie = valeur;
            continue;
        }

        if (nom == "piste")
        {
            arguments.piste = valeur;
            arguments.pisteDonnee = true;
            continue;
        }

        // What is left is a parameter ID. Repeats are kept in the order typed, and the text goes
        // in unchecked.
        arguments.reglages.push_back ({ nom, valeur });
    }

    // Here each bare word is an input, with no limit of two. Asking for help or the version lifts
    // the need for one.
    if (estLot (arguments))
    {
        if (arguments.analyse || arguments.capture.isNotEmpty())
            return fr ("« --sortie » rend des fichiers : il ne va ni avec « --analyse » ni avec « --capture-editeur ».");
        if (positionnels.isEmpty() && ! arguments.aide && ! arguments.version)
            return fr ("« --sortie » attend au moins une entrée : des fichiers ou des dossiers.");
        arguments.entrees = positionnels;
        return {};
    }

    // `travailleurs` stays at its default 0 unless -j was given, as -j refuses values below 1.
    if (arguments.recursif || arguments.ecraser || arguments.travailleurs > 0)
        return fr ("« ") + juce::String (arguments.recursif ? "--recursif" : arguments.ecraser ? "--ecraser" : "-j")
             + fr (" » ne sert qu'avec « --sortie DOSSIER », qui rend plusieurs fichiers.");

    if (positionnels.size() > 2)
        return fr ("Trop de fichiers : « ") + positionnels[2]
             + fr (" » est de trop (un fichier d'entrée et un fichier de sortie au plus, ou « --sortie DOSSIER » pour plusieurs).");

    if (arguments.analyse && arguments.automatique)
        return fr ("« --analyse » et « --auto » ne vont pas ensemble : l'une ne fait qu'écouter, "
                   "l'autre règle puis rend.");

    if (arguments.pisteDonnee && ! arguments.analyse && ! arguments.automatique)
        return fr ("L'option « --piste » ne sert qu'avec « --analyse » ou « --auto ».");

    if (arguments.tailleDonnee && arguments.capture.isEmpty())
        return fr ("L'option « --taille » ne sert qu'avec « --capture-editeur ».");

    if (arguments.capture.isNotEmpty())
    {
        if (arguments.analyse || arguments.automatique)
            return fr ("« --capture-editeur » ne va ni avec « --analyse » ni avec « --auto ».");
        if (positionnels.size() > 1)
            return fr ("« --capture-editeur » n'écrit que l'image : « ") + positionnels[1] + fr (" » est de trop.");
    }

    if (arguments.analyse && ! arguments.aide)
    {
        if (positionnels.isEmpty())
            return fr ("« --analyse » attend le fichier à analyser.");
        if (positionnels.size() > 1)
            return fr ("« --analyse » ne rend rien : « ") + positionnels[1] + fr (" » est de trop.");
        if (! arguments.reglages.empty())
            return fr ("« --analyse » ne rend rien : les réglages comme « --") + arguments.reglages.front().identifiant
                 + fr (" » n'y servent pas.");
    }

    // StringArray gives an empty string past its end, so no size check is needed: with no file
    // names both fields end up empty, with one only the output does.
    arguments.entree = positionnels[0];
    arguments.sortie = positionnels[1];
    return {};
}
} // namespace quelmor::rendu

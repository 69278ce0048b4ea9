/*
 * Turns the texts typed on the command line into parameter values, and parameter values back into
 * French text. appliquerReglages finds each parameter by its identifier, reads the text according
 * to the parameter's kind and sends the result down the path a host would use. decrireReglages
 * reads the current values back as lines, and texteAide takes ranges and defaults from the same
 * parameter objects. Nothing is kept between calls: the state lives in the tree passed in, and an
 * error comes back as a French sentence.
 */
#include "outils/rendu/ReglagesSaisis.h"
#include "outils/Texte.h"

#include "commun/Nombres.h"
#include "processeur/parametres/Parametres.h"

#include <cmath>

namespace quelmor::rendu
{
namespace
{
// Width in characters of the left column, shared by the settings list and the help. paddedRight
// adds spaces but never cuts: "  --capture-editeur IMAGE" has 25 characters and gets 5 spaces.
constexpr int largeurNom = 30;

#if JUCE_USE_FLAC
 // A macro and not a constant, because texteAide glues it to the string literals around it at
 // compile time.
 #define SONADRIN_FORMATS "WAV, AIFF ou FLAC"
 #define SONADRIN_SANS_FLAC ""
#else
 // The Windows build has no FLAC library to link.
 #define SONADRIN_FORMATS "WAV ou AIFF"
 // Carries its own line break: the help adds none for it, and the break that follows it there
 // makes the blank line.
 #define SONADRIN_SANS_FLAC "Cette version pour Windows ne lit pas le FLAC : convertissez-le d'abord en WAV.\n"
#endif

// Reads a whole text as a number, with a comma or a point for the decimals: " 1,5 " is trimmed,
// becomes "1.5" and gives 1.5. On failure `valeur` keeps what it held.
bool lireNombre (const juce::String& texte, float& valeur)
{
    // A French user may well write "1,5". JUCE reads numbers in the classic locale, so the
    // point means the same under any locale the user has.
    const double v = nombres::lireTout (texte.trim().replaceCharacter (',', '.'));
    // NaN is how the parser reports a text that is no number. It has to be caught before jlimit,
    // whose comparisons are false for NaN and would let it through to the parameter.
    if (std::isnan (v))
        return false;

    // Out-of-range values go to the nearest limit anyway: keep them within a float.
    valeur = (float) juce::jlimit (-1.0e9, 1.0e9, v);
    return true;
}

// Takes the words of a switch, ignoring case and surrounding blanks: " Oui" gives true, "0" gives
// false. Other words, such as "on", are refused and leave `valeur` as it was.
bool lireOuiNon (const juce::String& texte, bool& valeur)
{
    const auto t = texte.trim().toLowerCase();
    if (t == "1" || t == "oui")
        valeur = true;
    else if (t == "0" || t == "non")
        valeur = false;
    else
        return false;
    return true;
}

// Adds the unit after a space, and no trailing space when the parameter has no label.
juce::String avecUnite (const juce::RangedAudioParameter& p, const juce::String& texte)
{
    const auto unite = p.getLabel();
    return unite.isEmpty() ? texte : texte + " " + unite;
}

// Expects the normalised value, 0 to 1, not the plain one. A switch reads "oui" only above 0.5, so
// exactly 0.5 is "non".
juce::String texteValeur (const juce::RangedAudioParameter& p, float normalisee)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr)
        return normalisee > 0.5f ? "oui" : "non";
    // The 0 asks for the text without a length limit.
    return avecUnite (p, p.getText (normalisee, 0));
}

// What the help shows after the option's name: the choices themselves, the four words lireOuiNon
// takes, or "N" for a number.
juce::String valeursPossibles (const juce::RangedAudioParameter& p)
{
    if (auto* choix = dynamic_cast<const juce::AudioParameterChoice*> (&p))
        return choix->choices.joinIntoString ("|");
    if (dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr)
        return "0|1|oui|non";
    return "N";
}
} // namespace

// Works through the list in order and stops at the first error. The settings before the faulty one
// are already applied by then and are not undone, so a caller should give up on an error. An
// identifier given twice is set twice, and the last one stays.
juce::String appliquerReglages (juce::AudioProcessorValueTreeState& parametres,
                                const std::vector<Reglage>& reglages)
{
    for (const auto& r : reglages)
    {
        auto* p = parametres.getParameter (r.identifiant);
        if (p == nullptr)
            return fr ("Paramètre inconnu : « ") + r.identifiant + fr (" ».");

        // Plain value in the parameter's own terms: an index for a choice, 0 or 1 for a switch,
        // the typed number otherwise. The three branches only fill it in; one call after them
        // normalises it.
        float valeur = 0.0f;

        if (auto* choix = dynamic_cast<juce::AudioParameterChoice*> (p))
        {
            // `true` makes the search ignore case. With the choices A, B and C, " b" gives index
            // 1; a text that matches none gives -1, and the message then lists the choices.
            const int indice = choix->choices.indexOf (r.texte.trim(), true);
            if (indice < 0)
                return fr ("Valeur inconnue pour --") + r.identifiant + fr (" : « ") + r.texte
                     + fr (" » (valeurs possibles : ") + choix->choices.joinIntoString (", ") + ").";
            valeur = (float) indice;
        }
        else if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr)
        {
            bool oui = false;
            if (! lireOuiNon (r.texte, oui))
                return fr ("--") + r.identifiant + fr (" attend 0, 1, oui ou non, pas « ") + r.texte
                     + fr (" ».");
            valeur = oui ? 1.0f : 0.0f;
        }
        else if (! lireNombre (r.texte, valeur))
        {
            return fr ("--") + r.identifiant + fr (" attend un nombre, pas « ") + r.texte + fr (" ».");
        }

        // setValueNotifyingHost wants a normalised value, hence the conversion through the
        // parameter's own range. For a choice of three entries, whose range is 0 to 2, index 1
        // becomes 0.5.
        p->setValueNotifyingHost (p->convertTo0to1 (valeur));
    }

    return {};
}

// Only builds the list of identifiers in host order; the overload below makes the lines, so both
// lists look the same.
juce::StringArray decrireReglages (juce::AudioProcessorValueTreeState& parametres)
{
    juce::StringArray identifiants;
    for (auto* id : parametres::ordre)
        identifiants.add (id);
    return decrireReglages (parametres, identifiants);
}

// The result can be shorter than `identifiants`, since an unknown one adds no line: don't pair the
// two by index.
juce::StringArray decrireReglages (juce::AudioProcessorValueTreeState& parametres,
                                   const juce::StringArray& identifiants)
{
    juce::StringArray lignes;
    for (const auto& id : identifiants)
        if (auto* p = parametres.getParameter (id))
        {
            // Hosts show the switch as on/off; the tool answers in the words it accepts.
            const auto valeur = dynamic_cast<juce::AudioParameterBool*> (p) != nullptr
                                    ? texteValeur (*p, p->getValue())
                                    : avecUnite (*p, p->getCurrentValueAsText());
            lignes.add (p->getName (100).paddedRight (' ', largeurNom) + valeur);
        }
    return lignes;
}

// Needs a live parameter tree, because the option lines are built from it. It reads limits and
// defaults, not current values, so settings already applied don't change the text.
juce::String texteAide (juce::AudioProcessorValueTreeState& parametres)
{
    juce::String t;
    t << fr ("Utilisation : sonadrin-rendu [options] [entrée [sortie]] [options]\n"
                "           sonadrin-rendu [options] ENTRÉE… --sortie DOSSIER\n"
                "           sonadrin-rendu --auto [--piste NOM] [options] [entrée [sortie]]\n"
                "           sonadrin-rendu --analyse entrée [--piste NOM]\n"
                "           sonadrin-rendu --capture-editeur IMAGE.png [--taille LxH] [options] [entrée]\n"
                "\n"
                "Passe un fichier audio (" SONADRIN_FORMATS ") dans Sonadrin hors temps réel, comme le\n"
                "ferait un hôte, et écrit le résultat dans le même format, à la même fréquence, avec la\n"
                "même résolution, le même nombre de canaux (1 ou 2) et la même durée. La latence est\n"
                "compensée : le résultat est calé sur l'entrée.\n"
                SONADRIN_SANS_FLAC
                "\n"
                "Sans sortie, le résultat s'appelle <entrée>-corrige.<ext>, à côté de l'entrée ; un\n"
                "fichier existant est remplacé.\n"
                "Sans entrée, un signal de démonstration est écrit dans le dossier courant\n"
                "(sonadrin-demo.wav), puis traité (sonadrin-demo-corrige.wav).\n"
                "\n"
                "Avec --sortie DOSSIER, chaque entrée (un fichier, ou un dossier : ses fichiers audio)\n"
                "est rendue dans DOSSIER sous son propre nom et dans son propre format, plusieurs\n"
                "fichiers à la fois. Un fichier déjà présent dans DOSSIER est laissé tel quel, sauf\n"
                "avec --ecraser ; une sortie qui tomberait sur une entrée arrête tout avant de\n"
                "commencer. Chaque option vaut pour chaque fichier ; avec --auto, l'Auto écoute chaque\n"
                "fichier pour lui-même et lui donne pour nom de piste son nom sans l'extension, sauf\n"
                "--piste. Un fichier illisible est signalé et les autres continuent ; un bilan\n"
                "termine.\n"
                "\n"
                "L'avancement s'affiche sur la sortie d'erreur : une ligne qui se met à jour dans un\n"
                "terminal, une ligne par fichier fini ailleurs. Ctrl+C arrête proprement : les\n"
                "fichiers finis restent, rien d'inachevé (les sorties s'écrivent sous un nom\n"
                "provisoire, <sortie>.partiel, renommé une fois complet).\n"
                "\n"
                "Options, avant ou après les fichiers :\n");

    for (auto* id : parametres::ordre)
        if (auto* p = parametres.getParameter (id))
        {
            // The option and its possible values fill the left column, and the parameter's display
            // name, up to 100 characters, starts the right one.
            auto ligne = ("  --" + juce::String (id) + " " + valeursPossibles (*p)).paddedRight (' ', largeurNom)
                       + p->getName (100);

            // Only a float needs its limits spelled out, as choices and switches already list
            // their values. The normalised ends 0 and 1 are turned into text by the parameter
            // itself, so the limits appear in its own unit.
            if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr)
                ligne << fr (", de ") << texteValeur (*p, 0.0f) << fr (" à ") << texteValeur (*p, 1.0f);

            // getDefaultValue is normalised too, which is the form texteValeur expects.
            ligne << fr (" (défaut : ") << texteValeur (*p, p->getDefaultValue()) << ")\n";
            t << ligne;
        }

    // These options belong to the tool and not to the processor, so they are written by hand and
    // must be kept in step with the argument parser. Each continuation line starts with an empty
    // string padded to the column width, which aligns it under the text above.
    t << juce::String ("  --auto").paddedRight (' ', largeurNom)
      << fr ("Comme le bouton Auto : écoute les 6 premières secondes de son de\n")
      << juce::String().paddedRight (' ', largeurNom)
      << fr ("l'entrée (ou de la démonstration), affiche son résumé et les six\n")
      << juce::String().paddedRight (' ', largeurNom)
      << fr ("réglages choisis, puis rend le fichier avec eux. Les réglages donnés\n")
      << juce::String().paddedRight (' ', largeurNom)
      << fr ("sur la ligne de commande, avant ou après --auto, l'emportent toujours\n")
      << juce::String().paddedRight (' ', largeurNom)
      << fr ("sur ceux de l'Auto ; --equilibre et --brillance guident son choix.\n")
      << juce::String ("  --analyse").paddedRight (' ', largeurNom)
      << fr ("N'écrit rien : écoute les 6 premières secondes de son de l'entrée\n")
      << juce::String().paddedRight (' ', largeurNom)
      << fr ("comme le bouton Auto, et affiche leurs mesures et la catégorie\n")
      << juce::String ("  --piste NOM").paddedRight (' ', largeurNom)
      << fr ("Avec --analyse ou --auto : le nom de piste donné par l'hôte\n")
      << juce::String().paddedRight (' ', largeurNom)
      << fr ("(défaut : aucun ; avec --sortie, le nom de chaque fichier sans son\n")
      << juce::String().paddedRight (' ', largeurNom)
      << fr ("extension)\n")
      << juce::String ("  --sortie DOSSIER").paddedRight (' ', largeurNom)
      << fr ("Rend toutes les entrées dans ce dossier, créé au besoin\n")
      << juce::String ("  --recursif").paddedRight (' ', largeurNom)
      << fr ("Avec --sortie : les sous-dossiers des dossiers donnés aussi, leur\n")
      << juce::String().paddedRight (' ', largeurNom)
      << fr ("arborescence recréée dans DOSSIER (jamais DOSSIER lui-même)\n")
      << juce::String ("  -j N").paddedRight (' ', largeurNom)
      << fr ("Avec --sortie : N fichiers rendus à la fois, de 1 à ") << travailleursMaximum
      << fr ("\n") << juce::String().paddedRight (' ', largeurNom)
      << fr ("(défaut : un par cœur, ici ") << juce::SystemStats::getNumCpus() << ")\n"
      << juce::String ("  --ecraser").paddedRight (' ', largeurNom)
      << fr ("Avec --sortie : remplace aussi les fichiers déjà rendus\n")
      << juce::String ("  --silencieux").paddedRight (' ', largeurNom)
      << fr ("N'affiche que les erreurs\n")
      << juce::String ("  --capture-editeur IMAGE").paddedRight (' ', largeurNom)
      << fr ("N'écrit que cette image : passe l'entrée (ou la démonstration) dans\n")
      << juce::String().paddedRight (' ', largeurNom)
      << fr ("Sonadrin, puis dessine la fenêtre du greffon telle qu'elle est alors\n")
      << juce::String ("  --taille LxH").paddedRight (' ', largeurNom)
      << fr ("Avec --capture-editeur : la taille de la fenêtre, de 560x400 à\n")
      << juce::String().paddedRight (' ', largeurNom)
      << fr ("1300x900 (défaut : 700x480)\n")
      << juce::String ("  --bloc N").paddedRight (' ', largeurNom)
      << fr ("Taille des blocs de l'hôte, de 1 à ") << blocMaximum << fr (" (défaut : ")
      << blocParDefaut << ")\n"
      << juce::String ("  --version").paddedRight (' ', largeurNom)
      << fr ("Affiche la version\n")
      << juce::String ("  --aide, --help, -h").paddedRight (' ', largeurNom)
      << fr ("Affiche cette aide\n"
                "\n"
                "Les valeurs s'écrivent dans l'unité du paramètre (fréquences en Hz, décimales avec\n"
                "une virgule ou un point) ; hors limites, elles sont ramenées à la limite la plus proche.\n"
                "\n"
                "Codes de sortie : 0 tout est rendu (ou était déjà là), 1 un fichier au moins n'a pas\n"
                "pu l'être, 2 la ligne de commande est fausse, 130 arrêt par Ctrl+C.\n");
    return t;
}
} // namespace quelmor::rendu

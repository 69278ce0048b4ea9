/*
 * Command-line tool that draws the background picture and writes it as a JPEG. The arguments are
 * checked before the drawing starts, so a wrong command ends early and touches no file. The
 * finished image goes to ecrire, which returns an empty string or a message that executer turns
 * into the failure code.
 */
#include "outils/fond/Dessin.h"
#include "outils/Texte.h"

#include <iostream>

namespace
{
using quelmor::fr;
using quelmor::outils::codeEchec;
using quelmor::outils::codeUsage;

// About 94 KB: the grain that hides the gradient's banding survives, and no block shows.
constexpr float qualite = 0.88f;

int echouer (const juce::String& message, int code) { return quelmor::outils::echouer ("sonadrin-fond", message, code); }

juce::String texteAide()
{
    return fr ("sonadrin-fond : dessine l'image de fond de la fenêtre de Sonadrin.\n"
               "\n"
               "Usage : sonadrin-fond FICHIER.jpg\n"
               "\n"
               "Écrit l'image, ")
         + juce::String (quelmor::fond::largeur) + fr (" × ") + juce::String (quelmor::fond::hauteur)
         + fr (" pixels en JPEG, dans FICHIER.jpg (remplacé s'il existe).\n"
               "Le dessin ne dépend de rien : deux exécutions écrivent les mêmes octets.\n"
               "scripts/fond.sh s'en sert pour refaire editeur/ressources/fond.jpg.\n"
               "\n"
               "Options :\n"
               "  --aide, --help, -h   affiche cette aide\n");
}

/** Writes through a temporary file beside `sortie`, so that a failure leaves the old file. */
juce::String ecrire (const juce::Image& image, const juce::File& sortie)
{
    juce::TemporaryFile temporaire (sortie);
    {
        // This block ends flux's life, and so closes the file, before the temporary takes the
        // target's place.
        juce::FileOutputStream flux (temporaire.getFile());
        if (! flux.openedOk())
            return fr ("impossible d'écrire dans « ") + sortie.getParentDirectory().getFullPathName() + fr (" ».");

        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (qualite);
        if (! jpeg.writeImageToStream (image, flux) || ! flux.getStatus().wasOk())
            return fr ("échec de l'écriture de « ") + sortie.getFullPathName() + fr (" ».");
    }
    // Until this call the old file is untouched; on the returns above, temporaire's destructor
    // deletes the temporary file.
    if (! temporaire.overwriteTargetFileWithTemporary())
        return fr ("impossible de remplacer « ") + sortie.getFullPathName() + fr (" ».");
    return {};
}

int executer (const juce::StringArray& mots)
{
    // Noted in the loop and acted on after it: an unknown option beside --aide is still an error,
    // while the number of files is then not looked at.
    bool aide = false;
    juce::StringArray fichiers;
    for (const auto& mot : mots)
    {
        if (mot == "--aide" || mot == "--help" || mot == "-h")
            aide = true;
        else if (mot.startsWith ("-"))
            return echouer (fr ("Option inconnue : « ") + mot + fr (" »."), codeUsage);
        else
            fichiers.add (mot);
    }

    if (aide)
    {
        std::cout << texteAide().toStdString();
        return 0;
    }

    if (fichiers.isEmpty())
        return echouer (fr ("Il manque le fichier à écrire."), codeUsage);
    if (fichiers.size() > 1)
        return echouer (fr ("Argument inattendu : « ") + fichiers[1] + fr (" »."), codeUsage);

    // A relative name is taken from the current folder; getChildFile() returns an absolute path as
    // it is.
    const auto sortie = juce::File::getCurrentWorkingDirectory().getChildFile (fichiers[0]);
    // The comparison ignores case, so "fond.JPG" is accepted.
    if (! sortie.hasFileExtension ("jpg;jpeg"))
        return echouer (fr ("Le fichier doit finir par .jpg ou .jpeg, pas « ") + fichiers[0] + fr (" »."), codeUsage);
    // The command is well formed but cannot be carried out, hence codeEchec rather than codeUsage.
    if (! sortie.getParentDirectory().isDirectory())
        return echouer (fr ("dossier introuvable : « ") + sortie.getParentDirectory().getFullPathName() + fr (" »."), codeEchec);

    if (const auto erreur = ecrire (quelmor::fond::dessiner(), sortie); erreur.isNotEmpty())
        return echouer (erreur, codeEchec);

    std::cout << (sortie.getFullPathName() + fr (" : ") + juce::String (sortie.getSize()) + fr (" octets.\n")).toStdString();
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    return quelmor::outils::lancer ("sonadrin-fond", argc, argv, executer);
}

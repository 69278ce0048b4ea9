#include "outils/rendu/Lot.h"

#include "commun/Texte.h"
#include "outils/rendu/Rendu.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

namespace quelmor::rendu
{
namespace
{
juce::String guillemets (const juce::String& nom) { return fr ("« ") + nom + fr (" »"); }

/** A file a folder gives: one the renderer reads by its extension; hidden files are not. */
bool estSon (const juce::File& f, juce::AudioFormatManager& formats)
{
    return ! f.isHidden() && ! f.getFileName().startsWith (".") && formats.findFormatForFileExtension (f.getFileExtension()) != nullptr;
}

/** The audio files under `dossier`, by name, each with its path relative to `racine`. */
void lister (const juce::File& dossier, const juce::File& racine, const juce::File& dossierSortie, bool recursif,
             juce::AudioFormatManager& formats, std::vector<Travail>& travaux)
{
    auto enfants = dossier.findChildFiles (juce::File::findFilesAndDirectories, false);
    std::sort (enfants.begin(), enfants.end(),
               [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    for (const auto& f : enfants)
    {
        if (f.isDirectory())
        {
            // The output folder is never read, nor is a link that could lead back up the tree.
            if (recursif && f != dossierSortie && ! f.isSymbolicLink() && ! f.getFileName().startsWith ("."))
                lister (f, racine, dossierSortie, recursif, formats, travaux);
        }
        else if (estSon (f, formats))
        {
            const auto relatif = f.getRelativePathFrom (racine);
            travaux.push_back ({ f, dossierSortie.getChildFile (relatif), relatif });
        }
    }
}
} // namespace

juce::String planifier (const juce::StringArray& entrees, const juce::File& courant, const juce::File& dossierSortie,
                        bool recursif, bool ecraser, Plan& plan)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::vector<Travail> travaux;
    for (const auto& texte : entrees)
    {
        const auto e = courant.getChildFile (texte);
        if (e.isDirectory())
            lister (e, e, dossierSortie, recursif, formats, travaux);
        else if (e.existsAsFile())
            travaux.push_back ({ e, dossierSortie.getChildFile (e.getFileName()), texte });
        else
            plan.introuvables.add (texte);
    }

    // A file named twice (alone and in its folder) is rendered once.
    std::vector<Travail> uniques;
    for (const auto& t : travaux)
        if (std::none_of (uniques.begin(), uniques.end(), [&t] (const Travail& u) { return u.entree == t.entree; }))
            uniques.push_back (t);

    for (size_t i = 0; i < uniques.size(); ++i)
    {
        const auto& t = uniques[i];
        // An input is never overwritten.
        for (const auto& u : uniques)
            if (t.sortie == u.entree)
                return fr ("La sortie de ") + guillemets (t.nom) + fr (" serait écrite sur l'entrée ")
                     + guillemets (u.entree.getFullPathName()) + fr (" : choisir un autre dossier de sortie. Rien n'est rendu.");
        for (size_t j = 0; j < i; ++j)
            if (uniques[j].sortie == t.sortie)
                return guillemets (uniques[j].nom) + fr (" et ") + guillemets (t.nom) + fr (" s'écriraient tous deux dans ")
                     + guillemets (t.sortie.getFullPathName()) + fr (". Rien n'est rendu.");
    }

    for (auto& t : uniques)
    {
        const bool deja = t.sortie.existsAsFile() && ! ecraser;
        if (! deja)
            t.secondes = dureeDe (t.entree);
        (deja ? plan.deja : plan.travaux).push_back (t);
    }
    return {};
}
} // namespace quelmor::rendu

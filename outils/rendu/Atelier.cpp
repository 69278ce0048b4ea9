#include "outils/rendu/Atelier.h"

#include "commun/Texte.h"
#include "outils/rendu/Analyse.h"
#include "outils/rendu/ReglagesSaisis.h"
#include "outils/rendu/Rendu.h"

#include <algorithm>
#include <exception>
#include <sstream>
#include <thread>

namespace quelmor::rendu
{
namespace
{
/** One file, start to end, on the calling thread. */
Issue rendreFichier (const Travail& travail, const OptionsRendu& options, const Suivi& suivi)
{
    SonadrinProcessor processeur (nullptr, SonadrinProcessor::Reseau::aucun);
    // The reports a single render prints are not a batch's: it shows its progress instead.
    std::ostringstream journal;

    appliquerReglages (processeur.parametres, options.reglages);
    if (options.automatique)
    {
        const auto piste = options.pisteDonnee ? options.piste : travail.entree.getFileNameWithoutExtension();
        if (auto erreur = reglerAutomatiquement (processeur, travail.entree, piste, options.bloc, journal); erreur.isNotEmpty())
            return { erreur };
        // What the user typed wins over what the Auto chose, as in a single render.
        appliquerReglages (processeur.parametres, options.reglages);
    }

    if (! travail.sortie.getParentDirectory().createDirectory())
        return { fr ("impossible de créer le dossier « ") + travail.sortie.getParentDirectory().getFullPathName() + fr (" »") };

    auto erreur = rendre (processeur, travail.entree, travail.sortie, options.bloc, journal, suivi);
    return { erreur, suivi.arret != nullptr && suivi.arret->load() && erreur.isNotEmpty() };
}
} // namespace

std::vector<Issue> executerTravaux (const std::vector<Travail>& travaux, const OptionsRendu& options, int travailleurs,
                                    Progression& progression, const std::atomic<bool>& arret)
{
    // A file no worker gets to is one the interruption kept from starting.
    std::vector<Issue> issues (travaux.size(), Issue { {}, true });
    std::atomic<size_t> suivant { 0 };

    const auto travailler = [&] {
        for (;;)
        {
            const size_t i = suivant++;
            if (i >= travaux.size() || arret)
                return;
            const auto& t = travaux[i];
            progression.commencer ((int) i, t.nom, t.secondes);
            // Every percent is enough: blocks come thousands of times a second.
            double montre = 0.0;
            const auto avancer = [&progression, &montre, i] (double part) {
                if (part - montre >= 0.01)
                {
                    montre = part;
                    progression.avancer ((int) i, part);
                }
            };
            try
            {
                issues[i] = rendreFichier (t, options, { avancer, &arret });
            }
            catch (const std::exception& e)
            {
                issues[i] = { fr ("erreur inattendue : ") + e.what() };
            }
            if (issues[i].interrompu)
                progression.abandonner ((int) i);
            else
                progression.terminer ((int) i, issues[i].erreur);
        }
    };

    std::vector<std::thread> fils;
    const int n = std::max (1, std::min (travailleurs, (int) travaux.size()));
    for (int k = 1; k < n; ++k)
        fils.emplace_back (travailler);
    travailler();
    for (auto& f : fils)
        f.join();
    return issues;
}
} // namespace quelmor::rendu

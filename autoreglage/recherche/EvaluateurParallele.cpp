#include "autoreglage/recherche/EvaluateurParallele.h"

#include "autoreglage/recherche/AnalysePassage.h"

#include <algorithm>
#include <chrono>

namespace quelmor::autoreglage
{
namespace
{
// How often a wait for the helper's render looks at the owner's stop flag.
constexpr auto attenteArret = std::chrono::milliseconds (5);
} // namespace

EvaluateurParallele::EvaluateurParallele (Evaluateur& e, Analyseur& m, double frequence, int fils,
                                          const std::atomic<bool>* drapeau)
    : evaluateur (e), mesureur (m), frequenceEch (frequence), arret (drapeau)
{
    if (fils > 1)
        aide = std::thread ([this] { travailler(); });
}

EvaluateurParallele::~EvaluateurParallele()
{
    {
        const std::lock_guard<std::mutex> garde (verrou);
        fin = true;
        abandonAide = true;
    }
    signal.notify_all();
    if (aide.joinable())
        aide.join();
}

Evaluation EvaluateurParallele::evaluer (double x, const std::vector<double>& ensuite)
{
    if (arrete())
        throw CalculInterrompu();

    const auto reglage = paire (x);
    if (const auto* connue = evaluateur.memorisee (reglage))
        return *connue;

    Evaluation evaluation;
    if (! aide.joinable())
    {
        const auto apres = evaluateur.rendre (reglage, mesureur, arret);
        if (! apres)
            throw CalculInterrompu();
        evaluation = evaluateur.noter (*apres);
    }
    else
    {
        {
            const std::lock_guard<std::mutex> garde (verrou);
            plan.clear();
            for (const double suivant : ensuite)
                plan.push_back (paire (suivant));
            // A guess the search has moved past only holds the helper up.
            if (chezAide && *chezAide != reglage && std::find (plan.begin(), plan.end(), *chezAide) == plan.end())
                abandonAide = true;
        }
        signal.notify_all();
        evaluation = evaluateur.noter (spectre (reglage));
    }
    evaluateur.memoriser (reglage, evaluation);
    return evaluation;
}

void EvaluateurParallele::changerPics (std::vector<Pic> pics)
{
    evaluateur.changerPics (std::move (pics));
}

const SpectreCumule& EvaluateurParallele::spectre (const PaireReglage& reglage)
{
    std::unique_lock<std::mutex> garde (verrou);
    for (;;)
    {
        // Renders are never erased while the search runs, so the reference stays valid.
        if (const auto trouve = rendus.find (reglage); trouve != rendus.end())
            return trouve->second;

        // While the helper renders what is needed, this thread renders what may come after.
        auto aRendre = std::optional<PaireReglage> (reglage);
        if (chezAide == reglage)
        {
            aRendre = prochainLibre();
            if (! aRendre)
            {
                signal.wait_for (garde, attenteArret);
                if (arrete())
                    throw CalculInterrompu();
                continue;
            }
        }

        chezPrincipal = aRendre;
        garde.unlock();
        auto apres = evaluateur.rendre (*aRendre, mesureur, arret);
        garde.lock();
        chezPrincipal.reset();
        if (! apres)
            throw CalculInterrompu();
        rendus.emplace (*aRendre, std::move (*apres));
        signal.notify_all();
    }
}

std::optional<PaireReglage> EvaluateurParallele::prochainLibre() const
{
    for (const auto& reglage : plan)
        if (rendus.count (reglage) == 0 && chezPrincipal != reglage && chezAide != reglage)
            return reglage;
    return std::nullopt;
}

void EvaluateurParallele::travailler()
{
    Analyseur mesureurAide (frequenceEch);
    std::unique_lock<std::mutex> garde (verrou);
    for (;;)
    {
        signal.wait (garde, [this] { return fin || prochainLibre().has_value(); });
        if (fin)
            return;

        const auto reglage = *prochainLibre();
        chezAide = reglage;
        abandonAide = false;
        garde.unlock();

        // A failed guess costs nothing: the search renders the setting itself if it needs it.
        std::optional<SpectreCumule> apres;
        try
        {
            apres = evaluateur.rendre (reglage, mesureurAide, &abandonAide);
        }
        catch (...)
        {
        }

        garde.lock();
        chezAide.reset();
        if (apres)
            rendus.emplace (reglage, std::move (*apres));
        signal.notify_all();
    }
}
} // namespace quelmor::autoreglage

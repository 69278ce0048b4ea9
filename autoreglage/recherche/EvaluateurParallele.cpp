/*
 * Spreads rendering over worker threads while the memo and the scoring stay on the calling thread.
 * `evaluer` publishes a plan under `verrou`, the setting asked for first and the guesses after it.
 * Each worker takes the first free entry, renders it unlocked and files the spectrum or the
 * exception, while `attendre` sleeps until the wanted entry appears. Callers and workers share one
 * condition variable, hence `notify_all`. With fewer than two threads there are no workers and
 * `evaluer` renders by itself.
 */
#include "autoreglage/recherche/EvaluateurParallele.h"

#include "autoreglage/recherche/AnalysePassage.h"

#include <algorithm>
#include <chrono>

namespace quelmor::autoreglage
{
namespace
{
// How often a wait for the workers looks at the owner's stop flag.
constexpr auto attenteArret = std::chrono::milliseconds (5);
} // namespace

EvaluateurParallele::EvaluateurParallele (Evaluateur& e, Analyseur& m, double frequence, int fils,
                                          const std::atomic<bool>* drapeau, Pannes p)
    : evaluateur (e), mesureur (m), frequenceEch (frequence), arret (drapeau), pannes (std::move (p))
{
    if (fils < 2)
        return;
    try
    {
        for (int i = 0; i < fils; ++i)
        {
            // The thread keeps a reference to its `Ouvrier`, so each lives on the heap and stays
            // put when the vector grows. The vector can grow without the lock because `plan` is
            // empty until the first `evaluer`, and `prochainLibre` looks at the workers only for
            // planned settings.
            ouvriers.push_back (std::make_unique<Ouvrier>());
            auto& ouvrier = *ouvriers.back();
            if (pannes.demarrage)
                pannes.demarrage (i);
            ouvrier.fil = std::thread ([this, &ouvrier] { travailler (ouvrier); });
        }
    }
    catch (...)
    {
        // A joinable thread destroyed by the unwinding would end the whole host.
        arreterOuvriers();
        throw;
    }
}

EvaluateurParallele::~EvaluateurParallele()
{
    arreterOuvriers();
}

void EvaluateurParallele::arreterOuvriers()
{
    {
        const std::lock_guard<std::mutex> garde (verrou);
        // Set under the lock so that a worker cannot test `fin`, miss the notification and then
        // sleep for good.
        fin = true;
        for (auto& ouvrier : ouvriers)
            ouvrier->abandon = true;
    }
    // The lock is released before joining, since a worker must take it again after its render to
    // see `fin`.
    signal.notify_all();
    for (auto& ouvrier : ouvriers)
        if (ouvrier->fil.joinable())
            ouvrier->fil.join();
}

Evaluation EvaluateurParallele::evaluer (double x, const std::vector<double>& ensuite)
{
    if (arrete())
        throw CalculInterrompu();

    const auto reglage = paire (x);
    if (const auto* connue = evaluateur.memorisee (reglage))
        return *connue;

    Evaluation evaluation;
    if (ouvriers.empty())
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
            // The plan is replaced, not extended: older guesses that nobody has started are simply
            // forgotten.
            plan.assign (1, reglage);
            for (const double suivant : ensuite)
                plan.push_back (paire (suivant));
            // A guess the search has moved past only holds a worker up.
            for (auto& ouvrier : ouvriers)
                if (ouvrier->tache && std::find (plan.begin(), plan.end(), *ouvrier->tache) == plan.end())
                    ouvrier->abandon = true;
        }
        signal.notify_all();
        // Scoring runs without the lock, so workers can file other renders meanwhile; inserting
        // into a `std::map` does not move existing entries.
        evaluation = evaluateur.noter (attendre (reglage));
    }
    evaluateur.memoriser (reglage, evaluation);
    return evaluation;
}

void EvaluateurParallele::changerPics (std::vector<Pic> pics)
{
    evaluateur.changerPics (std::move (pics));
}

const SpectreCumule& EvaluateurParallele::attendre (const PaireReglage& reglage)
{
    std::unique_lock<std::mutex> garde (verrou);
    for (;;)
    {
        // Renders are never erased while the search runs, so the reference stays valid.
        if (const auto trouve = rendus.find (reglage); trouve != rendus.end())
            return trouve->second;
        if (const auto rate = ratages.find (reglage); rate != ratages.end())
            std::rethrow_exception (rate->second);
        if (echec)
            std::rethrow_exception (echec);
        // Raising the owner's flag notifies nobody, so the wait is bounded and the flag read after
        // each wake.
        signal.wait_for (garde, attenteArret);
        if (arrete())
            throw CalculInterrompu();
    }
}

std::optional<PaireReglage> EvaluateurParallele::prochainLibre() const
{
    const auto pris = [this] (const PaireReglage& reglage) {
        // An abandoned setting still counts as taken until its worker clears `tache`. If the plan
        // wants it again, it becomes free at that moment.
        return std::any_of (ouvriers.begin(), ouvriers.end(), [&] (const auto& o) { return o->tache == reglage; });
    };
    // Plan order is priority: with A rendered, B in progress and C untouched, the answer is C.
    for (const auto& reglage : plan)
        if (rendus.count (reglage) == 0 && ratages.count (reglage) == 0 && ! pris (reglage))
            return reglage;
    return std::nullopt;
}

void EvaluateurParallele::travailler (Ouvrier& ouvrier)
{
    // Nothing may escape a thread: what fails here fails the analysis, on the searching thread.
    std::unique_lock<std::mutex> garde (verrou, std::defer_lock);
    try
    {
        if (pannes.installation)
            pannes.installation();
        Analyseur mesureurOuvrier (frequenceEch);

        garde.lock();
        for (;;)
        {
            signal.wait (garde, [this] { return fin || (! echec && prochainLibre().has_value()); });
            if (fin)
                return;

            // The lock has been held since the predicate succeeded, so this second call finds a
            // setting too.
            const auto reglage = *prochainLibre();
            ouvrier.tache = reglage;
            // Clears a request aimed at the previous task. It cannot erase the one made at
            // shutdown, because `fin` was tested under this same hold of the lock.
            ouvrier.abandon = false;
            garde.unlock();

            std::optional<SpectreCumule> apres;
            std::exception_ptr erreur;
            try
            {
                if (pannes.rendu)
                    pannes.rendu (reglage);
                // Either flag can end the render early with an empty result. Nothing is filed
                // then, so the setting may be rendered again later.
                apres = evaluateur.rendre (reglage, mesureurOuvrier, arret, &ouvrier.abandon);
            }
            catch (...)
            {
                erreur = std::current_exception();
            }

            garde.lock();
            // Releasing the task and filing its outcome happen under one lock; otherwise another
            // worker could see the setting as free and render it twice.
            ouvrier.tache.reset();
            if (erreur)
                ratages.emplace (reglage, erreur);
            else if (apres)
                rendus.emplace (reglage, std::move (*apres));
            signal.notify_all();
        }
    }
    catch (...)
    {
        // The exception may come from the set-up, before the lock was taken, or from the loop with
        // it held; locking an owned `unique_lock` again would throw.
        if (! garde.owns_lock())
            garde.lock();
        ouvrier.tache.reset();
        // The first failure is kept, and it stops the other workers from taking new settings.
        if (! echec)
            echec = std::current_exception();
        signal.notify_all();
    }
}
} // namespace quelmor::autoreglage

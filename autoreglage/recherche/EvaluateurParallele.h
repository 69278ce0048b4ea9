#pragma once

#include "moteur/Evaluateur.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quelmor::autoreglage
{
/** The search's access to an Evaluateur: the same evaluations, rendered by worker threads that
    also render ahead the settings the search says it may ask for next.

    Every render uses a fresh engine, so where and when a setting was rendered does not change
    its evaluation: the search gets exactly what the sequential evaluator would give. Renders are
    kept for the whole search; only their scores depend on the peaks, and those are recomputed
    when the peaks change.

    With one thread it is the sequential evaluator itself, memo and all, on the calling thread.
    The search's calls come from one thread; the workers only render.

    A failure fails the analysis as it would fail the sequential search, never the host: a worker
    that cannot start or set itself up, or a render the search asks for that threw. A render made
    ahead that threw fails nothing until the search asks for that setting. */
class EvaluateurParallele
{
public:
    /** Failures tests inject where nothing else can fail on demand; each may throw. */
    struct Pannes
    {
        std::function<void (int ouvrier)> demarrage;          // before a worker's thread starts
        std::function<void()> installation;                   // as a worker sets itself up
        std::function<void (const PaireReglage&)> rendu;      // before a worker renders a setting
    };

    /** `mesureur` is the calling thread's analyser; each worker builds its own. Throws, with no
        worker left behind, when one cannot start. */
    EvaluateurParallele (Evaluateur& evaluateur, Analyseur& mesureur, double frequenceEch, int fils,
                         const std::atomic<bool>* arret, Pannes pannes = {});
    ~EvaluateurParallele();

    /** The evaluation of the point x; `ensuite` lists, most likely first, the points the search
        may ask for after it, which idle workers render meanwhile. A render that is no longer
        wanted is abandoned. Throws CalculInterrompu once `arret` is raised, what the render of x
        threw, and what a worker's set-up threw. */
    Evaluation evaluer (double x, const std::vector<double>& ensuite = {});

    /** Scores against other peaks from now on (the memo is emptied, the renders kept). */
    void changerPics (std::vector<Pic> pics);

    PaireReglage paire (double x) const noexcept { return evaluateur.paire (x); }

private:
    struct Ouvrier
    {
        std::optional<PaireReglage> tache;   // under `verrou`
        std::atomic<bool> abandon { false }; // stops its render between engine blocks
        std::thread fil;
    };

    const SpectreCumule& attendre (const PaireReglage& reglage);
    /** The first wanted setting that is neither rendered, nor failed, nor being rendered; under
        `verrou`. */
    std::optional<PaireReglage> prochainLibre() const;
    void travailler (Ouvrier& ouvrier);
    void arreterOuvriers();
    bool arrete() const noexcept { return arret != nullptr && arret->load(); }

    Evaluateur& evaluateur;
    Analyseur& mesureur;
    const double frequenceEch;
    const std::atomic<bool>* const arret;

    const Pannes pannes;

    std::mutex verrou; // guards the renders, the plan, the workers' tasks and the failures
    std::condition_variable signal;
    std::map<PaireReglage, SpectreCumule> rendus;
    std::map<PaireReglage, std::exception_ptr> ratages; // renders that threw
    std::vector<PaireReglage> plan; // wanted now: the setting asked for, then the likely next ones
    std::exception_ptr echec;       // a worker that could not set itself up
    bool fin = false;
    std::vector<std::unique_ptr<Ouvrier>> ouvriers;
};
} // namespace quelmor::autoreglage

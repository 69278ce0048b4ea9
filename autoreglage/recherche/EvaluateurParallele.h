#pragma once

#include "moteur/Evaluateur.h"

#include <atomic>
#include <condition_variable>
#include <exception>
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
    The search's calls come from one thread; the workers only render. */
class EvaluateurParallele
{
public:
    /** `mesureur` is the calling thread's analyser; each worker builds its own. */
    EvaluateurParallele (Evaluateur& evaluateur, Analyseur& mesureur, double frequenceEch, int fils,
                         const std::atomic<bool>* arret);
    ~EvaluateurParallele();

    /** The evaluation of the point x; `ensuite` lists, most likely first, the points the search
        may ask for after it, which idle workers render meanwhile. A render that is no longer
        wanted is abandoned. Throws CalculInterrompu once `arret` is raised, and what a render
        threw. */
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
    /** The first wanted setting that is neither rendered nor being rendered; under `verrou`. */
    std::optional<PaireReglage> prochainLibre() const;
    void travailler (Ouvrier& ouvrier);
    bool arrete() const noexcept { return arret != nullptr && arret->load(); }

    Evaluateur& evaluateur;
    Analyseur& mesureur;
    const double frequenceEch;
    const std::atomic<bool>* const arret;

    std::mutex verrou; // guards the renders, the plan, the workers' tasks and the failure
    std::condition_variable signal;
    std::map<PaireReglage, SpectreCumule> rendus;
    std::vector<PaireReglage> plan; // wanted now: the setting asked for, then the likely next ones
    std::exception_ptr echec;
    bool fin = false;
    std::vector<std::unique_ptr<Ouvrier>> ouvriers;
};
} // namespace quelmor::autoreglage

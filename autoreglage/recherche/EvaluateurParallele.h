#pragma once

#include "moteur/Evaluateur.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quelmor::autoreglage
{
/** The search's access to an Evaluateur: the same evaluations, with a second thread that renders
    ahead the settings the search says it may ask for next.

    Every render uses a fresh engine, so where and when a setting was rendered does not change
    its evaluation: the search gets exactly what the sequential evaluator would give. Renders are
    kept for the whole search; only their scores depend on the peaks, and those are recomputed
    when the peaks change.

    With one thread it is the sequential evaluator itself, memo and all. The search's calls come
    from one thread; the helper thread only renders. */
class EvaluateurParallele
{
public:
    /** `mesureur` is the calling thread's analyser; the helper thread builds its own. */
    EvaluateurParallele (Evaluateur& evaluateur, Analyseur& mesureur, double frequenceEch, int fils,
                         const std::atomic<bool>* arret);
    ~EvaluateurParallele();

    /** The evaluation of the point x; `ensuite` lists, most likely first, the points the search
        may ask for after it, which the helper thread renders meanwhile. A render that is no
        longer among them is abandoned. Throws CalculInterrompu once `arret` is raised. */
    Evaluation evaluer (double x, const std::vector<double>& ensuite = {});

    /** Scores against other peaks from now on (the memo is emptied, the renders kept). */
    void changerPics (std::vector<Pic> pics);

    PaireReglage paire (double x) const noexcept { return evaluateur.paire (x); }

private:
    const SpectreCumule& spectre (const PaireReglage& reglage);
    /** The first planned setting nobody has rendered or is rendering; under `verrou`. */
    std::optional<PaireReglage> prochainLibre() const;
    void travailler();
    bool arrete() const noexcept { return arret != nullptr && arret->load(); }

    Evaluateur& evaluateur;
    Analyseur& mesureur;
    const double frequenceEch;
    const std::atomic<bool>* const arret;

    std::mutex verrou;             // guards everything below but `abandonAide` and the thread
    std::condition_variable signal;
    std::map<PaireReglage, SpectreCumule> rendus;
    std::vector<PaireReglage> plan;           // what the helper may render, most likely first
    std::optional<PaireReglage> chezAide;     // being rendered by the helper
    std::optional<PaireReglage> chezPrincipal;
    bool fin = false;
    std::atomic<bool> abandonAide { false };  // stops the helper's render between engine blocks
    std::thread aide;
};
} // namespace quelmor::autoreglage

#pragma once

#include "moteur/Analyseur.h"
#include "moteur/Consignes.h"
#include "moteur/Evaluation.h"
#include "moteur/PaireReglage.h"
#include "moteur/SpectreCumule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <map>
#include <optional>
#include <vector>

namespace quelmor
{
/** What a ("resonances", "profondeur") setting would do to a captured passage: renders a private
    engine over it offline and scores the result against the peaks the passage analysis found.
    Evaluations are memoised by setting.

    Lives for one Auto analysis. The passage, the frame positions, the spectrum before and the
    analyser belong to the caller and must outlive it.

    Threads: evaluer() is for one thread. A caller that renders on several threads calls
    rendre() or calculer() with one Analyseur per thread (an analyser's scratch is written by
    every frame) and guards the memo (memorisee, copied out under that lock, memoriser, oublier)
    with its own lock; rendering shares nothing mutable but the evaluation count, an atomic. */
class Evaluateur
{
public:
    Evaluateur (const juce::AudioBuffer<float>& passage, double frequenceEch, int repetitions,
                const std::vector<int>& trames, const SpectreCumule& avant, Analyseur& analyseur,
                const Consignes& modele, int resonancesMin, int resonancesMax,
                std::vector<Pic> pics, std::vector<double> epargnees);

    /** The memoised evaluation of the setting x stands for, rendered the first time it is asked. */
    Evaluation evaluer (double x);

    PaireReglage paire (double x) const noexcept { return paireDuPoint (x, resonancesMin, resonancesMax); }

    /** nullptr when this setting has not been evaluated since the memo was last emptied. */
    const Evaluation* memorisee (const PaireReglage& reglage) const;
    void memoriser (const PaireReglage& reglage, Evaluation evaluation);
    void oublier() { memo.clear(); }

    /** Renders and scores one setting, without the memo; nothing when `arret` was raised. */
    std::optional<Evaluation> calculer (const PaireReglage& reglage, Analyseur& mesureur,
                                        const std::atomic<bool>* arret = nullptr) const;

    /** The two halves of calculer(): the costly render of one setting (counted), then its score
        against the peaks measured now. A render does not depend on the peaks, so it stays valid
        when they change. */
    std::optional<SpectreCumule> rendre (const PaireReglage& reglage, Analyseur& mesureur,
                                         const std::atomic<bool>* arret = nullptr,
                                         const std::atomic<bool>* abandon = nullptr) const;
    Evaluation noter (const SpectreCumule& apres) const;

    /** Measures other peaks from now on; the memo, scored on the old ones, is emptied. Renders
        never read the peaks, so it may run while they do; not while noter() or the memo is in use. */
    void changerPics (std::vector<Pic> nouveaux);

    /** Renders completed since construction. */
    int nombreEvaluations() const noexcept { return compteur.load(); }

    /** The passage corrected with `consignes`, repeated so that the engine's slow averages settle,
        measured at the given frame positions of its last repetition: the sum of the frames' power
        spectra. Nothing when `arret` or `abandon` (the owner's and the caller's own reasons to
        stop) is raised between two engine blocks. Frame positions that
        do not leave a whole analyser frame inside the passage are skipped. */
    static std::optional<SpectreCumule> passe (const juce::AudioBuffer<float>& passage, double frequenceEch,
                                               const Consignes& consignes, int repetitions,
                                               const std::vector<int>& trames, Analyseur& analyseur,
                                               const std::atomic<bool>* arret = nullptr,
                                               const std::atomic<bool>* abandon = nullptr);

    /** The deepest third-octave loss, dB (≤ 0), of `apres` against `avant` once their overall
        level change is taken out, over bands from max(bas, 100) Hz up to min(haut, 12 kHz,
        0.4 · frequenceEch) that are no more than 30 dB below the strongest and not centred near
        a spared frequency. */
    static double pireCreux (const SpectreCumule& avant, const SpectreCumule& apres,
                             const std::vector<double>& epargnees, double bas, double haut,
                             double frequenceEch);

private:
    const juce::AudioBuffer<float>& passage;
    double frequenceEch;
    int repetitions;
    const std::vector<int>& trames;
    const SpectreCumule& avant;
    Analyseur& analyseur;
    Consignes modele;
    int resonancesMin, resonancesMax;
    std::vector<Pic> picsMesures;
    std::vector<double> epargnees;

    std::map<PaireReglage, Evaluation> memo;
    mutable std::atomic<int> compteur { 0 };
};
} // namespace quelmor

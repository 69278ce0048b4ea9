#pragma once

#include "outils/rendu/Arguments.h"
#include "outils/rendu/Lot.h"
#include "outils/rendu/Progression.h"

#include <atomic>
#include <vector>

namespace quelmor::rendu
{
/** What each file of a batch is rendered with. */
struct OptionsRendu
{
    std::vector<Reglage> reglages;
    bool automatique = false;
    juce::String piste;       // with `pisteDonnee`: the one track name for every file
    bool pisteDonnee = false; // otherwise each file's name, without its extension
    int bloc = blocParDefaut;
};

/** How one file of a batch ended. */
struct Issue
{
    juce::String erreur;      // empty: rendered
    bool interrompu = false;  // stopped by Ctrl+C: nothing of it is left
};

/** Renders every job with `travailleurs` threads, each taking the next whole file and giving it
    a processor of its own, off the network; with `automatique`, its own Auto first. Once `arret`
    is raised no file starts and the running ones stop. The issues come back in the jobs' order;
    the outputs are the same whatever the number of threads. */
std::vector<Issue> executerTravaux (const std::vector<Travail>& travaux, const OptionsRendu& options, int travailleurs,
                                    Progression& progression, const std::atomic<bool>& arret);
} // namespace quelmor::rendu

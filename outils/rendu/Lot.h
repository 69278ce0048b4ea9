#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace quelmor::rendu
{
/** One file of a batch: where it is read, where its result goes, and its name as the user
    knows it (the path from the folder given, or the file given). */
struct Travail
{
    juce::File entree, sortie;
    juce::String nom;
    double secondes = 0.0; // the input's duration, 0 when unreadable; the output's too
};

/** What a batch's command line comes to once its inputs are listed. */
struct Plan
{
    std::vector<Travail> travaux;   // to render, in the order given
    std::vector<Travail> deja;      // their output is already there: left alone
    juce::StringArray introuvables; // neither a file nor a folder: failures
};

/** Lists the batch: each input file, and the audio files of each input folder (with `recursif`,
    those of its sub-folders too, in the same tree under `dossierSortie`, whose own files are
    never inputs). Without `ecraser`, a job whose output exists goes to `deja`. An output that
    would land on an input, or two inputs sharing one output, refuse the whole batch before
    anything is written: the French message is returned. Each job to render knows its input's
    duration, read once here. */
juce::String planifier (const juce::StringArray& entrees, const juce::File& courant, const juce::File& dossierSortie,
                        bool recursif, bool ecraser, Plan& plan);
} // namespace quelmor::rendu

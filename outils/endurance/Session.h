#pragma once

#include "processeur/SonadrinProcessor.h"

#include <functional>
#include <vector>

namespace quelmor::endurance
{
struct Options
{
    double minutes = 60.0;
    int bloc = 512;
    int graine = 1;
};

/** What a long session did and what it found. */
struct Bilan
{
    double secondesAudio = 0.0, secondesReelles = 0.0;
    long long echantillonsNonFinis = 0, echantillonsSousNormaux = 0;
    float crete = 0.0f;
    int automations = 0, basculesMemoire = 0, sauvegardes = 0, restaurations = 0, restaurationsDifferentes = 0;
    int changementsFrequence = 0, autosLances = 0, autosAppliques = 0, autosEchoues = 0;
    juce::StringArray messagesAuto;
    /** Heap in use and resident memory, in bytes, once per minute of audio while no Auto computes,
        with the sample rate then (the engine's buffers follow it). */
    struct Releve { double minute, frequence, tas, resident; };
    std::vector<Releve> memoire;
    /** The heap's growth, in bytes: at each sample rate, the second half's largest reading less
        the first half's. */
    double croissanceTas = 0.0;

    bool reussi() const noexcept;
};

/** Messages-thread work the session hands over, waiting for it: a host calls the state, the
    memories, the preparation and the Auto's button there. */
using SurMessages = std::function<void (std::function<void()>)>;

/** Plays `options.minutes` of the demo through `processeur` in host blocks on the calling thread,
    as a host's audio thread, with random automation, A/B switches, state saves and restores,
    sample-rate changes and Auto runs along the way. `journal` gets a line every ten minutes. */
Bilan jouerSession (SonadrinProcessor& processeur, const Options& options, const SurMessages& surMessages,
                    const std::function<void (const juce::String&)>& journal);
} // namespace quelmor::endurance

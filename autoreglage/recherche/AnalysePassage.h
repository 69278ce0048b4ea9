#pragma once

#include "autoreglage/mesures/Resultat.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <stdexcept>

namespace quelmor::autoreglage
{
/** How an analysis may use the machine, and who may stop it. */
struct OptionsCalcul
{
    /** Threads that render settings at once; 1 is the plain sequential search. The outcome does
        not depend on it. */
    int fils = 2;
    /** Raised by the analysis' owner when it is going away: the analysis gives up between two
        engine blocks by throwing `CalculInterrompu`. */
    const std::atomic<bool>* arret = nullptr;
};

/** Thrown when `OptionsCalcul::arret` was raised; nobody will read the outcome. */
struct CalculInterrompu : std::runtime_error
{
    CalculInterrompu() : std::runtime_error ("calcul interrompu") {}
};

/** The Auto's analysis of a captured passage: measures it, recognises the track and chooses the
    six settings with the summary the user reads, or says in `erreur` why it cannot. Touches
    nothing but its arguments. */
Resultat analyserPassage (const juce::AudioBuffer<float>& passage, double frequenceEch,
                          const juce::String& nomPiste, float equilibre, float brillance,
                          const OptionsCalcul& options = {});
} // namespace quelmor::autoreglage

#pragma once

#include "commun/Reglages.h"

namespace quelmor::autoreglage
{
/** The outcome of one Auto analysis. */
struct Resultat
{
    Reglages valeurs;    // plain values, applied in this order
    juce::String resume; // shown after a successful run
    juce::String erreur; // empty on success; otherwise the two others are ignored
};
} // namespace quelmor::autoreglage

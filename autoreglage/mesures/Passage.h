#pragma once

#include "moteur/Analyseur.h"
#include "moteur/SpectreCumule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace quelmor::autoreglage
{
/** What the frames of a passage tell: which carry sound, their mean spectrum, how the pitch
    behaves and how often each frequency is a harmonic of it. */
struct StatistiquesPassage
{
    std::vector<int> trames;            // start of every active frame, increasing
    SpectreCumule spectreMoyen;         // mean power spectrum of the active frames
    std::vector<double> grille;         // 40 · 2^(k/48) Hz, up to min(0.3 · rate, 16 kHz)
    std::vector<double> partHarmonique; // per grid entry: fraction of active frames where it is a harmonic
    double niveauMax = -300.0;          // dB, highest level on the grid
    double partVoisee = 0.0;            // fraction of active frames with a pitch
    double sautMedian = 0.0;            // cents, between consecutive voiced frames
    double partStable = 1.0;            // fraction of those steps below 1.5 cents
    double hauteurMediane = 0.0;        // Hz
    double hauteurBasse = 0.0;          // Hz, 10th percentile
    double hauteurHaute = 0.0;          // Hz, 90th percentile
    double clarteMediane = 0.0;         // median voicing strength of the voiced frames
};

/** Scans the passage twice with the analyser built for its rate. */
StatistiquesPassage mesurerPassage (const juce::AudioBuffer<float>& passage, double frequenceEch, Analyseur& analyseur);
} // namespace quelmor::autoreglage

#pragma once

#include "moteur/EstimateurHauteur.h"
#include "moteur/Transformee.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace quelmor
{
/** Offline frame measures for the Auto: power spectra on a grid twice as fine as the engine's,
    with a plain Hann window, and a pitch estimate. Built for one sample rate; not shared between
    threads while in use (its scratch is written by every call). */
class Analyseur
{
public:
    explicit Analyseur (double frequenceEch);

    /** N/2 + 1 powers: per bin, the mean over the buffer's channels of re² + im² of the windowed,
        unnormalised transform of samples debut … debut + N − 1 (the caller keeps them in range). */
    void spectreTrame (const juce::AudioBuffer<float>& tampon, int debut, std::vector<double>& sortie);

    /** The fundamental in Hz, or 0 when the frame has none; `force` receives the largest
        normalised autocorrelation found (0 for a silent frame). */
    double hauteur (const std::vector<double>& puissances, double* force = nullptr);

    int ordre() const noexcept { return ordre_; }
    int taille() const noexcept { return n; }
    int pas() const noexcept { return n / 4; }
    double largeurBin() const noexcept { return frequenceEch / n; }
    int decalageMin() const noexcept { return estimateur.decalageMin(); }
    int decalageMax() const noexcept { return estimateur.decalageMax(); }

private:
    double frequenceEch;
    int ordre_;
    int n;
    std::vector<float> fenetre;
    std::vector<float> brouillon;
    Transformee transformee;
    EstimateurHauteur<double> estimateur;
};
} // namespace quelmor

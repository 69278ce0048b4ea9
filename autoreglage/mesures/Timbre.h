#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace quelmor::autoreglage
{
/** How the energy of a passage is shared between six broad bands. */
struct ProfilTimbre
{
    bool valide = false;        // the passage has a defined gated loudness
    bool bandesValides = false; // the six bands hold energy
    std::array<double, 6> parts {}; // dB share of each band, floored at -40
};

/** Band edges of `ProfilTimbre::parts`, Hz. */
inline constexpr double bandesTimbre[6][2] = { { 20.0, 60.0 },     { 60.0, 150.0 },    { 150.0, 400.0 },
                                               { 400.0, 2000.0 }, { 2000.0, 6000.0 }, { 6000.0, 14000.0 } };

/** The rate the profile is measured at: the passage's own, or the nearest of 12, 24, 48, 96 and
    192 kHz when a ratio L / D with both terms at most 1024 reaches it. */
struct CadenceAnalyse
{
    double frequenceEch = 48000.0; // Hz
    int interpolation = 1;      // L
    int decimation = 1;         // D
    bool reechantillonnee = false;
};

CadenceAnalyse cadenceAnalyse (double frequenceEch);
/** Frame size F of the profile's spectrum at the analysis rate: 4096 at 48 kHz, scaled by octaves. */
int tailleTrameTimbre (double frequenceAnalyse);

ProfilTimbre mesurerTimbre (const juce::AudioBuffer<float>& passage, double frequenceEch);
} // namespace quelmor::autoreglage

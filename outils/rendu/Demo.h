#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace quelmor::rendu
{
inline constexpr double frequenceDemo = 48000.0;
inline constexpr int bitsDemo = 24;

/** A few seconds of stereo test material with something to correct: a ~220 Hz harmonic tone
    with vibrato and a gentle envelope, two narrow resonances ringing at 1.7 kHz and 3.4 kHz,
    and low-level noise. Seeded, so every run writes the same samples. */
juce::AudioBuffer<float> genererDemo (double frequenceEch = frequenceDemo, double secondes = 4.0);
} // namespace quelmor::rendu

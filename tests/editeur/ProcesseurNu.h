/*
 * Gives tests a processor that does no audio work but owns a complete parameter state, so a
 * control can be attached to it without the real engine or window. Everything of use goes through
 * `etat`; the overrides are there because the base class demands them, and they return neutral
 * values or do nothing.
 */
#pragma once

#include "processeur/parametres/Parametres.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace essai
{
/** A bare processor holding the plug-in's own parameters, for the controls to bind to. */
struct ProcesseurNu : juce::AudioProcessor
{
    // Building the state adds the layout's parameters to this processor, whose base is already
    // constructed by then. The null argument means no undo manager.
    ProcesseurNu() : etat (*this, nullptr, "ESSAI", quelmor::parametres::creerDisposition()) {}

    const juce::String getName() const override { return "essai"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState etat;
};
} // namespace essai

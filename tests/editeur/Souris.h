/*
 * Helpers for testing controls with the mouse: one listens to a parameter and counts the starts
 * and ends of its gestures, the other builds an event to hand straight to a component's mouse
 * methods.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace essai
{
/** Counts a parameter's gestures. */
struct Gestes : juce::AudioProcessorParameter::Listener
{
    // Listens for as long as it lives, so the parameter must outlive it.
    explicit Gestes (juce::AudioProcessorParameter& p) : parametre (p) { parametre.addListener (this); }
    ~Gestes() override { parametre.removeListener (this); }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool debut) override { (debut ? debuts : fins) += 1; }
    juce::AudioProcessorParameter& parametre;
    int debuts = 0, fins = 0;
};

/** A mouse event on `c` at `position`, as the framework would deliver it. */
inline juce::MouseEvent souris (juce::Component& c, juce::Point<float> position, int clics = 1,
                                juce::ModifierKeys touches = juce::ModifierKeys())
{
    // The same time and position serve for the press and the event, so it reads as a still click
    // and not as a drag.
    const auto maintenant = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, touches, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, maintenant, position, maintenant, clics, false };
}
} // namespace essai

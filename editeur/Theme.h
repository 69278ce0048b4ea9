#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quelmor
{
/** A look-and-feel that draws no rotary slider: a knob's slider keeps its behaviour (drag, wheel,
    double-click, gestures) while the knob draws its own dial. One for the whole process. */
class SansDessin : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
};

SansDessin& sansDessin();
} // namespace quelmor

namespace quelmor::theme
{
/** Whether the system is in dark mode, as the desktop reports it. */
bool modeSombreActif();

/** Watches the system's dark-mode setting and calls `rappel` with the new state when it changes.
    The owner sets `sombre` and registers it with the desktop; it unregisters itself. Message
    thread. */
class Suivi : public juce::DarkModeSettingListener
{
public:
    explicit Suivi (std::function<void (bool)> rappel);
    ~Suivi() override;

    /** Called by the desktop, and by the editor's timer about once a second. */
    void darkModeSettingChanged() override;

    std::function<void (bool)> rappel;
    bool sombre = false;

    JUCE_DECLARE_NON_COPYABLE (Suivi)
};
} // namespace quelmor::theme

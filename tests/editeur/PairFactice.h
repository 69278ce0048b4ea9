#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace essai
{
/** A system window without a system. JUCE gives the keyboard, and creates accessibility
    handlers, only for components on a window of the system: this one holds the keyboard when
    told to and takes keys and mouse events as the system's would give them. */
class PairFactice : public juce::ComponentPeer
{
public:
    PairFactice (juce::Component& c, int style) : juce::ComponentPeer (c, style) {}

    void* getNativeHandle() const override { return const_cast<PairFactice*> (this); }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& b, bool) override { bornes = b; }
    juce::Rectangle<int> getBounds() const override { return bornes; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bornes.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bornes.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return bornes.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return focus; }
    void grabFocus() override { focus = true; }
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {}; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    /** A key as the system delivers it: the focused control, then its parents, then Tab's
        traversal. True when the window used it. */
    bool appuyer (const juce::KeyPress& touche) { return handleKeyPress (touche); }

    /** A left click at `position`, in the window's coordinates. */
    void cliquer (juce::Point<float> position)
    {
        const auto maintenant = juce::Time::getCurrentTime().toMilliseconds();
        handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                          juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
                          juce::MouseInputSource::defaultOrientation, maintenant);
        handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                          juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, maintenant + 20);
    }

    bool focus = true;

private:
    juce::Rectangle<int> bornes;
};

/** A top-level component whose window is a PairFactice, holding `contenu` at its size. */
class BureauFactice : public juce::Component
{
public:
    explicit BureauFactice (juce::Component& contenu)
    {
        addAndMakeVisible (contenu);
        setBounds (contenu.getLocalBounds());
        setVisible (true);
        addToDesktop (0);
    }

    ~BureauFactice() override { removeFromDesktop(); }

    PairFactice& pair() { return *static_cast<PairFactice*> (getPeer()); }

    juce::ComponentPeer* createNewPeer (int style, void*) override { return new PairFactice (*this, style); }
};
} // namespace essai

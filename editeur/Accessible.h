#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace quelmor::accessible
{
/** What a screen reader reads of a control, asked of the control each time, since its texts
    change with the mode, the memory or the Auto. Without them: the component's title, and its
    tooltip or help text. */
struct Textes
{
    std::function<juce::String()> titre, aide;
};

/** A control's element for screen readers: its role, French title and help, the actions a
    reader triggers, and the value interface, if any. */
class Element : public juce::AccessibilityHandler
{
public:
    Element (juce::Component&, juce::AccessibilityRole, Textes, juce::AccessibilityActions = {},
             Interfaces = {}, std::function<juce::AccessibleState (juce::AccessibleState)> etat = {});

    juce::String getTitle() const override;
    juce::String getHelp() const override;
    juce::AccessibleState getCurrentState() const override;

private:
    Textes textes;
    std::function<juce::AccessibleState (juce::AccessibleState)> etat;
};

/** A value read as text, as the window writes it; read-only without `ecrire`. */
class ValeurTexte : public juce::AccessibilityTextValueInterface
{
public:
    ValeurTexte (std::function<juce::String()> lire, std::function<void (const juce::String&)> ecrire = {});

    bool isReadOnly() const override { return ! ecrire; }
    juce::String getCurrentValueAsString() const override { return lire(); }
    void setValueAsString (const juce::String& texte) override;

private:
    std::function<juce::String()> lire;
    std::function<void (const juce::String&)> ecrire;
};

/** A number within limits, read as the window writes it ("60 %", "4,5 kHz"); every value set
    through it is one host gesture, done by `regler`. */
class ValeurReglable : public juce::AccessibilityValueInterface
{
public:
    struct Acces
    {
        std::function<double()> lire;
        std::function<void (double)> regler;
        std::function<juce::String()> texte;
        std::function<double (const juce::String&)> lireTexte;
        std::function<juce::AccessibilityValueInterface::AccessibleValueRange()> plage;
    };

    explicit ValeurReglable (Acces);

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return acces.lire(); }
    juce::String getCurrentValueAsString() const override { return acces.texte(); }
    void setValue (double valeur) override { acces.regler (valeur); }
    void setValueAsString (const juce::String& texte) override { acces.regler (acces.lireTexte (texte)); }
    juce::AccessibilityValueInterface::AccessibleValueRange getRange() const override { return acces.plage(); }

private:
    Acces acces;
};
} // namespace quelmor::accessible

#pragma once

#include "autoreglage/Affichage.h"
#include "editeur/Palette.h"
#include "editeur/Theme.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** The plug-in window. For now a shell with what its theme touches (the listen toggle, the
    tooltips) and the window's controls, each a component that draws itself completely; the
    layout, the bindings and the drawing of the window come next. */
class SonadrinEditor : public juce::AudioProcessorEditor
{
public:
    class Bouton;
    class Pilule;
    class BoutonAuto;
    class Onglets;
    class ChoixAB;
    class LigneAuto;

    SonadrinEditor (juce::AudioProcessor& processeur, juce::AudioProcessorValueTreeState& parametres);
    ~SonadrinEditor() override;

    /** The cards' palette, the colours of the stock widgets (the listen toggle, the tooltips),
        then a repaint. At construction and on every change of the system's dark mode. */
    void appliquerTheme();

    juce::ToggleButton& boutonEcoute() noexcept { return ecoute; }
    juce::LookAndFeel_V4& apparenceBulles() noexcept { return apparence; }
    juce::TooltipWindow& fenetreBulles() noexcept { return bulles; }

private:
    juce::ToggleButton ecoute;
    juce::ButtonParameterAttachment attacheEcoute;
    juce::LookAndFeel_V4 apparence; // only the tooltip window's
    juce::TooltipWindow bulles;
    quelmor::theme::Suivi suivi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonadrinEditor)
};

/** A rotary knob on the picture: dial, value arc and pointer above its title, value and
    description. Its invisible slider takes the mouse; a double-click or an Alt-click goes back to
    the parameter's default, in one gesture. */
class SonadrinEditor::Bouton : public juce::Component
{
public:
    Bouton (juce::AudioProcessorValueTreeState& etat, const juce::String& identifiant, const juce::String& titre,
            const juce::String& description, bool centre, const juce::String& suffixe);
    ~Bouton() override;

    void changerDescription (const juce::String& texte);
    juce::Slider& molette() noexcept { return curseur; }
    /** The value as the knob writes it: a whole number, with the unit unless centred. */
    juce::String texteValeur() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Slider curseur;
    std::unique_ptr<juce::SliderParameterAttachment> attache;
    juce::String titre, description, suffixe;
    bool centre;
};

/** A push control that acts on a release over it, with a hover state; no pressed look. Shared by
    the pill and the Auto button. */
class BoutonAuRelachement : public juce::Component, public juce::SettableTooltipClient
{
public:
    BoutonAuRelachement();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> surClic;

protected:
    bool survol = false;
};

/** A pill-shaped push button on a card. */
class SonadrinEditor::Pilule : public BoutonAuRelachement
{
public:
    explicit Pilule (const juce::String& texte);
    ~Pilule() override;

    void changerTexte (const juce::String& nouveau);
    void paint (juce::Graphics&) override;

private:
    juce::String texte;
};

/** The Auto button: accent-coloured while idle, white with the capture's progress while it
    listens and computes, white with a warm outline while the result can be undone. */
class SonadrinEditor::BoutonAuto : public BoutonAuRelachement
{
public:
    BoutonAuto();
    ~BoutonAuto() override;

    /** What the Auto shows now; repaints. */
    void montrer (const juce::String& texte, quelmor::autoreglage::EtatAuto etat, float progression);
    void paint (juce::Graphics&) override;

private:
    juce::String texte { "AUTO" };
    quelmor::autoreglage::EtatAuto etat = quelmor::autoreglage::EtatAuto::Repos;
    float progression = 0.0f;
};

/** Two segments, the selected one in the accent gradient. Shared by the tabs and the memory
    selector; a release on the other half asks for it, the owner decides the selection. */
class DeuxSegments : public juce::Component
{
public:
    DeuxSegments (juce::String gauche, juce::String droite, float hauteurPolice);

    int lireSelection() const noexcept { return selection; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

protected:
    /** 1 for the right half, 0 for the left. */
    int moitieSous (const juce::MouseEvent& e) const;
    void choisir (int moitie);
    virtual void demander (int moitie) = 0;

private:
    juce::String etiquettes[2];
    float hauteurPolice;
    int selection = 0;
    int survole = -1;
};

/** The "Voix" / "Instrument" tabs: they follow "mode" through their attachment, and a release on
    the other tab sets it in one gesture. */
class SonadrinEditor::Onglets : public DeuxSegments
{
public:
    Onglets (juce::RangedAudioParameter& mode, std::function<void()> surChangement, juce::UndoManager* annulation = nullptr);
    ~Onglets() override;

    std::function<void()> surChangement;

private:
    void demander (int moitie) override;
    juce::ParameterAttachment attache;
};

/** The A/B memory selector: a release on the other half calls `surChoix`; the owner then sets the
    selection from the processor. */
class SonadrinEditor::ChoixAB : public DeuxSegments, public juce::SettableTooltipClient
{
public:
    ChoixAB();
    ~ChoixAB() override;

    void changerSelection (int moitie);

    std::function<void (int)> surChoix;

private:
    void demander (int moitie) override;
};

/** The Auto's status line on the picture: a dot by kind, then the text; nothing when empty. */
class SonadrinEditor::LigneAuto : public juce::Component, public juce::SettableTooltipClient
{
public:
    LigneAuto();
    ~LigneAuto() override;

    /** Sets the text (also as the tooltip) and its kind: 0 the hint, 1 a message, 2 a result. */
    void montrer (const juce::String& texte, int genre);

    void paint (juce::Graphics&) override;

private:
    juce::String texte;
    int genre = 0;
};

#pragma once

#include "autoreglage/Affichage.h"
#include "moteur/Apercu.h"
#include "editeur/CacheFond.h"
#include "editeur/Clavier.h"
#include "editeur/Palette.h"
#include "editeur/Theme.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class SonadrinProcessor;

/** Who draws the focus rings: told when a control gains or loses the keyboard. */
class SuiviFocus
{
public:
    virtual ~SuiviFocus() = default;
    virtual void focaliser (juce::Component& controle, bool gagne) = 0;
};

/** A control the keyboard reaches. A click never gives it the keyboard, so the host keeps its
    shortcuts; it tells the window when it gains or loses the keyboard, for the focus ring. */
class Focalisable : public juce::Component
{
public:
    Focalisable();

    /** The focus ring, in the control's coordinates: by default a pill 3 px outside it. */
    virtual juce::Path formeAnneau() const;
    /** Whether the ring stands on the light card rather than on the dark picture. */
    virtual bool surCarte() const { return false; }

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
};

/** The listen switch: JUCE's toggle, pressed with Space or Return too, and read in French. */
class BoutonEcoute : public juce::ToggleButton
{
public:
    explicit BoutonEcoute (const juce::String& texte);

    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void basculer();
};

/** The plug-in window: it shows the processor and edits it through the parameters' attachments
    and the processor's own operations; everything that matters stays in the processor. A timer
    polls the processor; the window draws the background, the header texts and the display card
    with its draggable zone. Message thread only. */
class SonadrinEditor : public juce::AudioProcessorEditor, private juce::Timer, public SuiviFocus
{
public:
    class Bouton;
    class Pilule;
    class BoutonAuto;
    class Onglets;
    class ChoixAB;
    class LigneAuto;
    class CarteAffichage;
    class BordZone;

    /** The window opens at the default size; the host and the corner resizer keep it within the limits. */
    static constexpr int largeurDefaut = 700, hauteurDefaut = 480;
    static constexpr int largeurMin = 560, hauteurMin = 400, largeurMax = 1300, hauteurMax = 900;

    explicit SonadrinEditor (SonadrinProcessor& processeur);
    ~SonadrinEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    /** The focus ring, only while the keyboard is in use. */
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    /** A key no control used: on Linux the keyboard goes back to the host's window. */
    bool keyPressed (const juce::KeyPress&) override;
    void parentHierarchyChanged() override;

    /** The cards' palette, the colours of the stock widgets (the listen toggle, the tooltips),
        then a repaint. At construction and on every change of the system's dark mode. */
    void appliquerTheme();

    /** One tick of the polling timer. */
    void timerCallback() override;

    void rafraichirMemoires();
    void majDescriptions();
    /** The Auto button and the status line from the Auto's state; repaints only what changed. */
    void rafraichirAuto();

    /** The display card on `zone`: grid, spectrum, correction curve, zone and deepest cut. */
    void dessinerAffichage (juce::Graphics&, juce::Rectangle<float> zone);
    void dessinerZone (juce::Graphics&, juce::Rectangle<float> zone);

    /** The display's frequency axis, and the corner of its card (also the card's shadow). */
    static constexpr double axeDebut = 25.0, axeFin = 20000.0;
    static constexpr float rayonCarte = 10.0f;

    /** The display's logarithmic frequency axis, 25 Hz … 20 kHz inside 8 px margins. */
    float versX (double hz) const;
    double versFrequence (float x) const;
    /** The zone edge within 9 px of the point, over the whole card's height: 0 "bas", 1 "haut",
        -1 none; a tie goes to "bas". */
    int bordSous (juce::Point<int> point) const;

    /** A zone edge within the limits a drag keeps (0 "bas", 1 "haut"); one gesture, and only
        when the parameter's legal value changes. */
    void reglerBord (int bord, float hz);
    juce::Range<float> limitesBord (int bord) const;
    float lireBord (int bord) const noexcept { return bord == 0 ? bas : haut; }

    /** What the display card says, as a screen reader reads it: the zone, and the deepest cut
        once the engine has run. */
    juce::String lectureAffichage() const;

    // The keyboard: a control gained or lost it; a press of the mouse; Tab from outside.
    void focaliser (juce::Component& controle, bool gagne) override;
    void cacherAnneau();
    void entrerAuClavier (bool arriere);
    bool anneauVisible() const noexcept { return anneau; }
    /** The focus ring of `controle` in the window's coordinates; empty for no control of ours. */
    juce::Path anneauDe (juce::Component& controle) const;

    /** Says a new status text to screen readers; the tests listen in. */
    std::function<void (const juce::String&)> annonceur;

    /** "retard 43 ms": the engine's latency at its current rate. */
    juce::String texteRetard() const;
    /** The caption over the card: the processed zone and how to change it. */
    juce::String legendeZone() const;

    // What the tests and the tools look at.
    juce::Rectangle<int> zoneEntete() const noexcept { return entete; }
    juce::Rectangle<int> zoneStatut() const noexcept { return statut; }
    juce::Rectangle<int> zoneAffichage() const noexcept { return affichage; }
    juce::Rectangle<int> zoneBoutons() const noexcept { return rangeeBoutons; }
    juce::Rectangle<int> zoneBas() const noexcept { return rangeeBas; }
    juce::Rectangle<int> zonePied() const noexcept { return pied; }
    Bouton& bouton (int i) noexcept { return *boutons[(size_t) i]; }
    Onglets& lesOnglets() noexcept { return *onglets; }
    ChoixAB& choixMemoire() noexcept { return *choix; }
    Pilule& piluleCopie() noexcept { return *pilule; }
    BoutonAuto& boutonAuto() noexcept { return *autoBouton; }
    LigneAuto& ligneAuto() noexcept { return *ligne; }
    CarteAffichage& carteAffichage() noexcept { return *carte; }
    juce::ToggleButton& boutonEcoute() noexcept { return ecoute; }
    juce::LookAndFeel_V4& apparenceBulles() noexcept { return apparence; }
    juce::TooltipWindow& fenetreBulles() noexcept { return bulles; }
    quelmor::CacheFond& fond() noexcept { return *cacheFond; }
    const quelmor::Apercu& apercuCopie() const noexcept { return apercu; }

private:
    /** The cursor and the highlight for the edge under the pointer (-1: none). */
    void survoler (int bord);
    void repeindreAnneau (juce::Component* controle);

    SonadrinProcessor& processeur;
    std::array<std::unique_ptr<Bouton>, 4> boutons; // resonances, equilibre, brillance, profondeur
    BoutonEcoute ecoute;
    juce::ButtonParameterAttachment attacheEcoute;
    std::unique_ptr<Onglets> onglets;
    std::unique_ptr<ChoixAB> choix;
    std::unique_ptr<Pilule> pilule;
    std::unique_ptr<BoutonAuto> autoBouton;
    std::unique_ptr<LigneAuto> ligne;
    std::unique_ptr<juce::ParameterAttachment> attacheBas, attacheHaut;
    float bas = 20.0f, haut = 20000.0f; // Hz, the zone parameters as the attachments last gave them
    int bordTire = -1, bordSurvole = -1;
    juce::LookAndFeel_V4 apparence; // only the tooltip window's
    juce::TooltipWindow bulles;
    quelmor::theme::Suivi suivi;
    int tics = 0;
    quelmor::Apercu apercu;
    juce::Rectangle<int> entete, statut, affichage, rangeeBoutons, rangeeBas, pied;
    std::unique_ptr<quelmor::CacheFond> cacheFond;
    std::unique_ptr<CarteAffichage> carte;
    std::unique_ptr<quelmor::clavier::GardienClavier> gardien;
    bool anneau = false;   // the focus came from the keyboard and no click came since
    bool ouverte = false;  // the constructor has run: status texts are news from now on
    juce::String derniereAnnonce;

    juce::ParameterAttachment& attacheDuBord (int bord) const { return bord == 0 ? *attacheBas : *attacheHaut; }
    void dessinerSousTitre (juce::Graphics&);
    void dessinerRetard (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonadrinEditor)
};

/** A rotary knob on the picture: dial, value arc and pointer above its title, value and
    description. Its invisible slider takes the mouse; a double-click or an Alt-click goes back to
    the parameter's default, in one gesture. */
class SonadrinEditor::Bouton : public Focalisable
{
public:
    Bouton (juce::AudioProcessorValueTreeState& etat, const juce::String& identifiant, const juce::String& titre,
            const juce::String& description, bool centre, const juce::String& suffixe);
    ~Bouton() override;

    void changerDescription (const juce::String& texte);
    const juce::String& lireDescription() const noexcept { return description; }
    juce::Slider& molette() noexcept { return curseur; }
    /** The value as the knob writes it: a whole number, with the unit unless centred. */
    juce::String texteValeur() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    /** Arrows by 1, Page keys by a tenth of the range, Home and End, Delete for the default. */
    bool keyPressed (const juce::KeyPress&) override;
    /** A circle around the dial. */
    juce::Path formeAnneau() const override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Sets the value as one gesture, as a drag does. */
    void regler (double valeur);

private:
    juce::Slider curseur;
    std::unique_ptr<juce::SliderParameterAttachment> attache;
    juce::String titre, description, suffixe;
    bool centre;
};

/** A push control that acts on a release over it, with a hover state; no pressed look. Shared by
    the pill and the Auto button. */
class BoutonAuRelachement : public Focalisable, public juce::SettableTooltipClient
{
public:
    BoutonAuRelachement();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    /** Space or Return press it. */
    bool keyPressed (const juce::KeyPress&) override;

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
    const juce::String& lireTexte() const noexcept { return texte; }
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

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
    const juce::String& lireTexte() const noexcept { return texte; }
    quelmor::autoreglage::EtatAuto lireEtat() const noexcept { return etat; }
    float lireProgression() const noexcept { return progression; }
    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::String texte { "AUTO" };
    quelmor::autoreglage::EtatAuto etat = quelmor::autoreglage::EtatAuto::Repos;
    float progression = 0.0f;
};

/** Two segments, the selected one in the accent gradient. Shared by the tabs and the memory
    selector; a release on the other half asks for it, the owner decides the selection. */
class DeuxSegments : public Focalisable
{
public:
    DeuxSegments (juce::String gauche, juce::String droite, float hauteurPolice);

    int lireSelection() const noexcept { return selection; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    /** Left and Right ask for that half. */
    bool keyPressed (const juce::KeyPress&) override;
    /** Read as one choice whose value is the selected label. */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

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
    const juce::String& lireTexte() const noexcept { return texte; }
    int lireGenre() const noexcept { return genre; }

    void paint (juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::String texte;
    int genre = 0;
};

/** The display card for the keyboard and screen readers: one element, over the card, that reads
    the zone and the deepest cut and holds the two zone edges. It and its edges let every mouse
    event through to the window, whose own handlers drag the edges. */
class SonadrinEditor::CarteAffichage : public juce::Component
{
public:
    explicit CarteAffichage (SonadrinEditor& fenetre);
    ~CarteAffichage() override;

    /** Puts the edges' elements where the window draws the edges. */
    void placer();
    BordZone& bord (int i) noexcept { return *bords[(size_t) i]; }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    SonadrinEditor& fenetre;
    std::array<std::unique_ptr<BordZone>, 2> bords;
};

/** A zone edge for the keyboard: arrows by 1/12 octave, Page keys by an octave, Home and End to
    the limits a drag keeps, Delete back to 20 Hz or 20 kHz. */
class SonadrinEditor::BordZone : public Focalisable
{
public:
    BordZone (SonadrinEditor& fenetre, int indice);
    ~BordZone() override;

    bool keyPressed (const juce::KeyPress&) override;
    /** Around the grip, inside the card. */
    juce::Path formeAnneau() const override;
    bool surCarte() const override { return true; }
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    SonadrinEditor& fenetre;
    int indice;
};

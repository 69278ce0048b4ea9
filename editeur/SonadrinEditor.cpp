// The window's skeleton: its controls and what they are bound to, the layout and the polling timer.

#include "editeur/SonadrinEditor.h"

#include "commun/Texte.h"
#include "editeur/Fond.h"
#include "processeur/SonadrinProcessor.h"
#include "processeur/parametres/Parametres.h"

#include <cmath>

namespace ids = quelmor::parametres;
using quelmor::fr;

namespace
{
constexpr int delaiBullesMs = 500;
constexpr int periodeMs = 66;
constexpr int ticsParSondage = 15; // the dark-mode poll, about once a second
// Smaller steps of progress are not redrawn: on the Auto button's 139 px body, 0.004 is about half
// a pixel.
constexpr float ecartProgression = 0.004f;

// Layout, px.
constexpr int marge = 16;
constexpr int hauteurEntete = 40, hauteurStatut = 20, ecart = 4, hauteurPied = 15, hauteurBas = 28;
constexpr int largeurOnglets = 196, hauteurOnglets = 30;
constexpr int largeurAuto = 140, hauteurAuto = 30, ecartAuto = 10;
constexpr int hauteurBoutonsMin = 120, hauteurBoutonsMax = 146, reserveAffichage = 110;
constexpr int largeurEcoute = 230;
constexpr int largeurChoix = 64, largeurPilule = 116, hauteurPaire = 26, ecartPaire = 6, retraitPaire = 8;

const char* const descriptionsVoix[] { "ce qui siffle, boîte ou pique", "le timbre général de la voix" };
const char* const descriptionsInstrument[] { "les fréquences qui sonnent trop", "le timbre général de l'instrument" };

struct Reglage
{
    const char* identifiant;
    const char* titre;
    const char* description;
    bool centre;
};

// The order here is the order of the knobs from left to right and for Tab. The first two
// descriptions are only starting values: majDescriptions replaces those of knobs 0 and 1 by index,
// so these two rows must stay first.
const Reglage reglages[] {
    { ids::resonances, "Résonances", descriptionsVoix[0], false },
    { ids::equilibre, "Équilibre", descriptionsVoix[1], false },
    { ids::brillance, "Brillance", "plus sombre ← → plus clair", true },
    { ids::profondeur, "Profondeur", "jusqu'à 15 dB de coupe", false },
};

/** The reading order of the controls, for Tab. */
enum Ordre
{
    ordreAuto = 1,
    ordreOnglets,
    ordreAffichage,
    ordreBoutons, // the four knobs follow
    // The knobs take 4 to 7, one each, so this is 8. Another knob would need a larger offset here,
    // or its number would clash with the toggle's.
    ordreEcoute = ordreBoutons + 4,
    ordreChoix,
    ordrePilule
};

/** No part of the window takes the keyboard on a click: the host keeps its shortcuts. */
void sansFocusAuClic (juce::Component& c)
{
    // Works down through the children present at the time of the call; a control added later is
    // not covered.
    c.setMouseClickGrabsKeyboardFocus (false);
    for (auto* enfant : c.getChildren())
        sansFocusAuClic (*enfant);
}

// A radius of half the height matches the round ends the pills are painted with.
quelmor::FormeOmbree ombrePilule (juce::Rectangle<int> r)
{
    return { (float) r.getX(), (float) r.getY(), (float) r.getWidth(), (float) r.getHeight(), (float) r.getHeight() / 2.0f };
}
} // namespace

SonadrinEditor::SonadrinEditor (SonadrinProcessor& p)
    : juce::AudioProcessorEditor (p),
      processeur (p),
      ecoute (fr ("Écouter ce qui est retiré")),
      attacheEcoute (*p.parametres.getParameter (ids::retrait), ecoute, p.parametres.undoManager),
      bulles (this, delaiBullesMs),
      suivi ([this] (bool) { appliquerTheme(); })
{
    annonceur = [] (const juce::String& texte) {
        juce::AccessibilityHandler::postAnnouncement (texte, juce::AccessibilityHandler::AnnouncementPriority::medium);
    };
    auto& parametres = processeur.parametres;

    suivi.sombre = quelmor::theme::modeSombreActif();
    juce::Desktop::getInstance().addDarkModeSettingListener (&suivi);
    quelmor::paletteCourante = &quelmor::paletteClaire;

    // Must exist before the first setSize, because resized() hands it the shapes of the shadows.
    cacheFond = std::make_unique<quelmor::CacheFond> (quelmor::fond::donnees(), quelmor::fond::taille());

    for (size_t i = 0; i < boutons.size(); ++i)
    {
        const auto& r = reglages[i];
        boutons[i] = std::make_unique<Bouton> (parametres, r.identifiant, fr (r.titre), fr (r.description), r.centre, " %");
        addAndMakeVisible (*boutons[i]);
    }

    // Binds one edge of the processed zone to a member copy, which the callback holds by
    // reference. That is why `copie` must be a member of the editor and not a local variable.
    const auto attacherBord = [&] (const char* identifiant, float& copie) {
        auto a = std::make_unique<juce::ParameterAttachment> (
            *parametres.getParameter (identifiant),
            [this, &copie] (float v) {
                copie = v;
                repaint (affichage);
                if (carte != nullptr)
                    carte->placer();
            },
            parametres.undoManager);
        // Fills the copy with the parameter's current value straight away. The card does not exist
        // yet at this point, hence the null test in the callback.
        a->sendInitialUpdate();
        return a;
    };
    attacheBas = attacherBord (ids::bas, bas);
    attacheHaut = attacherBord (ids::haut, haut);

    choix = std::make_unique<ChoixAB>();
    choix->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    choix->setTooltip (fr ("Deux réglages en mémoire : passe de A à B pour les comparer à l'oreille"));
    // The processor switches first, then the selector and the pill are set from what it reports,
    // so they show the memory really in use.
    choix->surChoix = [this] (int i) {
        processeur.choisirMemoire (i);
        rafraichirMemoires();
    };
    addAndMakeVisible (*choix);

    pilule = std::make_unique<Pilule> ("copier vers B");
    pilule->setTooltip (fr ("Recopie le réglage actuel dans l'autre mémoire"));
    pilule->surClic = [this] { processeur.copierVersAutreMemoire(); };
    addAndMakeVisible (*pilule);
    // Needs both the selector and the pill, and gives them the processor's active memory, which
    // need not be A when a window opens.
    rafraichirMemoires();

    addAndMakeVisible (ecoute);

    // The tabs call back from their own constructor, before `onglets` is assigned, and
    // majDescriptions returns early then. The explicit call below does that first update.
    onglets = std::make_unique<Onglets> (*parametres.getParameter (ids::mode), [this] { majDescriptions(); },
                                         parametres.undoManager);
    addAndMakeVisible (*onglets);
    majDescriptions();

    autoBouton = std::make_unique<BoutonAuto>();
    autoBouton->setTooltip (fr ("Auto : lance la lecture et clique. Il écoute ta piste 6 secondes, puis règle les "
                                "boutons d'après le son. Clique encore pour revenir aux réglages d'avant."));
    // Refreshes at once, so that the button answers the click without waiting for the next tick of
    // the timer.
    autoBouton->surClic = [this] {
        processeur.autoreglage.clic (processeur.parametres);
        rafraichirAuto();
    };
    addAndMakeVisible (*autoBouton);

    ligne = std::make_unique<LigneAuto>();
    addAndMakeVisible (*ligne);
    // Reads and writes both the button and the status line, so it can only come once the two are
    // made.
    rafraichirAuto();

    // For the keyboard and screen readers: the card's element with its edges, the reading order,
    // the titles the controls do not show.
    carte = std::make_unique<CarteAffichage> (*this);
    addAndMakeVisible (*carte);
    setTitle ("Sonadrin");
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    autoBouton->setExplicitFocusOrder (ordreAuto);
    onglets->setExplicitFocusOrder (ordreOnglets);
    onglets->setTitle ("Mode");
    onglets->setHelpText (fr ("voix ou instrument : le genre de piste que le correcteur traite"));
    carte->setExplicitFocusOrder (ordreAffichage);
    for (size_t i = 0; i < boutons.size(); ++i)
        boutons[i]->setExplicitFocusOrder (ordreBoutons + (int) i);
    ecoute.setExplicitFocusOrder (ordreEcoute);
    ecoute.setHelpText (fr ("fait entendre seulement ce que le correcteur retire"));
    choix->setExplicitFocusOrder (ordreChoix);
    choix->setTitle (fr ("Mémoire"));
    pilule->setExplicitFocusOrder (ordrePilule);

    setResizable (true, true);
    setResizeLimits (largeurMin, hauteurMin, largeurMax, hauteurMax);
    // The first size runs resized(), which places every control through its pointer, so all of
    // them must have been created by now.
    setSize (largeurDefaut, hauteurDefaut);

    bulles.setLookAndFeel (&apparence);
    bulles.lookAndFeelChanged();
    appliquerTheme();

    // Comes after the last child is added, since it visits only those already there.
    sansFocusAuClic (*this);
    gardien = std::make_unique<quelmor::clavier::GardienClavier> (
        *this, [this] (bool arriere) { entrerAuClavier (arriere); }, [this] { cacherAnneau(); });
    // What the status line says on opening is no news.
    derniereAnnonce = ligne->lireTexte();
    ouverte = true;

    // Started last: each tick uses the controls, the card and the announcement state set up above.
    startTimer (periodeMs);
}

SonadrinEditor::~SonadrinEditor()
{
    // First of all, so that no tick reaches controls that are being destroyed.
    stopTimer();
    // The tooltip window must not keep a look-and-feel that goes before it.
    bulles.setLookAndFeel (nullptr);
}

// The cards stay light whatever the system's mode, which is why the listener's argument is
// ignored. A change of mode only sets the same colours again and repaints.
void SonadrinEditor::appliquerTheme()
{
    quelmor::paletteCourante = &quelmor::paletteClaire;

    // The toggle stands on the picture.
    ecoute.setColour (juce::ToggleButton::textColourId, quelmor::paletteSombre.texteDoux);
    ecoute.setColour (juce::ToggleButton::tickColourId, juce::Colour (quelmor::couleurs::chaudDebut));
    // With no colour of its own, the unticked box falls back to the one of the look-and-feel.
    ecoute.removeColour (juce::ToggleButton::tickDisabledColourId);

    const auto& p = *quelmor::paletteCourante;
    apparence.setColour (juce::TooltipWindow::backgroundColourId, p.bulleFond);
    apparence.setColour (juce::TooltipWindow::textColourId, p.bulleTexte);
    apparence.setColour (juce::TooltipWindow::outlineColourId, p.bulleBord);
    bulles.lookAndFeelChanged();

    repaint();
}

// `r` is the height still free. Each band takes at most what is left, so a window that is too low
// flattens bands to zero instead of making them negative. For a height of 600, r goes 568, 528
// after the header, 508 after the status line, 504 after the gap, 489 after the footer and 461
// after the bottom row.
void SonadrinEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    const int cw = std::max (w - 2 * marge, 0);
    int r = std::max (h - 2 * marge, 0);

    const int hh = std::min (r, hauteurEntete);
    r -= hh;
    entete = { marge, marge, cw, hh };

    const juce::Rectangle<int> rectOnglets { marge + cw - largeurOnglets, (hh - hauteurOnglets) / 2 + marge, largeurOnglets, hauteurOnglets };
    const juce::Rectangle<int> rectAuto { rectOnglets.getX() - largeurAuto - ecartAuto, marge - hauteurAuto / 2 + hh / 2, largeurAuto, hauteurAuto };
    onglets->setBounds (rectOnglets);
    autoBouton->setBounds (rectAuto);

    const int sh = std::min (r, hauteurStatut);
    r -= sh;
    statut = { marge, hh + marge, cw, sh };
    ligne->setBounds (marge, hh + marge + 2, cw, std::max (sh - 2, 0));

    const int g = std::min (r, ecart);
    r -= g;
    const int haut0 = hh + sh + g;

    // The footer is measured up from the bottom margin, while the bands above it are measured down
    // from the top.
    const int b = h > 2 * marge ? h - marge : marge;
    const int f = std::min (r, hauteurPied);
    r -= f;
    pied = { marge, b - f, cw, f };

    const int bh = std::min (r, hauteurBas);
    r -= bh;
    // All the height still free lies above the bottom row, which therefore ends where the footer
    // starts: at a height of 600, 64 + 16 + 461 = 541, and 28 px more reach 569.
    const int y = haut0 + marge + r;
    rangeeBas = { marge, y, cw, bh };

    // The knobs get what remains beyond 110 px for the display, within 120 to 146. With r = 461
    // they take 146 and the display 315; with r = 250, 140 and 110; with r = 200 they keep 120 and
    // the display shrinks to 80.
    const int kh = std::min (r, juce::jlimit (hauteurBoutonsMin, hauteurBoutonsMax, r - reserveAffichage));
    rangeeBoutons = { marge, y - kh, cw, kh };
    affichage = { marge, haut0 + marge, cw, r - kh };

    const int q = cw / 4;
    int x = marge, reste = cw;
    for (size_t i = 0; i < boutons.size(); ++i)
    {
        // The last knob takes the remainder of the division: a width of 870 gives 217, 217, 217
        // and 219, so the row ends flush with the margin.
        const int largeur = i + 1 < boutons.size() ? std::min (reste, q) : reste;
        boutons[i]->setBounds (x, rangeeBoutons.getY(), largeur, kh);
        x += largeur;
        reste -= largeur;
    }

    ecoute.setBounds (marge, rangeeBas.getY(), largeurEcoute, rangeeBas.getHeight());
    carte->setBounds (affichage);
    // The edges are placed from the card's new bounds, so this follows setBounds.
    carte->placer();

    // The selector and the pill sit centred as a pair, unless that would touch the toggle.
    const int c = rangeeBas.getX() + rangeeBas.getWidth() / 2;
    const int t = ecoute.getRight();
    const int yy = rangeeBas.getY() + rangeeBas.getHeight() / 2 - hauteurPaire / 2;
    const int demiPaire = (largeurChoix + ecartPaire + largeurPilule) / 2;
    // At a width of 900 the centre is 450 and half the pair 93, so the pair starts at 357, clear
    // of the toggle's end at 246 plus 8. At a width of 680 it would start at 247, so it is held at
    // 254.
    const int xChoix = c - demiPaire < t + retraitPaire ? t + retraitPaire : c - demiPaire;
    choix->setBounds (xChoix, yy, largeurChoix, hauteurPaire);
    pilule->setBounds (xChoix + largeurChoix + ecartPaire, yy, largeurPilule, hauteurPaire);

    // The shadows belong to the background and not to the controls, so their shapes are taken from
    // the final bounds; this must stay after every setBounds above.
    cacheFond->changerFormes ({
        { (float) affichage.getX(), (float) affichage.getY(), (float) affichage.getWidth(), (float) affichage.getHeight(), rayonCarte },
        ombrePilule (onglets->getBounds()),
        ombrePilule (autoBouton->getBounds()),
        ombrePilule (choix->getBounds()),
        ombrePilule (pilule->getBounds()),
    });
}

void SonadrinEditor::timerCallback()
{
    if (++tics >= ticsParSondage)
    {
        tics = 0;
        // Calls the listener by hand, so a change of mode is noticed even when no notification
        // arrives.
        suivi.darkModeSettingChanged();
    }

    // Compares with the processor rather than relying on clicks, so a memory changed elsewhere
    // shows within a tick.
    if (choix->lireSelection() != processeur.memoireActive())
        rafraichirMemoires();

    rafraichirAuto();

    // Takes a fresh reading for the display, which is redrawn on every tick; the other controls
    // repaint only on a change.
    processeur.correcteur.lireApercu (apercu);
    repaint (affichage);
}

void SonadrinEditor::rafraichirMemoires()
{
    const int a = processeur.memoireActive();
    choix->changerSelection (a);
    // The pill names the memory that is not active, the target of the copy.
    pilule->changerTexte (a == 1 ? "copier vers A" : "copier vers B");
}

void SonadrinEditor::majDescriptions()
{
    if (onglets == nullptr) // the tabs' first update, from their own constructor
        return;
    const auto& textes = onglets->lireSelection() == 1 ? descriptionsInstrument : descriptionsVoix;
    // Only the first two knobs have a text that depends on the mode; the indices follow
    // `reglages`.
    boutons[0]->changerDescription (fr (textes[0]));
    boutons[1]->changerDescription (fr (textes[1]));
    // The subtitle names the mode.
    repaint (entete);
}

void SonadrinEditor::rafraichirAuto()
{
    auto& a = processeur.autoreglage;
    // The state is read once and used for both the wording and the button, so the two agree even
    // if it changes meanwhile.
    const auto etat = a.lireEtat();
    const auto vu = quelmor::autoreglage::decrire (etat, a.lireEcrits(), a.lireLongueur(), a.lireMessage());

    // Runs on every tick, so the button is repainted only for a visible change. Progress is
    // compared with the value last shown, not last read, so small steps add up until they pass the
    // threshold.
    if (vu.bouton != autoBouton->lireTexte() || etat != autoBouton->lireEtat()
        || std::abs (vu.progression - autoBouton->lireProgression()) >= ecartProgression)
        autoBouton->montrer (vu.bouton, etat, vu.progression);

    if (vu.ligne != ligne->lireTexte() || vu.genre != ligne->lireGenre())
        ligne->montrer (vu.ligne, vu.genre);

    // Screen readers hear the Auto's messages once each; the resting hint is not news.
    if (ouverte && vu.genre != 0 && vu.ligne != derniereAnnonce)
    {
        // Noted even when no announcer is set. The resting hint does not reach this line, so it
        // leaves the last message in memory.
        derniereAnnonce = vu.ligne;
        if (annonceur)
            annonceur (vu.ligne);
    }
}

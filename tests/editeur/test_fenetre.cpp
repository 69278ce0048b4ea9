// The window on a real processor: layout, bindings, timer, drawing and the zone's edges.

#include "commun/Nombres.h"
#include "editeur/Fond.h"
#include "editeur/Palette.h"
#include "editeur/SonadrinEditor.h"
#include "processeur/SonadrinProcessor.h"
#include "processeur/parametres/Parametres.h"
#include "tests/editeur/JouerDemo.h"
#include "tests/editeur/Souris.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace ids = quelmor::parametres;
using essai::Gestes;
using essai::souris;
using R = juce::Rectangle<int>;

namespace
{
// The processor is declared before the window that refers to it, so it is built first and
// destroyed last. The window selects the light palette by itself; the destructor puts the dark one
// back for the tests that follow. The helpers read and write parameters in real units, such as
// hertz or percent, and convert to the normalised range on the way.
struct Fenetre : ::testing::Test
{
    ~Fenetre() override { quelmor::paletteCourante = &quelmor::paletteSombre; }

    // The identifier must name an existing parameter, since the pointer is dereferenced without a
    // check.
    juce::RangedAudioParameter& parametre (const char* id) { return *processeur.parametres.getParameter (id); }
    float valeur (const char* id) { auto& p = parametre (id); return p.convertFrom0to1 (p.getValue()); }
    // Changes the value as a host would, without opening a gesture, so setting up a case does not
    // add to what a Gestes counts.
    void regler (const char* id, float v) { auto& p = parametre (id); p.setValueNotifyingHost (p.convertTo0to1 (v)); }

    void jouerDemo() { essai::jouerDemo (processeur, fenetre); }

    juce::Image rendre() { return fenetre.createComponentSnapshot (fenetre.getLocalBounds(), false); }

    SonadrinProcessor processeur;
    SonadrinEditor fenetre { processeur };
};

// The weights add up to 1, so the result stays between 0 for black and 255 for white, the scale of
// the thresholds 170 and 200 used below.
float luminance (juce::Colour c) { return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue(); }

/** Whether `texte`, drawn in `police` into `zone` with `justification`, is what the image shows
    there as dark ink on the light card: where the text would be solid the image is dark, and
    where it would leave the card bare the image is not. */
::testing::AssertionResult texteSurCarte (const juce::Image& image, const juce::String& texte, juce::Font police,
                                          R zone, juce::Justification justification)
{
    // The text is drawn by itself on a transparent image of the zone's size, so its alpha says how
    // much ink each pixel should carry. The font, zone and justification must be the ones the
    // window uses, or the two texts will not line up.
    juce::Image encre (juce::Image::ARGB, zone.getWidth(), zone.getHeight(), true);
    {
        juce::Graphics g (encre);
        g.setFont (police);
        g.setColour (juce::Colours::black);
        g.drawText (texte, encre.getBounds(), justification, true);
    }
    int pleins = 0, pleinsSombres = 0, vides = 0, videsSombres = 0;
    for (int y = 0; y < zone.getHeight(); ++y)
        for (int x = 0; x < zone.getWidth(); ++x)
        {
            // Pixels are sorted by expected ink: from 0xc0 up they count as solid, at 0 as bare.
            // Those in between are the antialiased rims of the letters and are ignored.
            const int a = encre.getPixelAt (x, y).getAlpha();
            const bool sombre = luminance (image.getPixelAt (zone.getX() + x, zone.getY() + y)) < 170.0f;
            if (a >= 0xc0)
            {
                ++pleins;
                pleinsSombres += sombre ? 1 : 0;
            }
            else if (a == 0)
            {
                ++vides;
                videsSombres += sombre ? 1 : 0;
            }
        }
    // More than 10 solid pixels are required, so an empty text cannot pass. For 200 solid and 400
    // bare pixels, at least 180 of the solid ones must be dark and at most 20 of the bare ones,
    // which leaves room for a line crossing the zone.
    if (pleins > 10 && pleinsSombres >= pleins * 9 / 10 && videsSombres <= vides / 20)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << texte << " : " << pleinsSombres << "/" << pleins << " pleins sombres, "
                                         << videsSombres << "/" << vides << " vides sombres";
}

juce::Font monospace (float hauteur) { return { juce::Font::getDefaultMonospacedFontName(), hauteur, juce::Font::plain }; }
} // namespace

// ---------------------------------------------------------------------------------------------
// Structure and layout

TEST_F (Fenetre, SOuvreA700Sur480DansSesLimites)
{
    EXPECT_EQ (fenetre.getBounds(), R (0, 0, 700, 480));
    EXPECT_TRUE (fenetre.isResizable());
    auto* limites = fenetre.getConstrainer();
    ASSERT_NE (limites, nullptr);
    EXPECT_EQ (limites->getMinimumWidth(), 560);
    EXPECT_EQ (limites->getMinimumHeight(), 400);
    EXPECT_EQ (limites->getMaximumWidth(), 1300);
    EXPECT_EQ (limites->getMaximumHeight(), 900);
    // A ratio of 0 means the constrainer leaves width and height independent.
    EXPECT_EQ (limites->getFixedAspectRatio(), 0.0);

    // createEditor hands over ownership, so the pointer goes into a unique_ptr. This second window
    // lives beside the fixture's on the same processor.
    std::unique_ptr<juce::AudioProcessorEditor> creee (processeur.createEditor());
    EXPECT_NE (dynamic_cast<SonadrinEditor*> (creee.get()), nullptr);
    EXPECT_TRUE (processeur.hasEditor());
}

TEST_F (Fenetre, DispositionAuxTroisTailles)
{
    // The rows stack from y = 80: display, knobs (146), bottom row (28), footer (15), then a
    // margin of 16. Only the display absorbs a change of height: it gets h - 285, so 195 at 480,
    // 115 at 400 and 615 at 900. The selector and the copy pill make a pair 64 + 6 + 116 = 186 px
    // wide, centred at (700 - 186) / 2 = 257. At 560 that would give 187, under the toggle that
    // ends at 246, hence 254.
    struct Cas
    {
        int w, h;
        R affichage, boutons, bas, choix, pilule, pied;
    };
    const Cas cas[] {
        { 700, 480, { 16, 80, 668, 195 }, { 16, 275, 668, 146 }, { 16, 421, 668, 28 }, { 257, 422, 64, 26 }, { 327, 422, 116, 26 }, { 16, 449, 668, 15 } },
        // Too narrow to centre the pair: it starts 8 px right of the toggle.
        { 560, 400, { 16, 80, 528, 115 }, { 16, 195, 528, 146 }, { 16, 341, 528, 28 }, { 254, 342, 64, 26 }, { 324, 342, 116, 26 }, { 16, 369, 528, 15 } },
        { 1300, 900, { 16, 80, 1268, 615 }, { 16, 695, 1268, 146 }, { 16, 841, 1268, 28 }, { 557, 842, 64, 26 }, { 627, 842, 116, 26 }, { 16, 869, 1268, 15 } },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        // Resizing lays the children out synchronously, so their bounds can be read on the next
        // lines.
        fenetre.setSize (c.w, c.h);
        const int cw = c.w - 32;
        EXPECT_EQ (fenetre.zoneEntete(), R (16, 16, cw, 40));
        EXPECT_EQ (fenetre.lesOnglets().getBounds(), R (16 + cw - 196, 21, 196, 30));
        // The right-hand controls are placed from the right margin: 196 px of tabs, a gap of 10
        // and 140 px of button make 346.
        EXPECT_EQ (fenetre.boutonAuto().getBounds(), R (16 + cw - 346, 21, 140, 30));
        EXPECT_EQ (fenetre.zoneStatut(), R (16, 56, cw, 20));
        EXPECT_EQ (fenetre.ligneAuto().getBounds(), R (16, 58, cw, 18));
        EXPECT_EQ (fenetre.zoneAffichage(), c.affichage);
        EXPECT_EQ (fenetre.zoneBoutons(), c.boutons);
        EXPECT_EQ (fenetre.zoneBas(), c.bas);
        EXPECT_EQ (fenetre.zonePied(), c.pied);
        EXPECT_EQ (fenetre.boutonEcoute().getBounds(), R (16, c.bas.getY(), 230, 28));
        EXPECT_EQ (fenetre.choixMemoire().getBounds(), c.choix);
        EXPECT_EQ (fenetre.piluleCopie().getBounds(), c.pilule);
        // The last knob takes whatever the integer division leaves. These widths give quarters of
        // 167, 132 and 317 px with no remainder.
        const int q = cw / 4;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (fenetre.bouton (i).getBounds(), R (16 + i * q, c.boutons.getY(), i < 3 ? q : cw - 3 * q, 146)) << i;

        // The shapes whose shadows the background carries, in order.
        const auto& formes = fenetre.fond().lireFormes();
        // The size has to be right before the loop below indexes the shapes.
        ASSERT_EQ (formes.size(), 5u);
        const R attendues[] { c.affichage, fenetre.lesOnglets().getBounds(), fenetre.boutonAuto().getBounds(),
                              c.choix, c.pilule };
        for (size_t i = 0; i < 5; ++i)
        {
            const auto& f = formes[i];
            EXPECT_EQ (R ((int) f.x, (int) f.y, (int) f.largeur, (int) f.hauteur), attendues[i]) << i;
            // The card has a fixed corner radius of 10. The others are rounded to half their
            // height, such as 15 for a 30 px button and 13 for a 26 px pill.
            EXPECT_FLOAT_EQ (f.rayon, i == 0 ? 10.0f : attendues[i].getHeight() / 2.0f) << i;
        }
    }
}

TEST_F (Fenetre, LeThemeColoreLesWidgetsStandard)
{
    EXPECT_EQ (quelmor::paletteCourante, &quelmor::paletteClaire);
    auto& ecoute = fenetre.boutonEcoute();
    EXPECT_EQ (ecoute.getButtonText(), juce::String::fromUTF8 ("Écouter ce qui est retiré"));
    // Kept as a lambda because the same checks run twice: after construction and after the theme
    // is applied again.
    const auto verifier = [&] {
        EXPECT_EQ (ecoute.findColour (juce::ToggleButton::textColourId).getARGB(), 0xffc8c4bcu);
        EXPECT_EQ (ecoute.findColour (juce::ToggleButton::tickColourId).getARGB(), 0xfffb7185u);
        // This colour must stay unset on the button itself, so that it comes from the look and
        // feel. Applying the theme therefore has to remove a value set earlier, not just overwrite
        // the colours it knows.
        EXPECT_FALSE (ecoute.isColourSpecified (juce::ToggleButton::tickDisabledColourId));
        auto& bulles = fenetre.fenetreBulles();
        // The tooltip window has its own look and feel, and must be attached to that one.
        EXPECT_EQ (&bulles.getLookAndFeel(), &fenetre.apparenceBulles());
        EXPECT_EQ (bulles.findColour (juce::TooltipWindow::backgroundColourId).getARGB(), 0xffffffffu);
        EXPECT_EQ (bulles.findColour (juce::TooltipWindow::textColourId).getARGB(), 0xff17151fu);
        EXPECT_EQ (bulles.findColour (juce::TooltipWindow::outlineColourId).getARGB(), 0xffc6c3d3u);
    };
    verifier();

    // Applying it again puts back what something else changed.
    ecoute.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::green);
    ecoute.setColour (juce::ToggleButton::textColourId, juce::Colours::green);
    fenetre.appliquerTheme();
    verifier();
}

TEST_F (Fenetre, LesControlesSontLiesAuxParametresEtAuProcesseur)
{
    // The order matters: knob i is bound to the i-th identifier. Index 2 is the centred knob,
    // whose text has no percent sign.
    const char* const parametres[] { ids::resonances, ids::equilibre, ids::brillance, ids::profondeur };
    for (int i = 0; i < 4; ++i)
    {
        regler (parametres[i], 42.0f);
        EXPECT_EQ (fenetre.bouton (i).texteValeur(), i == 2 ? "42" : "42 %") << parametres[i];
    }

    // The synchronous notification makes the parameter change before the next line reads it.
    fenetre.boutonEcoute().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (valeur (ids::retrait), 1.0f);

    EXPECT_EQ (fenetre.choixMemoire().getTooltip(),
               juce::String::fromUTF8 ("Deux réglages en mémoire : passe de A à B pour les comparer à l'oreille"));
    EXPECT_EQ (fenetre.piluleCopie().getTooltip(), juce::String::fromUTF8 ("Recopie le réglage actuel dans l'autre mémoire"));
    EXPECT_TRUE (fenetre.boutonAuto().getTooltip().startsWith ("Auto : lance la lecture et clique."));

    // A click on B switches the processor's memory, and the selector follows the processor.
    fenetre.choixMemoire().surChoix (1);
    EXPECT_EQ (processeur.memoireActive(), 1);
    EXPECT_EQ (fenetre.choixMemoire().lireSelection(), 1);
    EXPECT_EQ (fenetre.piluleCopie().lireTexte(), "copier vers A");

    // Copying changes no memory: B stays active, with the live setting now in A too.
    regler (ids::resonances, 77.0f);
    fenetre.piluleCopie().surClic();
    EXPECT_EQ (processeur.memoireActive(), 1);
    fenetre.choixMemoire().surChoix (0);
    EXPECT_FLOAT_EQ (valeur (ids::resonances), 77.0f);
}

// ---------------------------------------------------------------------------------------------
// The timer

TEST_F (Fenetre, UnEtatRestaureSurBSeVoitEnUnTic)
{
    // The state comes from another processor, gone before the bytes are used, so the restored
    // memory number has to travel in the data itself.
    juce::MemoryBlock etat;
    {
        SonadrinProcessor autre;
        autre.choisirMemoire (1);
        autre.getStateInformation (etat);
    }
    processeur.setStateInformation (etat.getData(), (int) etat.getSize());
    ASSERT_EQ (processeur.memoireActive(), 1);
    // Restoring a state does not touch the window: the selector still shows A. The next tick
    // compares it with the processor and brings the selector and the pill up to date.
    EXPECT_EQ (fenetre.choixMemoire().lireSelection(), 0);

    // The tests call the timer's callback by hand, so they depend neither on a running message
    // loop nor on real time.
    fenetre.timerCallback();
    EXPECT_EQ (fenetre.choixMemoire().lireSelection(), 1);
    EXPECT_EQ (fenetre.piluleCopie().lireTexte(), "copier vers A");
}

TEST_F (Fenetre, LesOngletsChangentDescriptionsEtSousTitre)
{
    const auto entete = [&] { return rendre().getClippedImage (fenetre.zoneEntete()).createCopy(); };
    // Taken while the mode is still at its default, voice. It is the reference for both cases
    // below.
    const auto voix = entete();
    struct Cas
    {
        float mode;
        const char* resonances;
        const char* equilibre;
    };
    // Instrument comes first and voice second, so the second case checks a real change back to the
    // starting texts and the starting picture.
    const Cas cas[] { { 1.0f, "les fréquences qui sonnent trop", "le timbre général de l'instrument" },
                      { 0.0f, "ce qui siffle, boîte ou pique", "le timbre général de la voix" } };
    for (const auto& c : cas)
    {
        regler (ids::mode, c.mode);
        EXPECT_EQ (fenetre.bouton (0).lireDescription(), juce::String::fromUTF8 (c.resonances));
        EXPECT_EQ (fenetre.bouton (1).lireDescription(), juce::String::fromUTF8 (c.equilibre));
        EXPECT_EQ (fenetre.bouton (2).lireDescription(), juce::String::fromUTF8 ("plus sombre ← → plus clair"));
        EXPECT_EQ (fenetre.bouton (3).lireDescription(), juce::String::fromUTF8 ("jusqu'à 15 dB de coupe"));

        // The subtitle names the mode.
        const auto image = entete();
        // Both loops stop at the first pixel that differs. In voice mode the header must match the
        // reference exactly; in instrument mode it must differ somewhere.
        bool pareil = true;
        for (int y = 0; y < image.getHeight() && pareil; ++y)
            for (int x = 0; x < image.getWidth() && pareil; ++x)
                pareil = image.getPixelAt (x, y) == voix.getPixelAt (x, y);
        EXPECT_EQ (pareil, c.mode == 0.0f);
    }
}

TEST_F (Fenetre, LaLigneMontreLIndiceQuandLAutoSeTait)
{
    // The hint is read after a first tick. Its kind is 0, where the Auto's own messages use 1, and
    // the tooltip repeats the text in full.
    fenetre.timerCallback();
    EXPECT_EQ (fenetre.ligneAuto().lireTexte(),
               juce::String::fromUTF8 ("Auto : il écoute ta piste 6 secondes et règle le correcteur pour elle (un 2e clic annule)."));
    EXPECT_EQ (fenetre.ligneAuto().getTooltip(), fenetre.ligneAuto().lireTexte());
    EXPECT_EQ (fenetre.ligneAuto().lireGenre(), 0);
    EXPECT_EQ (fenetre.boutonAuto().lireTexte(), "AUTO");

    // A click reaches the Auto, and the button and the line show its answer at once.
    fenetre.boutonAuto().surClic();
    // The state is read from the processor after the click instead of being fixed here: the test
    // asks that it left Repos and that the button shows the same one, without waiting for a tick.
    const auto etat = processeur.autoreglage.lireEtat();
    EXPECT_NE (etat, quelmor::autoreglage::EtatAuto::Repos);
    EXPECT_EQ (fenetre.boutonAuto().lireEtat(), etat);
    EXPECT_EQ (fenetre.ligneAuto().lireGenre(), 1);
    EXPECT_NE (fenetre.ligneAuto().lireTexte(), juce::String::fromUTF8 ("Auto : il écoute ta piste 6 secondes et règle le correcteur pour elle (un 2e clic annule)."));
}

// ---------------------------------------------------------------------------------------------
// The display's axis and edges

TEST_F (Fenetre, LAxeEtSonInverse)
{
    // The axis is inset by 8 px at both ends of the card, so it runs from x = 24 to 676 in the
    // default window. Frequencies below 25 Hz are held at its left end, which is why 20 and 25
    // give the same x.
    const auto a = fenetre.zoneAffichage();
    EXPECT_FLOAT_EQ (fenetre.versX (20.0), a.getX() + 8.0f);
    EXPECT_FLOAT_EQ (fenetre.versX (25.0), a.getX() + 8.0f);
    EXPECT_FLOAT_EQ (fenetre.versX (20000.0), a.getRight() - 8.0f);
    for (const double f : { 25.0, 100.0, 1000.0, 12345.0, 20000.0 })
        EXPECT_NEAR (fenetre.versFrequence (fenetre.versX (f)), f, f * 1e-4) << f;
    // Positions outside the card are clamped to the ends of the axis, so the inverse never leaves
    // 25 Hz to 20 kHz.
    EXPECT_DOUBLE_EQ (fenetre.versFrequence (0.0f), 25.0);
    EXPECT_DOUBLE_EQ (fenetre.versFrequence (5000.0f), 20000.0);
}

TEST_F (Fenetre, LeBordSousLePointeur)
{
    // Defaults: "bas" at x = 24, "haut" at x = 676; the card is (16, 80, 668, 195).
    struct Cas
    {
        int x, y, bord;
    };
    // An edge answers up to 9 px away: 33 is taken for the edge at 24 and 34 is not; 667 is taken
    // for the one at 676 and 666 is not. The pointer must also be on the card, whose right and
    // bottom bounds are exclusive: y = 274 counts and 275 does not, and x = 15 is refused although
    // it is 9 px from the edge.
    const Cas cas[] { { 24, 100, 0 }, { 33, 100, 0 }, { 34, 100, -1 }, { 16, 274, 0 }, { 15, 100, -1 },
                      { 24, 79, -1 }, { 24, 275, -1 }, { 676, 200, 1 }, { 667, 81, 1 }, { 666, 81, -1 },
                      { 350, 150, -1 } };
    for (const auto& c : cas)
        EXPECT_EQ (fenetre.bordSous ({ c.x, c.y }), c.bord) << c.x << ", " << c.y;

    // Both edges under the pointer at the same distance: "bas".
    regler (ids::bas, 1000.0f);
    regler (ids::haut, 1000.0f);
    const int x = juce::roundToInt (fenetre.versX (1000.0));
    EXPECT_EQ (fenetre.bordSous ({ x, 150 }), 0);
}

TEST_F (Fenetre, GlisserUnBordResteDansSesLimitesEnUnGeste)
{
    struct Cas
    {
        const char* bord;
        float bas, haut, vers, attendu;
    };
    // The upper edge stays at or above the larger of 1000 Hz and 1.5 × bas: with bas at 300, 450
    // is below 1000, so 1000 wins. The lower edge stays at or below the smaller of 5000 Hz and
    // haut / 1.5: 20000 / 1.5 is above 5000, so 5000 wins, while 6000 / 1.5 gives 4000.
    const Cas cas[] {
        { ids::haut, 1230.0f, 20000.0f, 1500.0f, 1230.0f * 1.5f }, // stops at 1.5 × bas, made legal
        { ids::haut, 300.0f, 20000.0f, 500.0f, 1000.0f },
        { ids::haut, 300.0f, 4000.0f, 7777.0f, 7777.0f },
        { ids::bas, 300.0f, 20000.0f, 9000.0f, 5000.0f },
        { ids::bas, 300.0f, 6000.0f, 9000.0f, 4000.0f },            // haut / 1.5 is lower
        { ids::bas, 300.0f, 20000.0f, 30.0f, 30.0f },
        // The axis starts at 25 Hz: the card's left end is as low as a drag goes.
        { ids::bas, 300.0f, 20000.0f, 10.0f, 25.0f },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (juce::String (c.bord) + " vers " + juce::String (c.vers));
        regler (ids::bas, c.bas);
        regler (ids::haut, c.haut);
        const bool bas = juce::String (c.bord) == ids::bas;
        auto& p = parametre (c.bord);
        // Created after both edges are set, so it counts the drag alone.
        Gestes gestes (p);

        const float x0 = fenetre.versX (bas ? c.bas : c.haut);
        const juce::Point<float> depart { x0, 150.0f };
        fenetre.mouseDown (souris (fenetre, depart));
        // Two moves are sent, the first a tenth above the starting frequency, to show that several
        // moves still make a single gesture.
        for (const double f : { (double) (bas ? c.bas : c.haut) * 1.1, (double) c.vers })
            fenetre.mouseDrag (souris (fenetre, { fenetre.versX (f), 150.0f }));
        fenetre.mouseUp (souris (fenetre, { fenetre.versX (c.vers), 150.0f }));

        // versX can only place the pointer on a pixel grid of ~1 % steps in frequency.
        const float legal = p.getNormalisableRange().snapToLegalValue (c.attendu);
        // A target that is reached goes through a pixel position and back, so it gets a tolerance
        // of 0.2 %, about 15.6 Hz at 7777. A value held by a limit does not depend on the pointer
        // and must be exact.
        if (c.vers == c.attendu || c.vers < 25.0f)
            EXPECT_NEAR (valeur (c.bord), legal, legal * 0.002f);
        else
            EXPECT_FLOAT_EQ (valeur (c.bord), legal);
        // The dragged edge stops at its limit instead of pushing the other one along.
        EXPECT_FLOAT_EQ (valeur (bas ? ids::haut : ids::bas), bas ? c.haut : c.bas);
        EXPECT_EQ (gestes.debuts, 1);
        EXPECT_EQ (gestes.fins, 1);
    }
}

TEST_F (Fenetre, UnDoubleClicRemetSeulementSonBord)
{
    regler (ids::bas, 300.0f);
    regler (ids::haut, 8000.0f);
    Gestes gestesBas (parametre (ids::bas)), gestesHaut (parametre (ids::haut));

    // Halfway between the two edges, far from both: neither parameter may move.
    fenetre.mouseDoubleClick (souris (fenetre, { (fenetre.versX (300.0) + fenetre.versX (8000.0)) / 2.0f, 150.0f }, 2));
    EXPECT_FLOAT_EQ (valeur (ids::bas), 300.0f);
    EXPECT_FLOAT_EQ (valeur (ids::haut), 8000.0f);

    fenetre.mouseDoubleClick (souris (fenetre, { fenetre.versX (300.0), 150.0f }, 2));
    // The default of 20 Hz lies below the start of the axis, so a drag cannot bring it back, but a
    // double click can.
    EXPECT_FLOAT_EQ (valeur (ids::bas), 20.0f);
    EXPECT_FLOAT_EQ (valeur (ids::haut), 8000.0f);
    EXPECT_EQ (gestesBas.debuts, 1);
    EXPECT_EQ (gestesBas.fins, 1);

    fenetre.mouseDoubleClick (souris (fenetre, { fenetre.versX (8000.0), 150.0f }, 2));
    EXPECT_FLOAT_EQ (valeur (ids::haut), 20000.0f);
    EXPECT_EQ (gestesHaut.debuts, 1);

    // Already at its default: no gesture at all.
    fenetre.mouseDoubleClick (souris (fenetre, { fenetre.versX (20000.0), 150.0f }, 2));
    // The count stays at 1: resetting a value already at its default must not send the host an
    // empty gesture.
    EXPECT_EQ (gestesHaut.debuts, 1);
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F (Fenetre, AvantLesDonneesLaCarteNeMontreQueSaGrille)
{
    // A tick with no audio played leaves the spectrum empty, and the display draws its
    // data-dependent layers only once there is one.
    fenetre.timerCallback();
    EXPECT_TRUE (fenetre.apercuCopie().spectre.empty());
    const auto image = rendre();
    const auto a = fenetre.zoneAffichage();
    // No veil left of "bas", no edge, no caption and no deepest cut: only the light grid.
    EXPECT_EQ (image.getPixelAt (a.getX() + 5, a.getY() + 40).getARGB(), 0xffffffffu);
    // x = 24 is where the grip of the lower edge would be.
    EXPECT_EQ (image.getPixelAt (24, a.getCentreY()).getARGB(), 0xffffffffu);
    // This band covers the rows where the captions go, from 10 to 23 px below the top of the card.
    // ASSERT stops at the first dark pixel instead of reporting thousands.
    for (int y = a.getY() + 8; y < a.getY() + 24; ++y)
        for (int x = a.getX() + 8; x < a.getRight() - 8; ++x)
            ASSERT_GT (luminance (image.getPixelAt (x, y)), 200.0f) << x << ", " << y;

    // The edges still answer.
    EXPECT_EQ (fenetre.bordSous ({ 24, 150 }), 0);
}

TEST_F (Fenetre, ApresLaDemoLaCarteMontreSpectreCourbeEtZone)
{
    // Plays audio through the processor and brings the result to the window; the checks below need
    // that data.
    jouerDemo();
    ASSERT_FALSE (fenetre.apercuCopie().spectre.empty());
    EXPECT_EQ (fenetre.texteRetard(), "retard 43 ms");
    EXPECT_EQ (fenetre.legendeZone(), juce::String::fromUTF8 ("zone traitée 20 Hz – 20 kHz · glisse les bords"));

    const auto image = rendre();
    const auto a = fenetre.zoneAffichage();

    // The three counts tell the layers apart by colour. For the spectrum, alpha 0x21 is 33, so
    // white keeps 222 of its 255 and a dark channel near 23 adds 3: about 225. The columns start
    // 12 px in, past the edge lines at x = 24 and 676, so the red count is not fed by them.
    int blancs = 0, courbe = 0, spectre = 0;
    for (int y = a.getY() + 2; y < a.getBottom() - 2; ++y)
        for (int x = a.getX() + 12; x < a.getRight() - 12; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            blancs += c.getARGB() == 0xffffffffu ? 1 : 0;
            courbe += c.getRed() > 180 && c.getGreen() < 130 && c.getBlue() < 130 ? 1 : 0;
            // Near-black at alpha 0x21 over white.
            spectre += std::abs (c.getRed() - 225) <= 3 && std::abs (c.getGreen() - 225) <= 3 && std::abs (c.getBlue() - 226) <= 3 ? 1 : 0;
        }
    // A quarter of the card must stay pure white: 668 × 195 / 4 = 32565 pixels in the default
    // window.
    EXPECT_GT (blancs, a.getWidth() * a.getHeight() / 4);
    EXPECT_GT (courbe, 600);  // 2.2 px along some 650 px
    EXPECT_GT (spectre, 5000);

    // The veil left of "bas" (at x = 24), the edge's grip, its value, the caption and the
    // deepest cut, at their places.
    const auto voile = juce::Colours::white.overlaidWith (quelmor::paletteClaire.voile);
    const auto vu = image.getPixelAt (a.getX() + 4, a.getY() + 40);
    EXPECT_NEAR (vu.getRed(), voile.getRed(), 2);
    EXPECT_NEAR (vu.getBlue(), voile.getBlue(), 2);
    EXPECT_NE (vu.getARGB(), 0xffffffffu);
    // Strong red with little blue marks the coloured grip, halfway up the card, as against the
    // white seen there before the data.
    EXPECT_GT (image.getPixelAt (24, a.getCentreY()).getRed(), 200);
    EXPECT_LT (image.getPixelAt (24, a.getCentreY()).getBlue(), 150);
    EXPECT_TRUE (texteSurCarte (image, fenetre.legendeZone(), monospace (10.0f),
                                { a.getX() + 38, a.getY() + 10, a.getWidth() - 48, 13 }, juce::Justification::topLeft));
    // The expected caption is built from the same copy of the data that the window draws, with one
    // decimal. The minus sign checks that the demo really caused a cut.
    const auto coupe = juce::String::fromUTF8 ("correction maximale ")
                       + quelmor::nombres::fixe (fenetre.apercuCopie().coupeMax, 1) + " dB";
    EXPECT_TRUE (coupe.contains ("-")) << coupe;
    EXPECT_TRUE (texteSurCarte (image, coupe, monospace (10.0f), { a.getX() + 10, a.getY() + 10, a.getWidth() - 20, 13 },
                                juce::Justification::topRight));
    // The value label starts 7 px to the right of its edge, near the bottom of the card.
    EXPECT_TRUE (texteSurCarte (image, "20 Hz", monospace (10.0f), { 24 + 7, a.getBottom() - 30, 62, 12 },
                                juce::Justification::left));
}

TEST_F (Fenetre, UnBordNeResteEclaireQueSousLePointeur)
{
    jouerDemo();
    const int y = fenetre.zoneAffichage().getCentreY();
    // Worked out from the parameter at each call, so the point that is hovered, pressed and
    // sampled follows the edge after a drag.
    const auto poignee = [&] { return juce::Point<int> (juce::roundToInt (fenetre.versX (valeur (ids::bas))), y); };
    const auto couleur = [&] { return rendre().getPixelAt (poignee().x, poignee().y); };
    const auto survoler = [&] { fenetre.mouseMove (souris (fenetre, poignee().toFloat())); };
    const auto sortir = [&] { fenetre.mouseExit (souris (fenetre, fenetre.zoneStatut().getCentre().toFloat())); };

    const auto eteinte = couleur();
    survoler();
    const auto eclairee = couleur();
    // The rest of the test tells a lit grip from an unlit one by colour, so it is pointless if the
    // two are equal.
    ASSERT_NE (eclairee, eteinte);

    // Out over the status line or out of the window, where no move reaches the window.
    sortir();
    EXPECT_EQ (couleur(), eteinte);

    // A drag that ends on its edge leaves it lit; one held back by its limit ends away from it.
    struct Cas { double vers, attendu; bool eclaire; };
    // With the upper edge at 20 kHz, the lower one stops at 5000 Hz. A pointer released at 12000
    // Hz is then far from the grip, which must go dark, while at 100 Hz it is still on it.
    for (const Cas c : { Cas { 100.0, 100.0, true }, Cas { 12000.0, 5000.0, false } })
    {
        SCOPED_TRACE (c.vers);
        regler (ids::bas, 20.0f);
        survoler();
        fenetre.mouseDown (souris (fenetre, poignee().toFloat()));
        const juce::Point<float> fin { fenetre.versX (c.vers), (float) y };
        fenetre.mouseDrag (souris (fenetre, fin));
        fenetre.mouseUp (souris (fenetre, fin));
        ASSERT_NEAR (valeur (ids::bas), c.attendu, c.attendu * 0.01);

        // The grip stays in place between the two samples, so a change of colour when the pointer
        // leaves means it was lit after the release.
        const auto apres = couleur();
        sortir();
        EXPECT_EQ (apres != couleur(), c.eclaire);
    }
}

TEST_F (Fenetre, LeRetardSuitLaFrequence)
{
    // The delay is derived from the latency in samples and the sample rate: samples × 1000 / rate,
    // rounded to a whole millisecond. Preparing the processor at another rate must show in the
    // text without a tick.
    processeur.prepareToPlay (44100.0, 256);
    const double ms = processeur.correcteur.latence() * 1000.0 / 44100.0;
    EXPECT_EQ (fenetre.texteRetard(), "retard " + juce::String (juce::roundToInt (ms)) + " ms");
}

TEST_F (Fenetre, LeFondNEstReconstruitQuAuChangementDeTaille)
{
    rendre();
    // The address of the pixel data identifies the picture: if it is unchanged after more drawing,
    // the background was reused and not built again.
    const auto* pixels = fenetre.fond().lireImage().getPixelData();
    ASSERT_NE (pixels, nullptr);
    EXPECT_EQ (fenetre.fond().lireImage().getFormat(), juce::Image::RGB);
    jouerDemo();
    rendre();
    EXPECT_EQ (fenetre.fond().lireImage().getPixelData(), pixels);

    fenetre.setSize (900, 600);
    // A resize just drops the picture; the next paint builds it. Several resizes between two
    // paints therefore cost one rebuild.
    EXPECT_FALSE (fenetre.fond().lireImage().isValid());
    rendre();
    EXPECT_EQ (fenetre.fond().lireImage().getWidth(), 900);
}

TEST (CacheFond, UneImageIllisibleLaisseLeFondUni)
{
    // Plain text that no image decoder accepts, so the cache has to fall back on its uniform
    // colour.
    const char nimporte[] = "ceci n'est pas une image";
    quelmor::CacheFond cache (nimporte, sizeof (nimporte));
    juce::Image image (juce::Image::ARGB, 150, 120, true);
    {
        juce::Graphics g (image);
        // Stands for a display at 150 %: the 100 × 80 background covers 150 × 120 physical pixels.
        g.addTransform (juce::AffineTransform::scale (1.5f));
        cache.dessiner (g, 100, 80);
    }
    // Drawn at the physical scale.
    EXPECT_EQ (cache.lireImage().getWidth(), 150);
    EXPECT_EQ (cache.lireImage().getHeight(), 120);
    for (const auto p : { juce::Point<int> { 0, 0 }, { 75, 60 }, { 149, 119 } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), 0xff1a1a22u) << p.toString();

    // A shape's shadow darkens the picture below it, not the shape's far corner.
    cache.changerFormes ({ { 20.0f, 20.0f, 40.0f, 20.0f, 10.0f } });
    EXPECT_FALSE (cache.lireImage().isValid());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (1.5f));
        cache.dessiner (g, 100, 80);
    }
    EXPECT_LT (image.getPixelAt (60, 70).getBlue(), 0x22);
    EXPECT_EQ (image.getPixelAt (149, 0).getARGB(), 0xff1a1a22u);
}

namespace
{
/** The background as JUCE's DropShadow::drawForPath and its scaled drawing of the picture make
    it, the way the cache drew it before it blurred and composed the shadows itself. */
juce::Image fondDeJuce (const std::vector<quelmor::FormeOmbree>& formes, int lp, int hp, float echelle)
{
    const auto picture = quelmor::fond::decoderFond (quelmor::fond::donnees(), quelmor::fond::taille());
    juce::Image image (juce::Image::RGB, lp, hp, true);
    juce::Graphics g (image);
    // Drawn before the scale is added, because its rectangle is in physical pixels while the
    // shapes that follow are in logical ones.
    g.drawImage (picture, { 0.0f, 0.0f, (float) lp, (float) hp }, juce::RectanglePlacement::fillDestination);
    g.addTransform (juce::AffineTransform::scale (echelle));
    const juce::DropShadow ombre (juce::Colour (quelmor::couleurs::noir).withAlpha (quelmor::couleurs::opaciteOmbre), 20, { 0, 6 });
    for (const auto& f : formes)
    {
        juce::Path forme;
        // The radius is held to half the shorter side, so a small or empty shape still gives a
        // valid path: a height of 17.7 allows 8.85 at most.
        forme.addRoundedRectangle (f.x, f.y, f.largeur, f.hauteur, std::min ({ f.rayon, f.largeur / 2.0f, f.hauteur / 2.0f }));
        ombre.drawForPath (g, forme);
    }
    return image;
}

/** The largest difference of one channel between two RGB images of one size, in levels of 255,
    and where it is. */
int ecartMax (const juce::Image& a, const juce::Image& b, juce::Point<int>& ou)
{
    // Both images must have the same size and pixel format, since the loops take their limits from
    // the first one alone.
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    int pire = 0;
    for (int y = 0; y < pa.height; ++y)
    {
        const auto* la = pa.getLinePointer (y);
        const auto* lb = pb.getLinePointer (y);
        // Walks the bytes of a row, one per channel, so x is the index divided by the pixel
        // stride: with a stride of 3, byte 10 belongs to x = 3. The position changes only on a
        // strictly larger difference, so it keeps the first of equals and is left as it was when
        // the images match.
        for (int i = 0; i < pa.width * pa.pixelStride; ++i)
            if (std::abs (la[i] - lb[i]) > pire)
                pire = std::abs (la[i] - lb[i]), ou = { i / pa.pixelStride, y };
    }
    return pire;
}
} // namespace

// The cache scales the picture and blurs and composes the shadows its own way, for a live
// resize's sake, with JUCE's own arithmetic: the picture stays the one JUCE's drawImage and
// DropShadow give to the last level, nothing tolerated. At the window's three sizes with its real
// shapes, at the scales hosts give, and with shapes the window never makes (cut by the window's
// edges, at fractions of a pixel, empty, off the window); one cache throughout, each rebuild in
// memory a larger one has drawn on.
TEST_F (Fenetre, LeFondResteCeluiDeDropShadow)
{
    using F = quelmor::FormeOmbree;
    struct Cas
    {
        int largeur, hauteur;
        float echelle;
        std::vector<F> formes; // none: the window's own at that size
    };
    const std::vector<Cas> cas {
        { 560, 400, 1.0f, {} }, { 560, 400, 2.0f, {} },
        { 700, 480, 1.0f, {} }, { 700, 480, 2.0f, {} },
        { 1300, 900, 1.0f, {} }, { 1300, 900, 2.0f, {} },
        { 700, 480, 1.5f, {} }, { 700, 480, 1.25f, {} },
        // Sizes a drag passes through, the picture cut at odd places.
        { 613, 457, 1.0f, {} }, { 977, 701, 2.0f, {} }, { 1187, 853, 1.5f, {} },
        { 300, 200, 1.0f, { { -30.0f, 150.0f, 400.0f, 90.0f, 10.0f }, { 250.5f, 10.25f, 33.3f, 17.7f, 8.85f } } },
        { 300, 200, 1.5f, { { 100.0f, -40.0f, 60.0f, 300.0f, 30.0f }, { 10.0f, 10.0f, 3.0f, 3.0f, 1.5f } } },
        { 300, 200, 1.0f, { { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { 400.0f, 300.0f, 50.0f, 50.0f, 5.0f } } },
    };
    // Kept across the cases, so pixels left over from an earlier build would show up as a
    // difference.
    quelmor::CacheFond cache (quelmor::fond::donnees(), quelmor::fond::taille());
    for (const auto& c : cas)
    {
        SCOPED_TRACE (juce::String (c.largeur) + "x" + juce::String (c.hauteur) + " a l'echelle " + juce::String (c.echelle));
        auto formes = c.formes;
        if (formes.empty())
        {
            // The fixture's window serves here just to produce the shapes for that size; the
            // picture compared comes from the separate cache.
            fenetre.setSize (c.largeur, c.hauteur);
            formes = fenetre.fond().lireFormes();
        }
        // Has to round as the cache does: 700 × 480 at 1.25 gives 875 × 600.
        const int lp = juce::roundToInt ((float) c.largeur * c.echelle), hp = juce::roundToInt ((float) c.hauteur * c.echelle);
        cache.changerFormes (formes);
        // Only a target for dessiner to draw on. The comparison reads the cache's own picture,
        // which spares it the copy to the screen.
        juce::Image ecran (juce::Image::ARGB, lp, hp, true);
        {
            juce::Graphics g (ecran);
            g.addTransform (juce::AffineTransform::scale (c.echelle));
            cache.dessiner (g, c.largeur, c.hauteur);
        }
        const auto& image = cache.lireImage();
        // ASSERT, because ecartMax would read outside the second image if the sizes differed.
        ASSERT_EQ (image.getBounds(), R (0, 0, lp, hp));

        juce::Point<int> ou;
        const int ecart = ecartMax (image, fondDeJuce (formes, lp, hp, c.echelle), ou);
        EXPECT_EQ (ecart, 0) << "en " << ou.toString();
    }
}

TEST (FenetreCycle, OuvrirEtFermerSouventNeLaisseRienDerriere)
{
    SonadrinProcessor processeur;
    processeur.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> bloc (2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 30; ++i)
    {
        // The processor gives up ownership of the window but remembers it as the active one.
        // Destroying it must clear that memory, or the next round would be handed a dangling
        // window instead of a new one.
        std::unique_ptr<juce::AudioProcessorEditor> fenetre (processeur.createEditorIfNeeded());
        ASSERT_NE (fenetre, nullptr);
        EXPECT_EQ (processeur.getActiveEditor(), fenetre.get());
        // The cast relies on createEditor returning a SonadrinEditor. One tick, one drawing and
        // one block of silence exercise each window before it closes.
        static_cast<SonadrinEditor&> (*fenetre).timerCallback();
        fenetre->createComponentSnapshot (fenetre->getLocalBounds());
        bloc.clear();
        processeur.processBlock (bloc, midi);
        fenetre.reset();
        EXPECT_EQ (processeur.getActiveEditor(), nullptr);
    }
    // There is no fixture here to put the palette back, and each window opened above selected the
    // light one.
    quelmor::paletteCourante = &quelmor::paletteSombre;

    // Still processing: an impulse comes out at the reported latency.
    const int n = processeur.getLatencySamples();
    juce::AudioBuffer<float> sortie (2, 512);
    float crete = 0.0f;
    int ou = -1;
    // Runs far enough to contain sample n: for a latency of 2048, b goes up to 5 and the blocks
    // reach sample 3071.
    for (int b = 0; b * 512 <= n + 512; ++b)
    {
        // The block is processed in place, so the previous output must be cleared before it serves
        // as input again. The impulse goes into the first sample of the first block, on both
        // channels.
        sortie.clear();
        if (b == 0)
            sortie.setSample (0, 0, 1.0f), sortie.setSample (1, 0, 1.0f);
        processeur.processBlock (sortie, midi);
        // The strict comparison keeps the first of equal peaks. The position is counted from the
        // start of the first block, so it can be compared directly with the latency.
        for (int i = 0; i < 512; ++i)
            if (std::abs (sortie.getSample (0, i)) > crete)
                crete = std::abs (sortie.getSample (0, i)), ou = b * 512 + i;
    }
    EXPECT_EQ (ou, n);
}

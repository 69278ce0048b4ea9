// The window from the keyboard and for screen readers: focus order, keys, gestures, the focus
// ring, and a window the keyboard never touched drawn exactly as before.

#include "editeur/SonadrinEditor.h"
#include "processeur/SonadrinProcessor.h"
#include "processeur/parametres/Parametres.h"
#include "tests/editeur/JouerDemo.h"
#include "tests/editeur/PairFactice.h"
#include "tests/editeur/Souris.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ids = quelmor::parametres;
using essai::Gestes;
using K = juce::KeyPress;

namespace
{
// A processor and its editor with no system window: enough to draw the editor and drive its timer
// by hand, but not to give it the keyboard.
struct Clavier : ::testing::Test
{
    // The current palette is global to the process, so it is put back to the dark one for
    // whichever test runs next.
    ~Clavier() override { quelmor::paletteCourante = &quelmor::paletteSombre; }

    void jouerDemo() { essai::jouerDemo (processeur, fenetre); }

    // Drawn at scale 1, so a pixel of the image has the coordinates of the same point in the
    // window. The ring test relies on this when it compares pixels with rectangles.
    juce::Image rendre() { return fenetre.createComponentSnapshot (fenetre.getLocalBounds(), false); }

    // Declared before the window, which holds a reference to it: it is built first and destroyed
    // last.
    SonadrinProcessor processeur;
    SonadrinEditor fenetre { processeur };
};

/** A 64-bit FNV-1a hash of an image's size and pixels, row by row as ARGB values. */
juce::String empreinte (const juce::Image& image)
{
    juce::uint64 h = 0xcbf29ce484222325ull;
    // Feeds the value low byte first by shifting, so the result does not depend on the machine's
    // byte order: 0x0102 goes in as 02, 01, 00, 00.
    const auto ajouter = [&h] (juce::uint32 v) {
        for (int i = 0; i < 4; ++i, v >>= 8)
            h = (h ^ (v & 0xffu)) * 0x100000001b3ull;
    };
    // The size goes in first, otherwise a 2 by 3 and a 3 by 2 image with the same run of pixels
    // would hash alike.
    ajouter ((juce::uint32) image.getWidth());
    ajouter ((juce::uint32) image.getHeight());
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ajouter (image.getPixelAt (x, y).getARGB());
    return juce::String::toHexString ((juce::int64) h);
}

/** Compilers round the drawing's floats differently by optimisation: one reference per build. */
juce::File referencePixels()
{
    // The build's configuration is part of the name: one called Release would use
    // fenetre-sans-clavier-Release.txt.
    return juce::File (SONADRIN_REFERENCES).getChildFile (juce::String ("fenetre-sans-clavier-") + SONADRIN_CONFIGURATION + ".txt");
}

// Just the exact value 1 switches to writing; with the variable unset or set to something else the
// test compares.
bool regenerer() { return juce::SystemStats::getEnvironmentVariable ("SONADRIN_REGENERER_REFERENCES", {}) == "1"; }
} // namespace

// Keyboard and accessibility add nothing to what a mouse user sees: the window before any key,
// empty and with the demo's data, is the picture it was before either existed. The pictures' hashes
// are kept in tests/references, one file per build configuration; on a difference the pictures
// are left in the test's folder.
TEST_F (Clavier, SansClavierLaFenetreResteAuPixelPres)
{
    juce::StringArray empreintes;
    // Draws the window once, then uses that same image for both the hash and the PNG, so the
    // picture on disk is the one that was judged.
    const auto vue = [&] (const char* nom) {
        const auto image = rendre();
        empreintes.add (juce::String (nom) + " " + empreinte (image));
        juce::FileOutputStream sortie (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String ("fenetre-") + nom + ".png"));
        // The hash is already recorded here, so a folder that cannot be written to costs the
        // picture and not the test.
        if (sortie.openedOk())
        {
            // `FileOutputStream` opens an existing file at its end. Without going back to the
            // start and truncating, a second run would append its PNG after the old one.
            sortie.setPosition (0);
            sortie.truncate();
            juce::PNGImageFormat().writeImageToStream (image, sortie);
        }
    };
    // The empty view has to come first, since playing the demo leaves data in the display. The
    // order also fixes the order of the lines in the reference.
    vue ("vide");
    jouerDemo();
    vue ("demo");

    const auto texte = empreintes.joinIntoString ("\n") + "\n";
    if (regenerer())
    {
        // Line ends are forced to "\n" because the comparison below is on the whole text, which is
        // built with "\n" on each platform.
        ASSERT_TRUE (referencePixels().replaceWithText (texte, false, false, "\n"));
        return;
    }
    ASSERT_TRUE (referencePixels().existsAsFile()) << referencePixels().getFullPathName();
    EXPECT_EQ (referencePixels().loadFileAsString(), texte) << "images dans " << juce::File::getCurrentWorkingDirectory().getFullPathName();
}

// ---------------------------------------------------------------------------------------------
// The window on a system window of its own, which holds the keyboard.

namespace
{
// Adds a fake system window to the base fixture, without which `grabKeyboardFocus` and the
// accessibility handlers would not work. Its helpers read and set parameters in their own units
// and send keys the way the system would.
struct AuClavier : Clavier
{
    // Dereferences the lookup directly, so `id` must be one of the processor's parameters.
    juce::RangedAudioParameter& parametre (const char* id) { return *processeur.parametres.getParameter (id); }
    // The parameter stores 0 to 1; this converts to the units the tests are written in, such as
    // hertz or percent.
    float valeur (const char* id) { auto& p = parametre (id); return p.convertFrom0to1 (p.getValue()); }
    // Sets the value without opening a gesture, so preparing a test adds nothing to what `Gestes`
    // counts.
    void regler (const char* id, float v) { auto& p = parametre (id); p.setValueNotifyingHost (p.convertTo0to1 (v)); }

    // Null when no component has the keyboard, which is what the click test expects.
    juce::Component* focus() const { return juce::Component::getCurrentlyFocusedComponent(); }
    bool appuyer (const K& touche) { return bureau.pair().appuyer (touche); }

    /** The controls in reading order. */
    std::vector<juce::Component*> ordre()
    {
        // The Tab test takes this list as the exact order to find; the other tests just go through
        // it to cover each control.
        auto& carte = fenetre.carteAffichage();
        return { &fenetre.boutonAuto(), &fenetre.lesOnglets(), &carte.bord (0), &carte.bord (1),
                 &fenetre.bouton (0), &fenetre.bouton (1), &fenetre.bouton (2), &fenetre.bouton (3),
                 &fenetre.boutonEcoute(), &fenetre.choixMemoire(), &fenetre.piluleCopie() };
    }

    // Built after the editor it holds and destroyed before it, so the desktop window is gone by
    // the time the editor is torn down.
    essai::BureauFactice bureau { fenetre };
};

// The character is 0 here: the key is known by its code and its modifier, not by typed text.
const K ctrlS ('s', juce::ModifierKeys::ctrlModifier, 0);
const K espace (K::spaceKey);
const K entree (K::returnKey);
const K tab (K::tabKey);
const K tabArriere (K::tabKey, juce::ModifierKeys::shiftModifier, 0);

// Names a component for failure messages: its spoken title if it has a handler, otherwise its
// component name. Null is an ordinary input, since the focus may be nowhere.
juce::String nomDe (const juce::Component* c)
{
    if (c == nullptr)
        return "aucun";
    if (auto* h = const_cast<juce::Component*> (c)->getAccessibilityHandler())
        return h->getTitle();
    return c->getName();
}
} // namespace

// Walks the whole list forwards with Tab, then backwards with Shift+Tab, checking the focus at
// each stop. Both walks stop at the ends, so what Tab does beyond the last control is not covered.
TEST_F (AuClavier, TabParcourtLesControlesDansLOrdreDeLecture)
{
    const auto attendu = ordre();

    // Tab from outside, the pointer over the window, comes in at the first control.
    fenetre.entrerAuClavier (false);
    // The check comes before the key, so the first pass verifies where the keyboard came in. No
    // Tab is sent from the last control.
    for (size_t i = 0; i < attendu.size(); ++i)
    {
        EXPECT_EQ (focus(), attendu[i]) << i << " : " << nomDe (focus()) << " au lieu de " << nomDe (attendu[i]);
        if (i + 1 < attendu.size())
        {
            EXPECT_TRUE (appuyer (tab)) << i;
        }
    }
    // Stops at 1 because `i - 1` is the control checked and `i` is unsigned. With the eleven
    // controls of the list it runs from 10 to 1 and checks 9 down to 0.
    for (size_t i = attendu.size() - 1; i > 0; --i)
    {
        EXPECT_TRUE (appuyer (tabArriere)) << i;
        EXPECT_EQ (focus(), attendu[i - 1]) << i - 1 << " : " << nomDe (focus());
    }

    // Shift+Tab from outside comes in at the last.
    fenetre.entrerAuClavier (true);
    // The walk back left the focus on the first control, so reaching the last one here is the work
    // of the call and not a leftover.
    EXPECT_EQ (focus(), attendu.back());
}

// Each row sets a start value, focuses a control, sends one key and checks the value, along with
// the number of gestures the host would see. A key that cannot move the value must still be
// consumed, but without a gesture.
TEST_F (AuClavier, LesTouchesReglentLesParametresEnUnGesteChacune)
{
    struct Cas
    {
        const char* nom;
        // A function instead of a pointer, so the table names a control and the loop looks it up
        // in the window.
        std::function<juce::Component& (SonadrinEditor&)> controle;
        const char* parametre;
        float depart;
        std::vector<std::pair<const char*, float>> autres; // set before, for the limits
        K touche;
        float attendu;
    };
    // The return type is spelled out because a lambda's deduced type drops the reference, which
    // would mean copying the component.
    const auto bouton = [] (int i) { return [i] (SonadrinEditor& f) -> juce::Component& { return f.bouton (i); }; };
    const auto bord = [] (int i) { return [i] (SonadrinEditor& f) -> juce::Component& { return f.carteAffichage().bord (i); }; };
    const auto onglets = [] (SonadrinEditor& f) -> juce::Component& { return f.lesOnglets(); };
    const auto ecoute = [] (SonadrinEditor& f) -> juce::Component& { return f.boutonEcoute(); };
    // Values are in the parameter's units. For the edges, a twelfth of an octave up from 20 is
    // 21.19, expected as 21, and down from 20000 is about 18877, expected as 18880: the result is
    // rounded. An octave doubles or halves, 100 to 200 and 10000 to 5000. The two rows that move
    // the other edge keep a ratio of 1.5 between them: 3000 over 2000, and 1500 over 1000.
    const Cas cas[] {
        { "Résonances ↑", bouton (0), ids::resonances, 60, {}, K (K::upKey), 61 },
        { "Résonances →", bouton (0), ids::resonances, 60, {}, K (K::rightKey), 61 },
        { "Résonances ↓", bouton (0), ids::resonances, 60, {}, K (K::downKey), 59 },
        { "Résonances ←", bouton (0), ids::resonances, 60, {}, K (K::leftKey), 59 },
        { "Résonances Pg préc", bouton (0), ids::resonances, 60, {}, K (K::pageUpKey), 70 },
        { "Résonances Pg suiv", bouton (0), ids::resonances, 60, {}, K (K::pageDownKey), 50 },
        { "Résonances Origine", bouton (0), ids::resonances, 60, {}, K (K::homeKey), 0 },
        { "Résonances Fin", bouton (0), ids::resonances, 60, {}, K (K::endKey), 100 },
        { "Résonances Fin au bout", bouton (0), ids::resonances, 100, {}, K (K::upKey), 100 },
        { "Équilibre Suppr", bouton (1), ids::equilibre, 42, {}, K (K::deleteKey), 60 },
        { "Équilibre Retour arrière", bouton (1), ids::equilibre, 42, {}, K (K::backspaceKey), 60 },
        { "Brillance Pg préc", bouton (2), ids::brillance, 0, {}, K (K::pageUpKey), 20 },
        { "Brillance Origine", bouton (2), ids::brillance, 0, {}, K (K::homeKey), -100 },
        { "Profondeur Pg suiv", bouton (3), ids::profondeur, 100, {}, K (K::pageDownKey), 72 },
        { "Profondeur Pg préc", bouton (3), ids::profondeur, 100, {}, K (K::pageUpKey), 128 },
        // The zone's edges: 1/12 octave, an octave, the drag's limits, the defaults.
        { "début ↑", bord (0), ids::bas, 20, {}, K (K::upKey), 21 },
        { "début ↓ au bout", bord (0), ids::bas, 20, {}, K (K::downKey), 20 },
        { "début Pg préc", bord (0), ids::bas, 100, {}, K (K::pageUpKey), 200 },
        { "début Fin", bord (0), ids::bas, 100, {}, K (K::endKey), 5000 },
        { "début Fin sous la fin", bord (0), ids::bas, 100, { { ids::haut, 3000 } }, K (K::endKey), 2000 },
        { "début Suppr", bord (0), ids::bas, 150, {}, K (K::deleteKey), 20 },
        { "fin ↓", bord (1), ids::haut, 20000, {}, K (K::downKey), 18880 },
        { "fin Pg suiv", bord (1), ids::haut, 10000, {}, K (K::pageDownKey), 5000 },
        { "fin Origine", bord (1), ids::haut, 10000, {}, K (K::homeKey), 1000 },
        { "fin Origine au-dessus du début", bord (1), ids::haut, 10000, { { ids::bas, 1000 } }, K (K::homeKey), 1500 },
        { "fin Retour arrière", bord (1), ids::haut, 10000, {}, K (K::backspaceKey), 20000 },
        // The tabs and the listen switch.
        { "onglets →", onglets, ids::mode, 0, {}, K (K::rightKey), 1 },
        { "onglets ←", onglets, ids::mode, 1, {}, K (K::leftKey), 0 },
        { "onglets ← déjà", onglets, ids::mode, 0, {}, K (K::leftKey), 0 },
        { "écoute Espace", ecoute, ids::retrait, 0, {}, espace, 1 },
        { "écoute Entrée", ecoute, ids::retrait, 1, {}, entree, 0 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        // The other edge goes first, because it sets how far the tested one may travel.
        for (const auto& [id, v] : c.autres)
            regler (id, v);
        regler (c.parametre, c.depart);
        auto& controle = c.controle (fenetre);
        controle.grabKeyboardFocus();
        // Without the focus the key would go to some other control and the checks after it would
        // mean nothing, so the test stops here.
        ASSERT_EQ (focus(), &controle);

        // Starts listening after the set-up, so the counts cover the key alone.
        Gestes gestes (parametre (c.parametre));
        EXPECT_TRUE (appuyer (c.touche));
        EXPECT_FLOAT_EQ (valeur (c.parametre), c.attendu);
        // From 60 to 61 expects one start and one end; Up at 100 expects none. The exact
        // comparison works because both numbers are written in the table.
        const int attendus = c.attendu != c.depart ? 1 : 0;
        EXPECT_EQ (gestes.debuts, attendus);
        EXPECT_EQ (gestes.fins, attendus);

        // Puts the other edge back to its default for the following rows. The tested parameter
        // stays where the key left it, so the order of rows counts: the `bas` rows end with Delete
        // at 20, low enough for "fin Origine" to reach 1000.
        for (const auto& [id, v] : c.autres)
            regler (id, parametre (id).convertFrom0to1 (parametre (id).getDefaultValue()));
    }
}

// Covers the controls that act when pressed or switched instead of carrying a parameter: the
// memory selector, the copy pill and the Auto button.
TEST_F (AuClavier, LesBoutonsSePressentAuClavier)
{
    // The memory selector goes to B and back.
    fenetre.choixMemoire().grabKeyboardFocus();
    EXPECT_TRUE (appuyer (K (K::rightKey)));
    // Memory 0 is A and 1 is B. The processor and the selector's own display are both checked,
    // since one could move without the other.
    EXPECT_EQ (processeur.memoireActive(), 1);
    EXPECT_EQ (fenetre.choixMemoire().lireSelection(), 1);
    EXPECT_TRUE (appuyer (K (K::leftKey)));
    EXPECT_EQ (processeur.memoireActive(), 0);

    // The pill copies the live setting into B.
    regler (ids::resonances, 42);
    fenetre.piluleCopie().grabKeyboardFocus();
    EXPECT_TRUE (appuyer (espace));
    // Changing the live setting after the copy separates the two memories: the 42 found in B below
    // can come from the copy alone, not from a value carried over.
    regler (ids::resonances, 10);
    processeur.choisirMemoire (1);
    EXPECT_FLOAT_EQ (valeur (ids::resonances), 42);
    // Goes back to A, so the rest of the test starts from the memory it began with.
    processeur.choisirMemoire (0);

    // Return on the Auto button clicks it: not ready yet, it says so.
    fenetre.boutonAuto().grabKeyboardFocus();
    EXPECT_TRUE (appuyer (entree));
    // Nothing in this test has called `prepareToPlay`, so the click ends in the failure state
    // instead of starting to listen.
    EXPECT_EQ (processeur.autoreglage.lireEtat(), quelmor::autoreglage::EtatAuto::Echec);
}

// `appuyer` returning false is how the window tells the host that a key is still free. For each
// control the test also checks that the parameters and the focus are as they were.
TEST_F (AuClavier, LesTouchesInutiliseesRestentALHote)
{
    // At its default of 20 the lower edge has no room below, so a step down would leave no trace
    // in the state. From 150 it would show.
    regler (ids::bas, 150);
    for (auto* controle : ordre())
    {
        SCOPED_TRACE (nomDe (controle).toStdString());
        controle->grabKeyboardFocus();
        // The whole state as text, so a key that moved some unrelated parameter would be caught
        // too.
        const auto avant = processeur.parametres.copyState().toXmlString();
        EXPECT_FALSE (appuyer (ctrlS));
        EXPECT_FALSE (appuyer (K ('a', {}, 'a')));
        EXPECT_FALSE (appuyer (K (K::escapeKey)));
        // Ctrl with an arrow is the host's too.
        EXPECT_FALSE (appuyer (K (K::leftKey, juce::ModifierKeys::ctrlModifier, 0)));
        // Space is the host's except on what it presses.
        const bool presse = controle == &fenetre.boutonEcoute() || controle == &fenetre.boutonAuto()
                         || controle == &fenetre.piluleCopie();
        // On the three controls that Space presses it is not sent at all, as it would change the
        // state compared below.
        if (! presse)
        {
            EXPECT_FALSE (appuyer (espace));
        }
        EXPECT_EQ (processeur.parametres.copyState().toXmlString(), avant);
        EXPECT_EQ (focus(), controle);
    }
}

// Mouse clicks go through the fake window, so they follow the framework's own route to the
// component, including its decision on who gets the focus.
TEST_F (AuClavier, UnClicNePrendPasLeClavier)
{
    // Nothing had it: nothing has it after a click on a knob, a tab, the listen switch or the card.
    const juce::Point<float> points[] {
        // `getBounds` is relative to the parent, so these centres are window points as long as
        // each control's parent shares the window's origin.
        fenetre.bouton (0).getBounds().getCentre().toFloat(),
        fenetre.lesOnglets().getBounds().getCentre().toFloat(),
        fenetre.boutonEcoute().getBounds().getCentre().toFloat(),
        fenetre.zoneAffichage().getCentre().toFloat(),
    };
    for (const auto& p : points)
    {
        // These clicks do operate the controls. What they change is not checked, just that the
        // keyboard stays nowhere.
        bureau.pair().cliquer (p);
        EXPECT_EQ (focus(), nullptr) << p.toString() << " : " << nomDe (focus());
    }

    // From the keyboard at the Auto button, a click elsewhere leaves the keyboard there and
    // hides the ring.
    fenetre.entrerAuClavier (false);
    // Checked first because finding the ring hidden after the click would prove nothing if it had
    // never been shown.
    ASSERT_TRUE (fenetre.anneauVisible());
    bureau.pair().cliquer (fenetre.bouton (2).getBounds().getCentre().toFloat());
    // Focus and ring are separate: the click hides the ring but the Auto button keeps the
    // keyboard, so the next key still goes there.
    EXPECT_EQ (focus(), &fenetre.boutonAuto());
    EXPECT_FALSE (fenetre.anneauVisible());
}

// Draws the window with the ring on each control in turn and compares it with a picture taken
// before any focus. It checks where pixels changed, that the ring has its colour, and that its
// line crosses no text.
TEST_F (AuClavier, LAnneauNeVientQueDuClavierEtNeCacheAucuneValeur)
{
    // Must be taken before the first focus: all the comparisons below, down to the last one after
    // the click, are made against it.
    const auto intact = rendre();

    auto& carte = fenetre.carteAffichage();
    for (auto* controle : ordre())
    {
        SCOPED_TRACE (nomDe (controle).toStdString());
        controle->grabKeyboardFocus();
        fenetre.entrerAuClavier (false);
        // Entering from the keyboard turns the ring on but brings the focus in at the first
        // control, so the control under test takes it back here.
        controle->grabKeyboardFocus();
        ASSERT_TRUE (fenetre.anneauVisible());
        const bool surCarte = controle == &carte.bord (0) || controle == &carte.bord (1);
        // The ring on the card's edges has a different colour from the ring on the other controls.
        const auto couleur = juce::Colour (surCarte ? 0xffe11d48u : 0xfffb7185u);

        const auto anneau = fenetre.anneauDe (*controle);
        ASSERT_FALSE (anneau.isEmpty());
        // `anneau` is the centre line of the ring. A stroke 2 px wide reaches 1 px to each side,
        // and the rest of the margin takes in the smoothed pixels along it.
        const auto zone = anneau.getBounds().expanded (2.0f).getSmallestIntegerContainer();

        // The ring changes only its own pixels, and in its colour.
        const auto image = rendre();
        int changes = 0, dansLaCouleur = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) != intact.getPixelAt (x, y))
                {
                    ++changes;
                    EXPECT_TRUE (zone.contains (x, y)) << x << ", " << y;
                    // Counts exact matches. Smoothed pixels blend with the background and do not
                    // count, so the minimum below asks for a line with a solid core.
                    dansLaCouleur += image.getPixelAt (x, y) == couleur ? 1 : 0;
                    // Leaves the current row alone, which keeps a ring drawn in the wrong place to
                    // one failure per row instead of one per pixel.
                    if (! zone.contains (x, y))
                        break;
                }
        EXPECT_GT (dansLaCouleur, 20) << changes << " pixels changés";

        // Clear of every text that shows a value or a name.
        const auto pose = [&] (juce::Rectangle<int> r) { return fenetre.getLocalArea (controle, r).toFloat(); };
        std::vector<juce::Rectangle<float>> textes;
        // A knob's text is taken as the 46 px strip at its bottom: for a knob 120 px high, from 74
        // to 120.
        if (auto* b = dynamic_cast<SonadrinEditor::Bouton*> (controle))
            textes.push_back (pose ({ 0, b->getHeight() - 46, b->getWidth(), 46 }));
        else if (surCarte)
        {
            // The edges' values, 30 px above the card's bottom.
            const auto a = fenetre.zoneAffichage().toFloat();
            // A band 12 px high across the full width of the card, since the values move sideways
            // with the edges.
            textes.push_back ({ a.getX(), a.getBottom() - 30.0f, a.getWidth(), 12.0f });
        }
        else
            textes.push_back (pose (controle->getLocalBounds().reduced (10, 4)));
        // The path is turned into the outline of its stroke, so `contains` answers for the painted
        // line. Asked of `anneau` itself, it would also say yes for the area the ring encloses,
        // text included.
        juce::Path trait;
        juce::PathStrokeType (2.0f).createStrokedPath (trait, anneau);
        for (const auto& t : textes)
            for (float y = t.getY(); y <= t.getBottom(); y += 1.0f)
                for (float x = t.getX(); x <= t.getRight(); x += 1.0f)
                    if (trait.contains (x, y))
                    {
                        ADD_FAILURE() << "l'anneau passe en " << x << ", " << y << " sur " << t.toString();
                        // Pushes `y` past the end so that the `break` on `x` ends both loops: one
                        // failure per text is enough.
                        y = t.getBottom() + 1.0f;
                        break;
                    }
    }

    // A click hides it: the window is again what it was. Below the bottom row, clear of every
    // control and of anything a pointer there would highlight.
    bureau.pair().cliquer ({ 8.0f, 472.0f });
    EXPECT_FALSE (fenetre.anneauVisible());
    // The last control of the list held the ring, so this also shows that hiding it leaves no
    // trace anywhere in the window.
    const auto apres = rendre();
    int differents = 0;
    for (int y = 0; y < apres.getHeight(); ++y)
        for (int x = 0; x < apres.getWidth(); ++x)
            differents += apres.getPixelAt (x, y) != intact.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differents, 0);
}

// ---------------------------------------------------------------------------------------------
// Screen readers

namespace
{
/** Every element under `h`, depth first. */
void parcourir (juce::AccessibilityHandler& h, std::vector<juce::AccessibilityHandler*>& tous)
{
    // The element itself goes in before its children, so the root is part of the list.
    tous.push_back (&h);
    for (auto* enfant : h.getChildren())
        parcourir (*enfant, tous);
}

// The marker keeps an element without a value interface apart from one whose value is an empty
// text.
juce::String valeurDe (juce::AccessibilityHandler& h)
{
    auto* v = h.getValueInterface();
    return v != nullptr ? v->getCurrentValueAsString() : juce::String ("(aucune)");
}
} // namespace

// Compares what a screen reader would get for each control, role, title, value and help, with a
// table, then checks the tree those elements form.
TEST_F (AuClavier, ChaqueControleSeLitEnFrancais)
{
    using R = juce::AccessibilityRole;
    // Chosen to show both forms of the text: 4500 reads "4,5 kHz" with a decimal comma, and 18000
    // reads "18 kHz" with no decimal.
    regler (ids::bas, 4500);
    regler (ids::haut, 18000);
    auto& carte = fenetre.carteAffichage();
    struct Cas
    {
        juce::Component* controle;
        R role;
        const char* titre;
        const char* valeur; // nullptr: no value
        bool aide;
    };
    // The values are the defaults except for the two edges set above. The pill says B because A is
    // the active memory.
    const Cas cas[] {
        { &fenetre.boutonAuto(), R::button, "Auto", "AUTO", true },
        { &fenetre.lesOnglets(), R::comboBox, "Mode", "Voix", true },
        { &carte.bord (0), R::slider, "Zone traitée : début", "4,5 kHz", true },
        { &carte.bord (1), R::slider, "Zone traitée : fin", "18 kHz", true },
        { &fenetre.bouton (0), R::slider, "Résonances", "60 %", true },
        { &fenetre.bouton (1), R::slider, "Équilibre", "60 %", true },
        { &fenetre.bouton (2), R::slider, "Brillance", "0", true },
        { &fenetre.bouton (3), R::slider, "Profondeur", "100 %", true },
        { &fenetre.boutonEcoute(), R::toggleButton, "Écouter ce qui est retiré", "désactivé", true },
        { &fenetre.choixMemoire(), R::comboBox, "Mémoire", "A", true },
        { &fenetre.piluleCopie(), R::button, "copier vers B", nullptr, true },
        { &carte, R::group, "zone traitée 4,5 kHz – 18 kHz", nullptr, true },
        { &fenetre.ligneAuto(), R::staticText, "Auto : il écoute ta piste 6 secondes et règle le correcteur pour elle (un 2e clic annule).", nullptr, false },
    };

    auto* racine = fenetre.getAccessibilityHandler();
    // Handlers exist only for components on a system window, so a null root would mean that the
    // fake one is not in place.
    ASSERT_NE (racine, nullptr);
    std::vector<juce::AccessibilityHandler*> arbre;
    parcourir (*racine, arbre);

    for (const auto& c : cas)
    {
        // The titles are UTF-8 literals with accents, which `juce::String` does not read correctly
        // from a plain `const char*`.
        SCOPED_TRACE (juce::String::fromUTF8 (c.titre).toStdString());
        auto* h = c.controle->getAccessibilityHandler();
        ASSERT_NE (h, nullptr);
        // A control can have a handler and still hang under a parent that a reader never reaches,
        // so its place in the tree is checked separately.
        EXPECT_NE (std::find (arbre.begin(), arbre.end(), h), arbre.end()) << "hors de l'arbre";
        EXPECT_EQ (h->getRole(), c.role);
        EXPECT_EQ (h->getTitle(), juce::String::fromUTF8 (c.titre));
        EXPECT_EQ (valeurDe (*h), c.valeur != nullptr ? juce::String::fromUTF8 (c.valeur) : juce::String ("(aucune)"));
        EXPECT_EQ (h->getHelp().isNotEmpty(), c.aide) << h->getHelp();
    }

    // The card holds the two edges; its reading gains the deepest cut once the engine has run.
    const auto enfants = carte.getAccessibilityHandler()->getChildren();
    // Stops here if the number is wrong, because the next lines index the children directly.
    ASSERT_EQ (enfants.size(), 2u);
    EXPECT_EQ (enfants[0], carte.bord (0).getAccessibilityHandler());
    EXPECT_EQ (enfants[1], carte.bord (1).getAccessibilityHandler());
    jouerDemo();
    const auto lecture = carte.getAccessibilityHandler()->getTitle();
    // The depth itself depends on the audio, so the start, up to the minus sign, and the unit are
    // fixed and the number between them is left free.
    EXPECT_TRUE (lecture.startsWith (juce::String::fromUTF8 ("zone traitée 4,5 kHz – 18 kHz, correction maximale -"))) << lecture;
    EXPECT_TRUE (lecture.endsWith (" dB")) << lecture;

    // Whatever a reader can act on has a title; the knobs' inner sliders are not elements of their own.
    for (auto* h : arbre)
        if (h->getValueInterface() != nullptr || h->getActions().contains (juce::AccessibilityActionType::press)
            || h->getActions().contains (juce::AccessibilityActionType::toggle))
        {
            EXPECT_TRUE (h->getTitle().isNotEmpty()) << h->getComponent().getName();
        }
    // The knob already carries the slider role and the value. A handler on the inner slider would
    // make a reader meet the same setting twice.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (fenetre.bouton (i).molette().getAccessibilityHandler(), nullptr);
}

// Acts through the accessibility interfaces as a reader would, by number, by text and by action,
// and expects the same result as with the keyboard: one gesture for each change.
TEST_F (AuClavier, UnLecteurDEcranRegleEnUnGeste)
{
    auto& carte = fenetre.carteAffichage();
    struct Cas
    {
        const char* nom;
        juce::Component* controle;
        const char* parametre;
        std::function<void (juce::AccessibilityValueInterface&)> regler;
        float attendu;
    };
    // 500 is held to the maximum of 100, "35 %" is read without its unit, and "12,5 kHz" gives
    // 12500 through its comma and its prefix. Each target differs from the value the parameter
    // starts with, because the loop expects a gesture on each row.
    const Cas cas[] {
        { "bouton", &fenetre.bouton (0), ids::resonances, [] (auto& v) { v.setValue (42.0); }, 42 },
        { "bouton hors limites", &fenetre.bouton (2), ids::brillance, [] (auto& v) { v.setValue (500.0); }, 100 },
        { "bouton en texte", &fenetre.bouton (1), ids::equilibre, [] (auto& v) { v.setValueAsString ("35 %"); }, 35 },
        { "début", &carte.bord (0), ids::bas, [] (auto& v) { v.setValue (150.0); }, 150 },
        { "fin en texte", &carte.bord (1), ids::haut, [] (auto& v) { v.setValueAsString ("12,5 kHz"); }, 12500 },
        { "onglets", &fenetre.lesOnglets(), ids::mode, [] (auto& v) { v.setValueAsString ("Instrument"); }, 1 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        Gestes gestes (parametre (c.parametre));
        auto* v = c.controle->getAccessibilityHandler()->getValueInterface();
        ASSERT_NE (v, nullptr);
        EXPECT_FALSE (v->isReadOnly());
        c.regler (*v);
        EXPECT_FLOAT_EQ (valeur (c.parametre), c.attendu);
        EXPECT_EQ (gestes.debuts, 1);
        EXPECT_EQ (gestes.fins, 1);
    }

    // The edges' range is what a drag allows.
    const auto plage = carte.bord (0).getAccessibilityHandler()->getValueInterface()->getRange();
    EXPECT_DOUBLE_EQ (plage.getMinimumValue(), 20.0);
    // The upper edge is at 12500 by now. The 1.5 ratio would allow about 8333, so the fixed limit
    // of 5000 is what applies.
    EXPECT_DOUBLE_EQ (plage.getMaximumValue(), 5000.0);

    // The actions: the switch toggles in one gesture, the selector and the Auto are pressed.
    Gestes gestes (parametre (ids::retrait));
    // `invoke` returns false when the action is not offered, so this checks both that the switch
    // can be toggled and that it is done.
    ASSERT_TRUE (fenetre.boutonEcoute().getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::toggle));
    EXPECT_FLOAT_EQ (valeur (ids::retrait), 1);
    EXPECT_EQ (gestes.debuts, 1);
    // The value text and the checked state reach a reader by different routes, so both have to
    // follow the toggle.
    EXPECT_EQ (valeurDe (*fenetre.boutonEcoute().getAccessibilityHandler()), juce::String::fromUTF8 ("activé"));
    EXPECT_TRUE (fenetre.boutonEcoute().getAccessibilityHandler()->getCurrentState().isChecked());

    ASSERT_TRUE (fenetre.choixMemoire().getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (processeur.memoireActive(), 1);
    // The pill names the memory that is not active, so its title must change with the selector.
    EXPECT_EQ (fenetre.piluleCopie().getAccessibilityHandler()->getTitle(), "copier vers A");

    ASSERT_TRUE (fenetre.boutonAuto().getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (processeur.autoreglage.lireEtat(), quelmor::autoreglage::EtatAuto::Echec);
}

// Ticks the timer by hand and collects what the status line would have spoken. A message is
// announced when it is new, and later ticks with the same message stay silent.
TEST_F (AuClavier, LaLigneDEtatAnnonceSesNouveauxMessagesUneFois)
{
    juce::StringArray annonces;
    // Takes the place of the spoken announcement, so the test sees each text in order.
    fenetre.annonceur = [&] (const juce::String& t) { annonces.add (t); };

    // The resting hint is no news.
    fenetre.timerCallback();
    EXPECT_TRUE (annonces.isEmpty());

    // Not ready: said once, however many ticks it stays.
    fenetre.boutonAuto().surClic();
    fenetre.timerCallback();
    // The second tick finds the same message and must add nothing.
    fenetre.timerCallback();
    ASSERT_EQ (annonces.size(), 1);
    EXPECT_TRUE (annonces[0].contains ("pas encore"));

    // Playing: it listens, then the user stops it.
    processeur.prepareToPlay (48000.0, 512);
    fenetre.boutonAuto().surClic();
    fenetre.timerCallback();
    // A second click while it listens cancels. The tick just before lets the listening message be
    // announced before it is replaced.
    fenetre.boutonAuto().surClic();
    fenetre.timerCallback();
    fenetre.timerCallback();
    // One for the failure, one for listening, one for the stop, over five ticks that follow a
    // click. It is an assertion because the lines below index the list.
    ASSERT_EQ (annonces.size(), 3) << annonces.joinIntoString (" | ");
    EXPECT_TRUE (annonces[1].startsWith ("Auto : lance la lecture")) << annonces[1];
    EXPECT_EQ (annonces[2], juce::String::fromUTF8 ("Auto arrêté."));
}

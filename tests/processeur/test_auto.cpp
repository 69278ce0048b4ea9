// The Auto controller's states, driven by hand: blocks go to `capturer`, the clock is the test's
// and each timer tick is a direct call. The analysis is a stand-in on the real worker thread.

#include "tests/autoreglage/Essai.h"

#include "autoreglage/recherche/AnalysePassage.h"
#include "processeur/parametres/Parametres.h"
#include "processeur/SonadrinProcessor.h"

#include <map>
#include <stdexcept>

using namespace quelmor::autoreglage;
using essai::fr;
namespace parametres = quelmor::parametres;

namespace
{
constexpr double frequenceEch = 48000.0;
constexpr int taille = 4800; // 0.1 s blocks

const juce::String pasPret = fr ("Auto : le plugin n'est pas encore prêt : relance la lecture.");
const juce::String rienEntendu =
    fr ("Auto : je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto.");
const juce::String calculEchoue = fr ("Auto : le calcul a échoué.");

/** What the stand-in analysis returns by default: the six values, one out of range, one not
    legal, and a pair naming no parameter. */
Resultat resultatEssai()
{
    // AppliquerPuisAnnuler expects these to end as legal values: 500 becomes 100, 80.4 becomes 80,
    // 316.4 becomes 316 and 12345 becomes 12350.
    return { { { parametres::mode, 1.0f },
               { parametres::resonances, 500.0f },
               { parametres::profondeur, 80.4f },
               { "inconnu", 3.0f },
               { parametres::bas, 316.4f },
               { parametres::haut, 12345.0f },
               { parametres::retrait, 1.0f } },
             fr ("Voix lead : résonances 100 %."),
             {} };
}

/** Counts the gestures that hosts record. */
struct Gestes : juce::AudioProcessorListener
{
    // Value changes are ignored on purpose: only the begin and end of gestures are counted, so a
    // plain setValueNotifyingHost leaves both counters alone.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++debuts; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++fins; }
    int debuts = 0, fins = 0;
};

// Shared fixture: a real processor, an Auto whose clock reads `maintenant`, and an analysis that
// records its input and answers with `reponse`. A test prepares `controle`, clicks, plays blocks,
// then calls tic() to move the state on; the constructor does not prepare it, so each test chooses
// its own rate and channels.
struct AutoEssai : ::testing::Test
{
    AutoEssai()
    {
        controle.installerAnalyse (analyseEssai());

        // Settings of a track before any Auto, all away from the result's.
        const std::pair<const char*, float> depart[] = {
            { parametres::resonances, 40.0f }, { parametres::equilibre, 10.0f }, { parametres::brillance, -20.0f },
            { parametres::retrait, 0.0f },     { parametres::mode, 0.0f },       { parametres::profondeur, 150.0f },
            { parametres::bas, 200.0f },       { parametres::haut, 8000.0f } };
        // These go through regler() before any listener is attached, so they never show up in the
        // gesture counts.
        for (auto [id, valeur] : depart)
            regler (id, valeur);
    }

    // Builds the analysis given to the controller. It runs on the worker thread, and `appels` goes
    // up before `reponse` is called, so a response that throws is still counted.
    Auto::Analyse analyseEssai()
    {
        return [this] (const juce::AudioBuffer<float>& passage, double f, const std::atomic<bool>&)
        {
            // A deep copy, so that the test can examine the passage after the analysis has
            // returned.
            recu.makeCopyOf (passage);
            frequenceRecue = f;
            ++appels;
            return reponse();
        };
    }

    // Takes a value in the parameter's own units and converts it to the 0 to 1 scale that
    // setValueNotifyingHost expects. It opens no gesture.
    void regler (const char* id, float plaine)
    {
        auto* p = processeur.parametres.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plaine));
    }

    float brut (const char* id) { return processeur.parametres.getRawParameterValue (id)->load(); }

    // Snapshot of the plain values of the IDs in `parametres::ordre`. Comparing two snapshots with
    // == shows that nothing moved, so the comparison is exact.
    std::map<juce::String, float> tous()
    {
        std::map<juce::String, float> v;
        for (const auto* id : parametres::ordre)
            v[id] = brut (id);
        return v;
    }

    /** Plays `secondes` of the passage, in blocks of 0.1 s, at a scale. */
    void jouer (double secondes, float echelle = 1.0f, int canaux = 2)
    {
        // `position` carries on from one call to the next, so successive calls give one continuous
        // passage. Six seconds make 60 blocks of 4800, or 288000 samples; rounding keeps 1.9 s at
        // 19 blocks whatever the floating-point error.
        for (int i = 0; i < (int) std::round (secondes * 10.0); ++i, position += taille)
            controle.capturer (essai::bloc (canaux, position, taille, echelle));
    }

    // The clock is set before the callback because the controller reads the time through its
    // lambda. Times are in milliseconds and absolute, so callers that chain steps add to
    // `maintenant`.
    void tic (double ms)
    {
        maintenant = ms;
        controle.timerCallback();
    }

    /** From a click to the computation's start, with a full capture. */
    void lancerCalcul()
    {
        // The click has to come first: blocks played before it are not captured.
        controle.clic (processeur.parametres);
        jouer (6.0);
        tic (maintenant + 100.0);
        // A fatal assertion only leaves this helper, not the test that called it, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ (controle.lireEtat(), EtatAuto::Calcul);
    }

    /** From a click to the result's arrival. */
    void calculer()
    {
        // Stops with the result waiting, not yet applied: the caller still needs a tic() to reach
        // `Applique` or `Echec`.
        ASSERT_NO_FATAL_FAILURE (lancerCalcul());
        ASSERT_TRUE (essai::attendre ([&] { return controle.resultatArrive(); }));
    }

    Affichage affichage() const { return controle.lireAffichage(); }

    // In milliseconds, read by the lambda handed to `controle`.
    double maintenant = 0.0;
    // Index of the next sample that jouer() will ask for; silent blocks move it on too.
    int position = 0;
    SonadrinProcessor processeur;
    // Runs on the worker thread, so tests replace it before the computation starts.
    std::function<Resultat()> reponse = resultatEssai;
    // Written by the worker, read once `resultatPret` is seen.
    juce::AudioBuffer<float> recu;
    double frequenceRecue = 0.0;
    // Atomic because the worker increments it while the test thread may read it; tests also use it
    // to prove that no analysis ran.
    std::atomic<int> appels { 0 };
    // Last, so that it joins its worker before the above go.
    Auto controle { [this] { return maintenant; } };
};
} // namespace

// A click needs both a preparation and an analysis. The three cases lack one or both, and each
// must fail at once without starting the timer or the capture.
TEST_F (AutoEssai, PasPretSansPreparationNiAnalyse)
{
    struct Cas { bool prepare, avecAnalyse; };
    for (auto c : { Cas { false, true }, Cas { true, false }, Cas { false, false } })
    {
        SCOPED_TRACE (juce::String ((int) c.prepare) + " " + juce::String ((int) c.avecAnalyse));
        // A local Auto, because the fixture's own already has an analysis installed.
        Auto a;
        if (c.prepare)
            a.preparer (frequenceEch, 2);
        if (c.avecAnalyse)
            a.installerAnalyse (analyseEssai());

        a.clic (processeur.parametres);
        EXPECT_EQ (a.lireEtat(), EtatAuto::Echec);
        EXPECT_EQ (a.lireMessage(), pasPret);
        EXPECT_EQ (a.lireAffichage().bouton, "AUTO");
        EXPECT_EQ (a.lireAffichage().ligne, pasPret);
        EXPECT_FALSE (a.captureEnCours());
        EXPECT_FALSE (a.isTimerRunning());
    }
}

namespace
{
// One length of sound, in seconds, and whether it is enough for an analysis once the wait is over.
struct Regle25 { double secondesDeSon; bool analyse; };
// GoogleTest finds this by argument-dependent lookup, so it has to sit in the same namespace as
// the type.
void PrintTo (const Regle25& r, std::ostream* flux) { *flux << r.secondesDeSon << " s"; }
struct RegleDes25Secondes : AutoEssai, ::testing::WithParamInterface<Regle25> {};
} // namespace

// Sound, then silence until 25 s after the click: two seconds at least are needed.
TEST_P (RegleDes25Secondes, AnalyseCeQuiAEteEntendu)
{
    // The sound never fills the capture here, so the 25 s limit, not a full buffer, decides
    // between `Calcul` and `Echec`.
    const auto cas = GetParam();
    controle.preparer (frequenceEch, 2);
    const auto avant = tous();

    controle.clic (processeur.parametres);
    EXPECT_EQ (controle.lireEtat(), EtatAuto::Ecoute);
    EXPECT_TRUE (controle.isTimerRunning());
    EXPECT_EQ (affichage().bouton, fr ("LANCE LA LECTURE…"));
    EXPECT_EQ (affichage().ligne, fr ("Auto : lance la lecture d'un passage où la piste joue (il écoute 6 secondes)."));

    jouer (cas.secondesDeSon);
    tic (12000.0);
    jouer (3.0, 0.0013f); // peak just under 0.001
    // Only the sound counts: 1.9 s gives 91200 samples and 2.0 s gives 96000, while the three
    // quiet seconds played above add nothing.
    const int entendus = (int) std::round (cas.secondesDeSon * frequenceEch);
    EXPECT_EQ (controle.lireEcrits(), entendus);

    // One millisecond before the limit the controller still listens; at exactly 25000 it must
    // decide.
    tic (24999.0);
    EXPECT_EQ (controle.lireEtat(), EtatAuto::Ecoute);
    tic (25000.0);

    if (! cas.analyse)
    {
        EXPECT_EQ (controle.lireEtat(), EtatAuto::Echec);
        EXPECT_EQ (controle.lireMessage(), rienEntendu);
        EXPECT_EQ (affichage().bouton, "AUTO");
        EXPECT_FALSE (controle.isTimerRunning());
        EXPECT_FALSE (controle.captureEnCours());
        EXPECT_EQ (appels.load(), 0);
        EXPECT_EQ (tous(), avant);
        return;
    }

    EXPECT_EQ (controle.lireEtat(), EtatAuto::Calcul);
    EXPECT_FALSE (controle.captureEnCours());
    ASSERT_TRUE (essai::attendre ([&] { return controle.resultatArrive(); }));
    // These fields can be read without a lock because the worker wrote them before
    // resultatArrive() became true.
    EXPECT_EQ (frequenceRecue, frequenceEch);
    ASSERT_EQ (recu.getNumChannels(), 2);
    // The length checked is the part that was heard, not the whole capture buffer, so the analysis
    // must receive a trimmed passage.
    essai::verifierPassage (recu, 2, entendus);

    tic (25100.0);
    EXPECT_EQ (controle.lireEtat(), EtatAuto::Applique);
    EXPECT_EQ (appels.load(), 1);
}

// 1.9 and 2.0 s sit on either side of the two-second minimum. The names count tenths, such as
// DixiemesDeSon19, because GoogleTest refuses a dot in a test name.
INSTANTIATE_TEST_SUITE_P (Auto, RegleDes25Secondes,
                          ::testing::Values (Regle25 { 0.0, false }, Regle25 { 1.9, false },
                                             Regle25 { 2.0, true }, Regle25 { 4.0, true }),
                          [] (const auto& info)
                          { return "DixiemesDeSon" + std::to_string ((int) std::round (info.param.secondesDeSon * 10.0)); });

// The decision is made per block on its absolute peak: 0.001 is enough, in either channel and with
// either sign. A block is then kept whole or dropped whole.
TEST_F (AutoEssai, SeulsLesBlocsSonoresSontCaptes)
{
    struct Cas { const char* nom; int canaux, n; int canalFort; float crete; bool capte; };
    const Cas cas[] = {
        { "juste sous le seuil", 2, 256, 0, 0.000999f, false },
        { "au seuil", 2, 256, 0, 0.001f, true },
        { "negatif", 2, 256, 0, -0.5f, true },
        { "seul le canal droit sonne", 2, 256, 1, 0.5f, true },
        { "mono", 1, 256, 0, 0.5f, true },
        { "vide", 2, 0, 0, 0.5f, false },
        { "sans canal", 0, 256, 0, 0.5f, false },
    };

    controle.preparer (frequenceEch, 2);
    controle.capturer (essai::bloc (2, 0, 256)); // nothing before the click
    EXPECT_EQ (controle.lireEcrits(), 0);
    controle.clic (processeur.parametres);

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        juce::AudioBuffer<float> b (c.canaux, c.n);
        b.clear();
        // The buffer holds a single non-zero sample, which shows that one peak keeps all 256.
        // Empty buffers have nowhere to write it, hence the test.
        if (c.canaux > 0 && c.n > 0)
            b.setSample (c.canalFort, c.n / 2, c.crete);
        const int avant = controle.lireEcrits();
        controle.capturer (b);
        // Counts are compared as a difference because the captures add up from case to case under
        // one click.
        EXPECT_EQ (controle.lireEcrits() - avant, c.capte ? c.n : 0);
    }
}

namespace
{
// Channels of the capture, channels of the incoming blocks, and samples per block; the first two
// may differ.
struct Routage { int canauxCapture, canauxEntree, taille; };
void PrintTo (const Routage& r, std::ostream* flux) { *flux << r.canauxCapture << " <- " << r.canauxEntree; }
struct CapturePleine : AutoEssai, ::testing::WithParamInterface<Routage> {};
} // namespace

// A full capture is analysed at the next tick, whatever the time; it stops itself exactly full.
TEST_P (CapturePleine, AnalyseeSansAttendre)
{
    const auto r = GetParam();
    controle.preparer (frequenceEch, r.canauxCapture);
    EXPECT_EQ (controle.lireCanaux(), r.canauxCapture);
    controle.clic (processeur.parametres);

    const int longueur = controle.lireLongueur();
    for (int t = 0; controle.captureEnCours(); t += r.taille)
    {
        // Bounds the loop: if enough samples have gone in and the capture is still open, the test
        // fails instead of running forever.
        ASSERT_LT (t, longueur);
        controle.capturer (essai::bloc (r.canauxEntree, t, r.taille));
    }
    // Blocks need not divide the capture evenly. For a length of 288000, blocks of 7000 leave 1000
    // samples for the 42nd, whose remainder must be dropped and not written past the end.
    EXPECT_EQ (controle.lireEcrits(), longueur);
    // No tick has run yet: the button already shows the computation as soon as the capture is
    // full.
    EXPECT_EQ (affichage().bouton, fr ("CALCUL…"));

    // One second is far from the 25 s limit, so only the full capture can start the computation
    // here.
    tic (1000.0);
    EXPECT_EQ (controle.lireEtat(), EtatAuto::Calcul);
    EXPECT_EQ (affichage().bouton, fr ("CALCUL…"));
    ASSERT_TRUE (essai::attendre ([&] { return controle.resultatArrive(); }));
    ASSERT_EQ (recu.getNumChannels(), r.canauxCapture);
    essai::verifierPassage (recu, r.canauxEntree, longueur);
}

// Covers equal channels, mono into stereo, stereo into mono, and more input channels than the
// capture has. The block sizes include one that does not divide six seconds at 48 kHz and one of
// 65536 samples.
INSTANTIATE_TEST_SUITE_P (Auto, CapturePleine,
                          ::testing::Values (Routage { 2, 2, 7000 }, Routage { 2, 1, 4800 },
                                             Routage { 1, 2, 4800 }, Routage { 2, 3, 1 << 16 }),
                          [] (const auto& info)
                          {
                              const auto& r = info.param;
                              return "Capture" + std::to_string (r.canauxCapture) + "Entree" + std::to_string (r.canauxEntree)
                                     + "Bloc" + std::to_string (r.taille);
                          });

TEST_F (AutoEssai, DeuxiemeClicArreteLEcoute)
{
    controle.preparer (frequenceEch, 2);
    const auto avant = tous();
    controle.clic (processeur.parametres);
    jouer (3.0);

    // While listening, a click means stop, not restart.
    controle.clic (processeur.parametres);
    EXPECT_EQ (controle.lireEtat(), EtatAuto::Repos);
    EXPECT_EQ (controle.lireMessage(), fr ("Auto arrêté."));
    EXPECT_EQ (affichage().bouton, "AUTO");
    EXPECT_EQ (affichage().genre, 1);
    EXPECT_FALSE (controle.isTimerRunning());

    const int captes = controle.lireEcrits();
    jouer (4.0);
    EXPECT_EQ (controle.lireEcrits(), captes);
    // This is past the 25 s limit with three seconds of sound kept, enough for an analysis if the
    // listening were still open. The state and the call count show that it was really closed.
    tic (30000.0);
    EXPECT_EQ (controle.lireEtat(), EtatAuto::Repos);
    EXPECT_EQ (appels.load(), 0);
    EXPECT_EQ (tous(), avant);
}

TEST_F (AutoEssai, ClicPendantLeCalculIgnore)
{
    std::atomic<bool> liberer { false };
    // Holds the worker inside the analysis until the test lets it go, so the click below cannot
    // arrive after the result.
    reponse = [&liberer]
    {
        while (! liberer.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        return resultatEssai();
    };

    controle.preparer (frequenceEch, 2);
    ASSERT_NO_FATAL_FAILURE (lancerCalcul());

    controle.clic (processeur.parametres);
    // A tick without a result must leave the state at `Calcul` and the timer running, or nobody
    // would collect the result later.
    tic (200.0);
    EXPECT_EQ (controle.lireEtat(), EtatAuto::Calcul);
    EXPECT_TRUE (controle.isTimerRunning());
    EXPECT_EQ (affichage().ligne, fr ("Auto : je cherche le bon réglage pour cette piste…"));

    liberer = true;
    ASSERT_TRUE (essai::attendre ([&] { return controle.resultatArrive(); }));
    tic (300.0);
    EXPECT_EQ (controle.lireEtat(), EtatAuto::Applique);
    // A single call shows that the click did not queue a second analysis.
    EXPECT_EQ (appels.load(), 1);
}

TEST_F (AutoEssai, AppliquerPuisAnnuler)
{
    controle.preparer (frequenceEch, 2);
    // Taken before the computation, to be compared with what the undo puts back.
    const auto avant = tous();
    Gestes gestes;
    processeur.addListener (&gestes);

    calculer();
    tic (maintenant + 100.0);
    EXPECT_EQ (controle.lireEtat(), EtatAuto::Applique);
    EXPECT_FALSE (controle.isTimerRunning());
    EXPECT_EQ (affichage().bouton, "ANNULER L'AUTO");
    EXPECT_EQ (affichage().ligne, resultatEssai().resume);
    EXPECT_EQ (affichage().genre, 2);

    // Clamped, made legal, the unknown ID skipped; one host-recorded gesture per value.
    const std::pair<const char*, float> appliques[] = {
        { parametres::mode, 1.0f },  { parametres::resonances, 100.0f }, { parametres::profondeur, 80.0f },
        { parametres::bas, 316.0f }, { parametres::haut, 12350.0f },     { parametres::retrait, 1.0f } };
    for (auto [id, valeur] : appliques)
        EXPECT_FLOAT_EQ (brut (id), valeur) << id;
    // The result holds seven pairs, and the one with the unknown ID opens no gesture, which leaves
    // six.
    EXPECT_EQ (gestes.debuts, 6);
    EXPECT_EQ (gestes.fins, 6);

    // The user moves what the Auto never touches: the undo leaves it.
    regler (parametres::equilibre, 70.0f);
    // Both parameters are absent from the result. Restoring a full snapshot would lose these two
    // changes, so the undo may only touch what was applied.
    regler (parametres::brillance, 30.0f);

    // In `Applique`, a click undoes the result instead of starting to listen.
    controle.clic (processeur.parametres);
    // `gestes` is a local and dies before the fixture's processor, which must not keep a pointer
    // to it.
    processeur.removeListener (&gestes);
    EXPECT_EQ (controle.lireEtat(), EtatAuto::Repos);
    EXPECT_EQ (controle.lireMessage(), fr ("Réglages d'avant l'Auto remis."));
    EXPECT_EQ (affichage().bouton, "AUTO");
    for (auto [id, valeur] : appliques)
        EXPECT_FLOAT_EQ (brut (id), avant.at (id)) << id;
    EXPECT_FLOAT_EQ (brut (parametres::equilibre), 70.0f);
    EXPECT_FLOAT_EQ (brut (parametres::brillance), 30.0f);
    // Six gestures for the application and six for the undo; the two calls to regler() in between
    // add none.
    EXPECT_EQ (gestes.debuts, 12);
    EXPECT_EQ (gestes.fins, 12);
}

// Each failure ends in `Echec` with the parameters untouched; the next click starts over.
TEST_F (AutoEssai, EchecsDuCalcul)
{
    // `analyseRetiree` removes the analysis after the click has been accepted, so the failure only
    // shows when the computation starts.
    struct Cas { const char* nom; std::function<Resultat()> reponse; bool analyseRetiree; juce::String message; };
    // `throw 42` is there because a handler for std::exception alone would miss it. The last case
    // fills in both values and an error: the error must win and nothing be applied. The expected
    // messages show the error text placed between "Auto : " and a full stop.
    const Cas cas[] = {
        { "exception", [] () -> Resultat { throw std::runtime_error ("x"); }, false, calculEchoue },
        { "autre exception", [] () -> Resultat { throw 42; }, false, calculEchoue },
        { "plus d'analyse", resultatEssai, true, calculEchoue },
        { "son vide", [] { return Resultat { {}, {}, "le son entendu est vide" }; }, false,
          "Auto : le son entendu est vide." },
        { "pas assez de son", [] { auto r = resultatEssai(); r.erreur = fr ("je n'ai pas entendu assez de son"); return r; },
          false, fr ("Auto : je n'ai pas entendu assez de son.") },
    };

    controle.preparer (frequenceEch, 2);
    const auto avant = tous();
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        reponse = c.reponse;
        // Installed again for each case, since an earlier one may have removed it.
        controle.installerAnalyse (analyseEssai());
        controle.clic (processeur.parametres);
        ASSERT_EQ (controle.lireEtat(), EtatAuto::Ecoute);
        // The previous case's failure message must be gone once a new listening begins.
        EXPECT_EQ (controle.lireMessage(), "");
        if (c.analyseRetiree)
            controle.installerAnalyse (nullptr);

        jouer (6.0);
        tic (maintenant + 100.0);
        // Failures arrive like results do, even when the analysis throws or is absent, so this
        // wait also covers them.
        ASSERT_TRUE (essai::attendre ([&] { return controle.resultatArrive(); }));
        tic (maintenant + 100.0);

        EXPECT_EQ (controle.lireEtat(), EtatAuto::Echec);
        EXPECT_EQ (controle.lireMessage(), c.message);
        EXPECT_EQ (affichage().bouton, "AUTO");
        EXPECT_EQ (affichage().genre, 1);
        EXPECT_FALSE (controle.isTimerRunning());
        EXPECT_EQ (tous(), avant);
    }
}

// A host that prepares again while the analysis runs (new rate, new channels) does not stop it:
// only the Auto's going away does.
TEST_F (AutoEssai, UneNouvellePreparationLaisseLeCalculFinir)
{
    std::atomic<bool> liberer { false };
    // Starts at true so that the final EXPECT_FALSE can only pass if the worker has run and
    // written it.
    bool arretVu = true; // written by the worker, read once its outcome has arrived
    controle.installerAnalyse ([&] (const juce::AudioBuffer<float>&, double, const std::atomic<bool>& arret)
    {
        while (! liberer.load() && ! arret.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        arretVu = arret.load();
        return resultatEssai();
    });

    controle.preparer (frequenceEch, 2);
    ASSERT_NO_FATAL_FAILURE (lancerCalcul());

    // Differs from the first preparation in both rate and channel count, while the worker is still
    // held by `liberer`.
    controle.preparer (44100.0, 1);
    liberer = true;
    ASSERT_TRUE (essai::attendre ([&] { return controle.resultatArrive(); }));
    EXPECT_FALSE (arretVu);
    tic (200.0);
    EXPECT_EQ (controle.lireEtat(), EtatAuto::Applique);
}

// Whoever owns the Auto may go while it computes, as when a host removes the plug-in: the
// analysis is told to stop, and the destruction waits for that only, not for the computation.
TEST (AbandonDuCalcul, LaDestructionArreteLAnalyse)
{
    // Covers both ways of going away: destroyed directly, or as a member of the processor that
    // owns it.
    for (const bool dansLeProcesseur : { false, true })
    {
        SCOPED_TRACE (dansLeProcesseur ? "Auto du processeur" : "Auto seul");
        auto processeur = std::make_unique<SonadrinProcessor>();
        auto seul = std::make_unique<Auto>();
        auto& a = dansLeProcesseur ? processeur->autoreglage : *seul;

        // Both are captured by reference, so the worker must be finished before this iteration's
        // locals go.
        std::atomic<bool> commence { false }, arretVu { false };
        a.installerAnalyse ([&] (const juce::AudioBuffer<float>&, double, const std::atomic<bool>& arret) -> Resultat
        {
            commence = true;
            // The guard only ends a computation that nobody ever stops.
            const auto garde = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            // The analysis has to poll `arret` itself: nothing else ends this loop before the
            // guard. If the guard runs out, `arretVu` stays false and the test fails.
            while (! arret.load())
            {
                if (std::chrono::steady_clock::now() > garde)
                    return resultatEssai();
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
            arretVu = true;
            // Leaves through an exception, which must not escape the worker thread or the program
            // would end.
            throw CalculInterrompu();
        });

        a.preparer (frequenceEch, 2);
        a.clic (processeur->parametres);
        for (int t = 0; a.captureEnCours(); t += taille)
            a.capturer (essai::bloc (2, t, taille));
        a.timerCallback();
        ASSERT_EQ (a.lireEtat(), EtatAuto::Calcul);
        // Without this wait, the destruction could come before the analysis has begun, and the
        // stop request would not be tested inside it.
        ASSERT_TRUE (essai::attendre ([&] { return commence.load(); }));

        if (dansLeProcesseur)
            processeur.reset();
        else
            seul.reset();
        // Read straight after the reset, with no waiting: it holds only if the destruction has
        // waited for the analysis to see the stop.
        EXPECT_TRUE (arretVu.load());
    }
}

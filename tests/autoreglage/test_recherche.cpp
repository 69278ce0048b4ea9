/*
 * Checks the search for settings from end to end, then the pieces it is built from. Synthetic
 * passages go through analyserPassage, which either refuses them with a message or returns six
 * named values and a French summary; the same answer is required with one thread or two. The
 * parallel evaluator is then made to fail on purpose at thread start, at worker installation and
 * during a render, to see where each error comes out. The last groups check readable rounding,
 * zone limits, candidate selection and the summary texts with fixed inputs.
 */
#include "autoreglage/mesures/Passage.h"
#include "autoreglage/recherche/AnalysePassage.h"
#include "autoreglage/recherche/Candidats.h"
#include "autoreglage/recherche/EvaluateurParallele.h"
#include "autoreglage/recherche/Resume.h"
#include "autoreglage/recherche/Zone.h"
#include "tests/Passages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>

using namespace quelmor;
using namespace quelmor::autoreglage;

namespace
{
constexpr double fe = 48000.0;

// The texts hold accents, dashes and arrows, while juce::String built from a plain char pointer
// expects ASCII, hence the explicit UTF-8 conversion.
juce::String fr (const char* utf8) { return juce::String::fromUTF8 (utf8); }

// Returns the first value with this name. A missing name records a failure without stopping the
// test, and the -1 returned lies outside the ranges expected by the callers.
float valeur (const Resultat& r, const char* id)
{
    for (const auto& [nom, v] : r.valeurs)
        if (nom == id)
            return v;
    ADD_FAILURE() << "pas de valeur " << id;
    return -1.0f;
}

/** Noise with two narrow resonances: what the Auto is for. */
juce::AudioBuffer<float> passageResonant (double secondes = 6.0)
{
    return essai::signalResonant (fe, secondes, { 1300.0, 3700.0 });
}

juce::AudioBuffer<float> bruitSeul (double secondes = 6.0) { return essai::signalResonant (fe, secondes, {}, 2, 0.0); }

// Two threads by default, so the search tests go through the parallel path unless they ask for one
// thread.
Resultat analyser (const juce::AudioBuffer<float>& son, const char* piste, int fils = 2, double frequence = fe)
{
    OptionsCalcul options;
    options.fils = fils;
    return analyserPassage (son, frequence, piste, 60.0f, 0.0f, options);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Refusals

TEST (AnalysePassage, RefuseCeQuiNePeutPasEtreMesure)
{
    // A new JUCE buffer built from sizes has undefined contents, so it must be cleared to be
    // silent.
    const auto silence = [] (int canaux, int n) {
        juce::AudioBuffer<float> b (canaux, n);
        b.clear();
        return b;
    };
    auto clic = silence (2, (int) fe * 6);
    // One sample in six seconds: only the few frames that contain it have any energy, too few to
    // measure.
    clic.setSample (0, 100000, 1.0f);
    Analyseur analyseur (fe);

    struct Cas { const char* nom; juce::AudioBuffer<float> son; double frequence; const char* erreur; };
    const Cas cas[] = {
        { "sans canal", juce::AudioBuffer<float> (0, 48000), fe, "le son entendu est vide" },
        { "frequence nulle", bruitSeul (1.0), 0.0, "le son entendu est vide" },
        { "frequence negative", bruitSeul (1.0), -48000.0, "le son entendu est vide" },
        { "plus court que quatre trames", essai::signalResonant (fe, 0.0, {}, 2, 0.0), fe, "je n'ai pas entendu assez de son" },
        { "silence", silence (2, (int) fe * 6), fe, "je n'ai pas entendu assez de son" },
        { "un seul clic", clic, fe, "je n'ai pas entendu assez de son" },
    };
    for (const auto& c : cas)
    {
        auto son = c.son;
        // This length depends on the analyser's frame size, so the row is filled in here: one
        // sample less than four frames.
        if (juce::String (c.nom) == "plus court que quatre trames")
            son = essai::signalResonant (fe, (4.0 * analyseur.taille() - 1.0) / fe, {}, 2, 0.0);
        const auto r = analyserPassage (son, c.frequence, "Guitare", 60.0f, 0.0f);
        // On refusal only erreur is filled in. Values and summary must stay empty so that a caller
        // cannot apply half a result.
        EXPECT_EQ (r.erreur, fr (c.erreur)) << c.nom;
        EXPECT_TRUE (r.valeurs.empty()) << c.nom;
        EXPECT_TRUE (r.resume.isEmpty()) << c.nom;
    }
}

// ---------------------------------------------------------------------------------------------
// The search on synthetic tracks

TEST (ChoisirReglages, ResonancesNettesCorrigeesAuPlusLeger)
{
    // Two strong resonances: the lightest setting already takes half their protrusion off.
    const auto r = analyser (passageResonant(), "Guitare");
    ASSERT_TRUE (r.erreur.isEmpty()) << r.erreur;

    // Fatal on purpose, since the loop below indexes six entries. Their order is checked too, not
    // only their names.
    ASSERT_EQ (r.valeurs.size(), 6u);
    const char* ordre[] = { "mode", "resonances", "profondeur", "bas", "haut", "retrait" };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ (r.valeurs[i].first, ordre[i]);

    // Mode 1 goes with an "Instrument" summary, mode 0 with "Voix". Profondeur at 70 is the
    // lightest setting, the same lower limit as in the lead voice test.
    EXPECT_EQ (valeur (r, "mode"), 1.0f);
    EXPECT_EQ (valeur (r, "resonances"), (float) bornesCategorie (Categorie::InstrumentSolo).resonancesBase);
    EXPECT_EQ (valeur (r, "profondeur"), 70.0f);
    EXPECT_EQ (valeur (r, "retrait"), 0.0f);
    EXPECT_TRUE (r.resume.startsWith (fr ("Instrument (instrument solo) : Résonances 50 %, Profondeur 70 %, zone ")));
    EXPECT_TRUE (r.resume.contains (fr (" dB retirés sur ce qui ressort (1,3 kHz, 3,7 kHz)"))) << r.resume;
}

TEST (ChoisirReglages, VoixLeadNeBougeQueLaProfondeur)
{
    const auto r = analyser (essai::signalVoix (fe, 6.0), "Lead Vox");
    ASSERT_TRUE (r.erreur.isEmpty()) << r.erreur;
    EXPECT_EQ (valeur (r, "mode"), 0.0f);
    // 60 is also resonancesMax for a lead voice, so Résonances has no room to rise and only
    // Profondeur can vary, in steps of 5 from 70 to 150.
    EXPECT_EQ (valeur (r, "resonances"), 60.0f);
    const float profondeur = valeur (r, "profondeur");
    EXPECT_GE (profondeur, 70.0f);
    EXPECT_LE (profondeur, 150.0f);
    EXPECT_EQ (std::fmod (profondeur, 5.0f), 0.0f);
    EXPECT_GE (valeur (r, "haut"), 10000.0f);
    EXPECT_LE (valeur (r, "haut"), 16000.0f);
    EXPECT_TRUE (r.resume.startsWith (fr ("Voix : Résonances 60 %"))) << r.resume;
}

TEST (ChoisirReglages, CharleyCommenceAuxAigus)
{
    const auto r = analyser (essai::signalResonant (fe, 6.0, { 5000.0 }), "HiHat");
    ASSERT_TRUE (r.erreur.isEmpty()) << r.erreur;
    // 2000 Hz is basMinimum for this category, so the zone may not start lower whatever the energy
    // below it.
    EXPECT_GE (valeur (r, "bas"), 2000.0f);
    EXPECT_GE (valeur (r, "haut"), 8000.0f);
    EXPECT_TRUE (r.resume.startsWith ("Instrument (charley / percus)")) << r.resume;
}

TEST (ChoisirReglages, RienQuiRessortDonneLeReglageDeBase)
{
    const auto r = analyser (bruitSeul(), "Guitare");
    ASSERT_TRUE (r.erreur.isEmpty()) << r.erreur;
    // Plain noise may be classed as hi-hat despite the track name, so the category is read back
    // from the summary and the base value is compared with the one for that category.
    const auto categorie = r.resume.contains ("charley") ? Categorie::CharleyPercus : Categorie::InstrumentSolo;
    EXPECT_EQ (valeur (r, "resonances"), (float) bornesCategorie (categorie).resonancesBase);
    EXPECT_EQ (valeur (r, "profondeur"), 100.0f);
    EXPECT_TRUE (r.resume.endsWith (fr (" → rien ne ressort nettement : réglage de base"))) << r.resume;
}

TEST (ChoisirReglages, LeResultatNeDependPasDuNombreDeFils)
{
    // Renders on two threads, some of them guesses, must end exactly where one thread does.
    struct Cas { const char* nom; juce::AudioBuffer<float> son; const char* piste; };
    auto mono = essai::signalVoix (fe, 3.0);
    juce::AudioBuffer<float> troisCanaux (3, (int) fe * 3);
    const auto source = passageResonant (3.0);
    // Channels 0 and 1 come from the source's two channels and channel 2 repeats channel 1,
    // because min (c, 1) stops at the last source channel.
    for (int c = 0; c < 3; ++c)
        troisCanaux.copyFrom (c, 0, source, std::min (c, 1), 0, source.getNumSamples());
    const Cas cas[] = {
        { "voix mono", mono, "Lead Vox" },
        { "batterie", essai::signalBatterie (fe, 3.0), "Drums" },
        { "nappe", essai::signalNappe (fe, 3.0), "Pad" },
        { "trois canaux", troisCanaux, "Guitare" },
        { "5,9 s", essai::signalResonant (fe, 5.9, { 900.0, 2500.0 }, 2, 1.2), "Guitare" },
    };
    for (const auto& c : cas)
    {
        const auto seul = analyser (c.son, c.piste, 1);
        const auto deux = analyser (c.son, c.piste, 2);
        ASSERT_TRUE (seul.erreur.isEmpty()) << c.nom << ": " << seul.erreur;
        // Both comparisons are exact, with no tolerance: one float that differs between the
        // one-thread and two-thread runs is a failure.
        EXPECT_EQ (deux.resume, seul.resume) << c.nom;
        EXPECT_EQ (deux.valeurs, seul.valeurs) << c.nom;
    }
}

TEST (ChoisirReglages, SArreteQuandSonProprietaireSEnVa)
{
    const auto son = passageResonant();
    std::atomic<bool> arret { true };
    OptionsCalcul options;
    options.arret = &arret;
    // The flag is already raised here, so the calculation must stop without producing any result.
    EXPECT_THROW (analyserPassage (son, fe, "Guitare", 60.0f, 0.0f, options), CalculInterrompu);

    for (int fils : { 1, 2 })
    {
        // The previous turn left the flag raised. It is lowered before the new thread starts,
        // otherwise the stop would come at once and not during the work.
        arret = false;
        options.fils = fils;
        // Raises the flag about 30 ms into the calculation. This relies on the analysis of six
        // seconds taking longer than that; if it ended first, nothing would be thrown.
        std::thread leveur ([&] {
            std::this_thread::sleep_for (std::chrono::milliseconds (30));
            arret = true;
        });
        EXPECT_THROW (analyserPassage (son, fe, "Guitare", 60.0f, 0.0f, options), CalculInterrompu) << fils;
        // Joined before arret is reused and before leveur goes out of scope, as destroying a
        // joinable std::thread terminates the program.
        leveur.join();
    }
}

// ---------------------------------------------------------------------------------------------
// Failures of the parallel evaluator: the analysis fails, the host goes on

namespace
{
// A type of its own, so that catching it proves the injected failure itself came back and not some
// other exception.
struct PanneInjectee : std::runtime_error
{
    PanneInjectee() : std::runtime_error ("panne injectee") {}
};

/** A short resonant passage and what the evaluator needs of it. */
struct Banc
{
    Banc()
    {
        // The constructor body runs after the member initialisers below, so passage, trames and
        // analyseur already exist when the reference spectrum is made and passed on to the
        // evaluator.
        avant = *Evaluateur::passe (passage, fe, Consignes{}, 1, trames, analyseur);
        evaluateur = std::make_unique<Evaluateur> (passage, fe, 1, trames, avant, analyseur, Consignes{}, 40, 70,
                                                   std::vector<Pic> { { 1300.0, 8.0 } }, std::vector<double> {});
    }

    juce::AudioBuffer<float> passage = essai::signalResonant (fe, 0.5, { 1300.0 });
    // Both frames fit in the 24000 samples of the half second: the second one ends at 8192 + 4096
    // = 12288.
    std::vector<int> trames { 0, 8192 };
    Analyseur analyseur { fe };
    SpectreCumule avant;
    // Declared last, so destroyed first, while the passage, frames and spectrum it was built from
    // still exist.
    std::unique_ptr<Evaluateur> evaluateur;
};
} // namespace

TEST (EvaluateurParallele, UnFilQuiNeDemarrePasFaitEchouerLeCalculSansArreterLHote)
{
    // Each thread fails to start in turn, five cases in all. With rate = 0 none is running yet;
    // with a later one, the threads already started have to be ended before the exception leaves
    // the constructor.
    for (const int fils : { 2, 3 })
        for (int rate = 0; rate < fils; ++rate)
        {
            SCOPED_TRACE (testing::Message() << rate << " sur " << fils);
            Banc banc;
            EvaluateurParallele::Pannes pannes;
            // Throws the error that std::thread reports when the system cannot create another
            // thread.
            pannes.demarrage = [rate] (int i) {
                if (i == rate)
                    throw std::system_error (std::make_error_code (std::errc::resource_unavailable_try_again));
            };
            EXPECT_THROW (EvaluateurParallele (*banc.evaluateur, banc.analyseur, fe, fils, nullptr, pannes),
                          std::system_error);
        }
}

TEST (EvaluateurParallele, UnRenduQuiEchoueNEchoueQueSiLaRechercheLeDemande)
{
    Banc banc;
    const double demande = 0.2, devine = 0.8;
    // The hook receives a pair of settings, not the position that was asked for, so the guess is
    // converted first to be recognised.
    const auto paireDevinee = banc.evaluateur->paire (devine);
    // Computed directly on a separate bench, without threads or hooks, as the reference for the
    // exact comparison below.
    const auto attendue = Banc().evaluateur->evaluer (demande);

    EvaluateurParallele::Pannes pannes;
    pannes.rendu = [paireDevinee] (const PaireReglage& r) {
        if (r == paireDevinee)
            throw PanneInjectee();
    };
    EvaluateurParallele evaluations (*banc.evaluateur, banc.analyseur, fe, 2, nullptr, pannes);

    // The guess is rendered ahead, or not yet: either way only asking for it fails.
    const auto evaluation = evaluations.evaluer (demande, { devine });
    EXPECT_EQ (evaluation.reduction, attendue.reduction);
    EXPECT_EQ (evaluation.pireCreux, attendue.pireCreux);
    // The stored or fresh failure comes out only when the guessed setting itself is requested. It
    // belongs to that setting alone, so a later request for another one must still succeed.
    EXPECT_THROW (evaluations.evaluer (devine), PanneInjectee);
    // The others still answer.
    EXPECT_NO_THROW (evaluations.evaluer (0.5));
}

TEST (EvaluateurParallele, UnOuvrierQuiNeSInstallePasFaitEchouerLeCalcul)
{
    Banc banc;
    EvaluateurParallele::Pannes pannes;
    // Atomic because the workers may install at the same time. The post-increment lets exactly one
    // of them see 0 and fail.
    std::atomic<int> installations { 0 };
    pannes.installation = [&installations] {
        if (installations++ == 0)
            throw std::bad_alloc();
    };
    // Construction itself must succeed: unlike a thread that does not start, a failed installation
    // is reported by the first evaluer, even though the other worker may be ready.
    EvaluateurParallele evaluations (*banc.evaluateur, banc.analyseur, fe, 2, nullptr, pannes);
    EXPECT_THROW (evaluations.evaluer (0.3), std::bad_alloc);
}

// ---------------------------------------------------------------------------------------------
// Zone and candidates

TEST (Zone, ArrondiLisible)
{
    // The pairs fit steps of 5 below 100, 10 up to 1000, 100 up to 10000 and 500 above, with
    // halves rounded up: 1050 / 100 = 10.5 becomes 11, so 1100, and 10250 / 500 = 20.5 becomes 21,
    // so 10500.
    const std::pair<double, double> cas[] = {
        { 97.4, 95.0 }, { 97.5, 100.0 }, { 99.0, 100.0 }, { 104.0, 100.0 }, { 995.0, 1000.0 },
        { 1049.0, 1000.0 }, { 1050.0, 1100.0 }, { 9949.0, 9900.0 }, { 10240.0, 10000.0 },
        { 10250.0, 10500.0 }, { 19900.0, 20000.0 },
    };
    for (const auto& [x, attendu] : cas)
        EXPECT_EQ (arrondiLisible (x), attendu) << x;
}

TEST (Zone, BornesDesCategories)
{
    // Relies on Indeterminee being the last category and on the values running from 0 without
    // gaps; a category added after it would not be visited.
    for (int c = 0; c <= (int) Categorie::Indeterminee; ++c)
    {
        const auto b = bornesCategorie ((Categorie) c);
        // The search may raise Résonances by 10 at most and never beyond 60: a base of 25 gives
        // 35, a base of 55 gives 60.
        EXPECT_EQ (b.resonancesMax, std::min (b.resonancesBase + 10, 60)) << c;
    }
    EXPECT_EQ (bornesCategorie (Categorie::VoixLead).resonancesMax, 60);
    EXPECT_EQ (bornesCategorie (Categorie::Sub808).resonancesBase, 25);
    EXPECT_EQ (bornesCategorie (Categorie::CharleyPercus).basMinimum, 2000.0);
}

TEST (Zone, SuitLEnergieEtLaCategorie)
{
    // A flat band from 300 Hz to 6 kHz, nothing elsewhere.
    const double largeur = fe / 8192.0;
    // 4097 bins are those of an 8192-point spectrum, each about 5.86 Hz wide. The band fills bins
    // 52 to 1024, and bin 1024 is exactly 6000 Hz.
    std::vector<double> puissances (4097, 0.0);
    for (size_t k = 0; k < puissances.size(); ++k)
        if (k * largeur >= 300.0 && k * largeur <= 6000.0)
            puissances[k] = 1.0;
    const SpectreCumule spectre (puissances.data(), (int) puissances.size(), largeur);

    const auto instrument = choisirZone (spectre, fe, Categorie::InstrumentSolo);
    EXPECT_GE (instrument.bas, 250.0);
    EXPECT_LE (instrument.bas, 300.0);
    EXPECT_EQ (instrument.haut, 8000.0);   // the band ends below the instruments' lowest top
    EXPECT_EQ (choisirZone (spectre, fe, Categorie::VoixLead).haut, 10000.0);

    const auto charley = choisirZone (spectre, fe, Categorie::CharleyPercus);
    // The energy starts at 300 Hz, but the category's minimum wins.
    EXPECT_EQ (charley.bas, 2000.0);
    EXPECT_EQ (charley.haut, 8000.0);

    // Energy up to the top: the last third-octave band under 20 kHz ends near 18.2 kHz.
    std::fill (puissances.begin(), puissances.end(), 1.0);
    // The same flat spectrum gives different tops: 18.2 kHz rounds to 18000 in steps of 500, while
    // choirs are held at 16000. The bottom stays at 150 although there is energy down to 0 Hz.
    const SpectreCumule plein (puissances.data(), (int) puissances.size(), largeur);
    EXPECT_EQ (choisirZone (plein, fe, Categorie::Indeterminee).haut, 18000.0);
    EXPECT_EQ (choisirZone (plein, fe, Categorie::Choeurs).haut, 16000.0);
    EXPECT_EQ (choisirZone (plein, fe, Categorie::Indeterminee).bas, 150.0);
}

TEST (Candidats, UnQuartDOctaveGardeLePlusFort)
{
    // A strong resonance at 2 kHz and a weaker one a quarter of an octave above.
    auto son = essai::signalResonant (fe, 4.0, { 2000.0 }, 2, 5.0);
    const auto plusFaible = essai::signalResonant (fe, 4.0, { 2400.0 }, 2, 2.5, 40.0, 99);
    for (int c = 0; c < 2; ++c)
        son.addFrom (c, 0, plusFaible, c, 0, son.getNumSamples());
    Analyseur analyseur (fe);
    const auto stats = mesurerPassage (son, fe, analyseur);
    const auto candidats = choisirCandidats (stats, { 150.0, 18000.0 }, fe, false);

    // Counts the candidates less than the given number of octaves from f, on either side.
    const auto pres = [&] (double f, double octave) {
        return std::count_if (candidats.begin(), candidats.end(),
                              [&] (const Candidat& c) { return std::abs (std::log2 (c.frequence / f)) < octave; });
    };
    // 2400 Hz is 0.263 octave above 2000. The first window spans about 1866 to 2144 Hz and the
    // second about 2089 to 2757 Hz, so a strong candidate found at 2000 Hz is not counted in the
    // second.
    EXPECT_EQ (pres (2000.0, 0.1), 1);
    EXPECT_EQ (pres (2400.0, 0.2), 0);
    for (size_t i = 1; i < candidats.size(); ++i)
        EXPECT_LE (candidats[i].saillie, candidats[i - 1].saillie);
}

TEST (Candidats, SixAuPlusEspacesDUnTiersDOctave)
{
    std::vector<double> frequences;
    // Far enough apart that no resonance lies in another's flanks.
    for (double f = 250.0; f < 10000.0; f *= std::exp2 (0.75))
        frequences.push_back (f);
    // The loop gives eight resonances, from 250 Hz to about 9514 Hz, more than the six allowed, so
    // the limit is really exercised.
    const auto son = essai::signalResonant (fe, 4.0, frequences, 1, 3.0);
    Analyseur analyseur (fe);
    const auto stats = mesurerPassage (son, fe, analyseur);
    const auto candidats = choisirCandidats (stats, { 150.0, 18000.0 }, fe, false);

    EXPECT_EQ (candidats.size(), 6u);
    for (size_t i = 0; i < candidats.size(); ++i)
    {
        // The limits are narrower than the zone passed in: 200 to 12000 Hz instead of 150 to
        // 18000.
        EXPECT_GE (candidats[i].saillie, 3.0);
        EXPECT_GE (candidats[i].frequence, 200.0);
        EXPECT_LE (candidats[i].frequence, 12000.0);
        // Comparing with earlier entries visits each pair once. A third of an octave is a
        // frequency ratio of about 1.26.
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE (std::abs (std::log2 (candidats[i].frequence / candidats[j].frequence)), 1.0 / 3.0);
    }
}

// ---------------------------------------------------------------------------------------------
// Summary

TEST (Resume, TexteDesFrequences)
{
    // One decimal from 1 to 10 kHz, dropped when it is zero (1960 gives 2), and none above. 3650
    // must give 3,7: the double nearest 3.65 lies just below it, so printing that with one decimal
    // would give 3,6, whereas rounding 3650 / 100 = 36.5 gives 37.
    const std::pair<double, const char*> cas[] = {
        { 150.0, "150 Hz" },   { 999.4, "999 Hz" },   { 2000.0, "2 kHz" },   { 1960.0, "2 kHz" },
        { 2540.0, "2,5 kHz" }, { 1040.0, "1 kHz" },   { 9960.0, "10 kHz" },  { 12000.0, "12 kHz" },
        { 12340.0, "12 kHz" }, { 3650.0, "3,7 kHz" },
    };
    for (const auto& [f, texte] : cas)
        EXPECT_EQ (texteFrequence (f), texte) << f;
}

TEST (Resume, LesTroisIssues)
{
    const Candidat a { 210.0, 9.0, 0.0 }, b { 470.0, 6.0, 0.0 }, c { 2540.0, 5.0, 0.0 };
    struct Cas { Categorie categorie; PaireReglage reglage; Zone zone; Issue issue; const char* attendu; };
    // The first row has three candidates but names only two. A reduction of 0.29 dB counts as
    // nothing standing out, even with a candidate present. With no candidate left, the second
    // number of Issue decides: 2 says that what stands out does not move, 0 that nothing does.
    // Profondeur is written only when it differs from 100.
    const Cas cas[] = {
        { Categorie::Basse, { 35, 100 }, { 150.0, 8000.0 }, { { a, b, c }, 0, 1.84 },
          "Instrument (basse) : Résonances 35 %, zone 150 Hz – 8 kHz → ~1,8 dB retirés sur ce qui ressort (210 Hz, 470 Hz)" },
        { Categorie::Effets, { 35, 70 }, { 200.0, 12000.0 }, { { c }, 1, 2.96 },
          "Instrument (effets) : Résonances 35 %, Profondeur 70 %, zone 200 Hz – 12 kHz → ~3,0 dB retirés sur ce qui ressort (2,5 kHz)" },
        { Categorie::VoixLead, { 60, 85 }, { 140.0, 10000.0 }, { {}, 2, 0.0 },
          "Voix : Résonances 60 %, Profondeur 85 %, zone 140 Hz – 10 kHz → ce qui ressort ne bouge pas avec la correction (des notes ?) : réglage de base" },
        { Categorie::Choeurs, { 55, 100 }, { 150.0, 10000.0 }, { { a }, 0, 0.29 },
          "Voix (chœurs) : Résonances 55 %, zone 150 Hz – 10 kHz → rien ne ressort nettement : réglage de base" },
        { Categorie::Indeterminee, { 45, 150 }, { 150.0, 20000.0 }, { {}, 0, 0.0 },
          "Instrument : Résonances 45 %, Profondeur 150 %, zone 150 Hz – 20 kHz → rien ne ressort nettement : réglage de base" },
    };
    // The whole text is compared, so spacing, decimal commas and dashes are part of what is
    // checked.
    for (const auto& c : cas)
        EXPECT_EQ (ecrireResume (c.categorie, c.reglage, c.zone, c.issue), fr (c.attendu));
}

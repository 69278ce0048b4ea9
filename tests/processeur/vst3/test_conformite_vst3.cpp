// The built bundle held to what hosts demand of it, through JUCE's VST3 hosting as a host loads
// it, table-driven over the sample rates and block sizes hosts use: at each, the reported latency
// is where a click comes out; under random automation every output sample is a normal number or
// zero; and the plug-in's processBlock neither allocates nor waits on a lock of the operating
// system (surveillance.c). Around the table: rate and layout switches on a live instance, several
// instances at once on their own audio threads, the parameters' texts read back, and the window
// opened and closed while audio runs (under Xvfb, with the other screen case).

#include "Hote.h"
#include "surveillance.h"
#include "../../TextesDebordants.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace essai;

struct Frequence
{
    double hz;
    int latence; // the frame N: 2048 up to 56 kHz, 4096 up to 112 kHz, 8192 above
    const char* nom;
};

const Frequence frequences[] = {
    { 44100.0, 2048, "F44100" }, { 48000.0, 2048, "F48000" }, { 88200.0, 4096, "F88200" },
    { 96000.0, 4096, "F96000" }, { 192000.0, 8192, "F192000" },
};

void PrintTo (const Frequence& f, std::ostream* os) { *os << f.nom; }

// Block sizes; 0 draws a new length for every block, up to the longest.
constexpr int blocAleatoire = 0;
constexpr int blocLePlusLong = 4096;
const int blocs[] = { 1, 32, 64, 441, 512, 1024, 4096, blocAleatoire };

// The plug-in's eight parameters come first in the host's list (the bypass JUCE adds is last).
constexpr int nombreParametres = 8;
constexpr int iResonances = 0, iEquilibre = 1, iBrillance = 2;

constexpr float tolerance = 1.0e-4f;

//==============================================================================
#if SONADRIN_SURVEILLANCE
constexpr bool surveillanceActive = true;
void commencer() { sonadrin_surveillance_commencer(); }
SonadrinBilan arreter() { return sonadrin_surveillance_arreter(); }
void commencerTout() { sonadrin_surveillance_commencer_tout(); }
SonadrinBilan arreterTout() { return sonadrin_surveillance_arreter_tout(); }
bool fenetreFermee() { return sonadrin_surveillance_fenetre_fermee() != 0; }
#else
// Sanitizer trees: their runtime already replaces malloc and the pthread locks (CMakeLists.txt).
constexpr bool surveillanceActive = false;
void commencer() {}
SonadrinBilan arreter() { return {}; }
void commencerTout() {}
SonadrinBilan arreterTout() { return {}; }
bool fenetreFermee() { return true; }
#endif

/** What the plug-in's processBlock did over a stretch of blocks. */
struct Surveille
{
    int allocations = 0, liberations = 0, verrous = 0;
    std::vector<std::pair<char, void*>> appels; // the first few, to say where they came from

    void ajouter (const SonadrinBilan& b)
    {
        allocations += b.allocations;
        liberations += b.liberations;
        verrous += b.verrous;
        for (int i = 0; i < b.notes && appels.size() < 8; ++i)
            appels.emplace_back (b.genres[i], b.appelants[i]);
    }

    bool rien() const { return allocations == 0 && liberations == 0 && verrous == 0; }
};

std::string decrire (const Surveille& s)
{
    std::ostringstream o;
    o << s.allocations << " allocation(s), " << s.liberations << " libération(s), " << s.verrous
      << " verrou(s) bloquant(s) dans processBlock ; appelés depuis :";
    for (const auto& [genre, adresse] : s.appels)
    {
        o << "\n  " << genre << ' ';
        Dl_info info {};
        if (dladdr (adresse, &info) != 0 && info.dli_fname != nullptr)
        {
            o << juce::File (info.dli_fname).getFileName() << "+0x" << std::hex
              << (std::uintptr_t) ((const char*) adresse - (const char*) info.dli_fbase) << std::dec;
            if (info.dli_sname != nullptr)
                o << " (" << info.dli_sname << ")";
        }
        else
            o << adresse;
    }
    return o.str();
}

/** Output samples that are not a finite normal number or zero. */
struct Defauts
{
    int nonFinis = 0, sousNormaux = 0;
    std::string premier;

    void examiner (const juce::AudioBuffer<float>& b)
    {
        for (int c = 0; c < b.getNumChannels(); ++c)
            for (int t = 0; t < b.getNumSamples(); ++t)
            {
                const float x = b.getSample (c, t);
                const int classe = std::fpclassify (x);
                if (classe == FP_NORMAL || classe == FP_ZERO)
                    continue;
                (classe == FP_SUBNORMAL ? sousNormaux : nonFinis) += 1;
                if (premier.empty())
                    premier = "canal " + std::to_string (c) + ", échantillon " + std::to_string (t) + " : "
                              + std::to_string (x);
            }
    }

    bool rien() const { return nonFinis == 0 && sousNormaux == 0; }
};

std::ostream& operator<< (std::ostream& o, const Defauts& d)
{
    return o << d.nonFinis << " non fini(s), " << d.sousNormaux << " sous-normal(aux), premier " << d.premier;
}

//==============================================================================
/** Hands `signal` to the instance in place, in blocks of the lengths `longueur` draws, watching
    each processBlock; `entreBlocs`, if any, runs before each block, as a host's automation. */
void traiterEnBlocs (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& signal,
                     const std::function<int()>& longueur, const std::function<void()>& entreBlocs,
                     Surveille& vu)
{
    juce::MidiBuffer midi;
    for (int debut = 0; debut < signal.getNumSamples();)
    {
        const int n = std::min (longueur(), signal.getNumSamples() - debut);
        if (n <= 0)
            throw std::logic_error ("bloc vide");
        juce::AudioBuffer<float> bloc (signal.getArrayOfWritePointers(), signal.getNumChannels(), debut, n);
        if (entreBlocs)
            entreBlocs();
        commencer();
        instance.processBlock (bloc, midi);
        vu.ajouter (arreter());
        debut += n;
    }
}

/** Runs `travail` on a thread of its own, as a host's audio thread, while this one keeps the
    message loop going, as a host's message thread does, if `messages`.

    JUCE's host also hands each value it automated to the plug-in's edit controller, from its
    message loop, and the plug-in reports back what that set: an automated value may come back
    later. A measurement that needs settings to stay put runs without the message loop. */
void surUnFilAudio (const std::function<void()>& travail, bool messages = true)
{
    std::atomic<bool> fini { false };
    std::thread fil ([&] {
        travail();
        fini = true;
    });
    while (messages && ! fini)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    fil.join();
}

/** Every parameter at its default, then nothing to cut, so the plug-in hands back its input
    exactly one frame late. */
void remettreNeutre (juce::AudioPluginInstance& instance)
{
    const auto& parametres = instance.getParameters();
    for (int i = 0; i < nombreParametres; ++i)
        parametres[i]->setValueNotifyingHost (parametres[i]->getDefaultValue());
    parametres[iResonances]->setValueNotifyingHost (0.0f);
    parametres[iEquilibre]->setValueNotifyingHost (0.0f);
    parametres[iBrillance]->setValueNotifyingHost (0.5f); // 0 on its −100 … 100 scale
}

/** A host's automation between two blocks: a few of the eight parameters moved to random
    values, each inside its own gesture. */
void automatiser (juce::AudioPluginInstance& instance, std::mt19937& alea)
{
    const auto& parametres = instance.getParameters();
    std::uniform_real_distribution<float> valeur (0.0f, 1.0f);
    for (int i = 0; i < nombreParametres; ++i)
        if (alea() % 3 == 0)
        {
            auto* p = parametres[i];
            p->beginChangeGesture();
            p->setValueNotifyingHost (valeur (alea));
            p->endChangeGesture();
        }
}

/** A click on the first channel and a smaller one, later, on the second; then silence enough
    for both to come out. */
juce::AudioBuffer<float> clics (int canaux, int latence)
{
    const int saut = latence / 4;
    juce::AudioBuffer<float> b (canaux, latence + 2 * saut);
    b.clear();
    b.setSample (0, 3, 1.0f);
    if (canaux > 1)
        b.setSample (1, saut + 7, -0.5f);
    return b;
}

/** Material that gives the detection work: noise and ringing partials, different on each
    channel, with a loud stretch, a silence and a stretch of subnormal input. */
juce::AudioBuffer<float> matiere (int canaux, int longueur, double frequence, std::mt19937& alea)
{
    juce::AudioBuffer<float> b (canaux, longueur);
    std::uniform_real_distribution<float> bruit (-1.0f, 1.0f);
    for (int c = 0; c < canaux; ++c)
        for (int t = 0; t < longueur; ++t)
        {
            const double s = t / frequence;
            const double partiels = 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * (220.0 + 110.0 * c) * s)
                                    + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 2750.0 * s);
            float x = (float) partiels + 0.1f * bruit (alea);
            const int quart = t * 8 / longueur;
            if (quart == 3)
                x = x > 0.0f ? 1.0f : -1.0f;             // full scale
            else if (quart == 5)
                x = 0.0f;                               // silence
            else if (quart == 6)
                x = 1.0e-40f * bruit (alea);            // subnormal
            b.setSample (c, t, x);
        }
    return b;
}

/** The first sample where a channel is not its input delayed by `retard`. */
void verifierRetard (const juce::AudioBuffer<float>& entree, const juce::AudioBuffer<float>& sortie, int retard)
{
    for (int c = 0; c < entree.getNumChannels(); ++c)
        for (int t = 0; t < sortie.getNumSamples(); ++t)
        {
            const float attendu = t < retard ? 0.0f : entree.getSample (c, t - retard);
            const float lu = sortie.getSample (c, t);
            if (std::abs (lu - attendu) > tolerance)
            {
                ADD_FAILURE() << "canal " << c << ", échantillon " << t << " : " << lu << " au lieu de " << attendu;
                break;
            }
        }
}

int positionDuPic (const juce::AudioBuffer<float>& b, int canal)
{
    const float* x = b.getReadPointer (canal);
    return (int) (std::max_element (x, x + b.getNumSamples(), [] (float a, float c) { return std::abs (a) < std::abs (c); }) - x);
}

juce::AudioChannelSet ensemble (int canaux) { return juce::AudioChannelSet::canonicalChannelSet (canaux); }

//==============================================================================
class HoteConforme : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { description = decrireLePaquet(); }
    static void TearDownTestSuite() { description.reset(); }

    void SetUp() override
    {
        ASSERT_NE (description, nullptr) << "aucun greffon trouvé dans " << SONADRIN_PAQUET_VST3;
        instance = nouvelle();
        ASSERT_NE (instance, nullptr);
    }

    static std::unique_ptr<juce::AudioPluginInstance> nouvelle()
    {
        juce::String erreur;
        auto i = ouvrir (*description, erreur);
        EXPECT_NE (i, nullptr) << erreur;
        return i;
    }

    static inline std::unique_ptr<juce::PluginDescription> description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

//==============================================================================
// One case per rate, one instance through every block size in turn, as a host that changes its
// buffer size between two plays.
class ConformiteVst3 : public HoteConforme, public ::testing::WithParamInterface<Frequence>
{
};

TEST_P (ConformiteVst3, ChaqueTailleDeBloc)
{
    const auto& f = GetParam();
    ASSERT_TRUE (instance->setBusesLayout ({ { ensemble (2) }, { ensemble (2) } }));

    for (const int bloc : blocs)
    {
        SCOPED_TRACE (bloc == blocAleatoire ? std::string ("blocs de longueur aléatoire")
                                            : "blocs de " + std::to_string (bloc));
        remettreNeutre (*instance);
        preparer (*instance, f.hz, f.latence, bloc == blocAleatoire ? blocLePlusLong : bloc);
        ASSERT_EQ (instance->getLatencySamples(), f.latence);
        // Again after the message loop ran: the last values the host hands over are these.
        remettreNeutre (*instance);

        std::mt19937 alea ((unsigned) f.hz + (unsigned) bloc);
        std::uniform_int_distribution<int> longueurAleatoire (1, blocLePlusLong);
        const auto longueur = [&] { return bloc == blocAleatoire ? longueurAleatoire (alea) : bloc; };

        const auto entree = clics (2, f.latence);
        auto sortie = entree;
        // One sample at a time only as long as it shows something.
        auto automatise = matiere (2, bloc == 1 ? f.latence / 2 : 2 * f.latence, f.hz, alea);
        Surveille premiereTrame, ensuite;
        bool ouverte = false;
        surUnFilAudio ([&] {
            ouverte = ! fenetreFermee();
            traiterEnBlocs (*instance, sortie, longueur, {}, premiereTrame);
        }, false);
        surUnFilAudio ([&] {
            traiterEnBlocs (*instance, automatise, longueur, [&] { automatiser (*instance, alea); }, ensuite);
        });
        ASSERT_FALSE (ouverte) << "le fil audio du test tourne déjà sans sous-normaux";

        verifierRetard (entree, sortie, f.latence);
        EXPECT_EQ (positionDuPic (sortie, 0), 3 + f.latence);
        EXPECT_EQ (positionDuPic (sortie, 1), f.latence / 4 + 7 + f.latence);

        Defauts defauts;
        defauts.examiner (sortie);
        defauts.examiner (automatise);
        EXPECT_TRUE (defauts.rien()) << defauts;

        if (surveillanceActive)
        {
            // The one allowance: the display snapshot's two arrays, sized on the first frame
            // after the frame size changed.
            EXPECT_LE (premiereTrame.allocations, 2) << decrire (premiereTrame);
            EXPECT_LE (premiereTrame.liberations, 2) << decrire (premiereTrame);
            EXPECT_EQ (premiereTrame.verrous, 0) << decrire (premiereTrame);
            EXPECT_TRUE (ensuite.rien()) << decrire (ensuite);
        }

        instance->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (Sonadrin, ConformiteVst3, ::testing::ValuesIn (frequences),
                          [] (const auto& i) { return std::string (i.param.nom); });

//==============================================================================
// A session's life on one instance: rates and layouts switched one after the other, each after
// a stretch of automated audio has filled the engine; nothing of the one before may come out.
TEST_F (HoteConforme, FrequencesEtDispositionsEnchainees)
{
    const struct
    {
        int frequence; // index in `frequences`
        int canaux;
    } etapes[] = { { 0, 2 }, { 4, 2 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 0, 1 }, { 4, 1 }, { 1, 2 } };

    std::mt19937 alea (2024);
    int canauxPrepares = 0;
    for (const auto& etape : etapes)
    {
        const auto& f = frequences[etape.frequence];
        SCOPED_TRACE (std::string (f.nom) + (etape.canaux == 1 ? " mono" : " stéréo"));

        // A host changes the layout of a stopped plug-in only; the rate, on a running one too.
        if (etape.canaux != canauxPrepares)
        {
            instance->releaseResources();
            ASSERT_TRUE (instance->setBusesLayout ({ { ensemble (etape.canaux) }, { ensemble (etape.canaux) } }));
            canauxPrepares = etape.canaux;
        }
        remettreNeutre (*instance);
        preparer (*instance, f.hz, f.latence, blocLePlusLong);
        ASSERT_EQ (instance->getLatencySamples(), f.latence);
        remettreNeutre (*instance);

        const auto entree = clics (etape.canaux, f.latence);
        auto sortie = entree;
        auto automatise = matiere (etape.canaux, 2 * f.latence, f.hz, alea);
        std::uniform_int_distribution<int> longueurAleatoire (1, blocLePlusLong);
        const auto longueur = [&] { return longueurAleatoire (alea); };
        Surveille vu;
        surUnFilAudio ([&] { traiterEnBlocs (*instance, sortie, longueur, {}, vu); }, false);
        surUnFilAudio ([&] {
            traiterEnBlocs (*instance, automatise, longueur, [&] { automatiser (*instance, alea); }, vu);
        });

        verifierRetard (entree, sortie, f.latence);
        Defauts defauts;
        defauts.examiner (automatise);
        EXPECT_TRUE (defauts.rien()) << defauts;
    }
    instance->releaseResources();
}

//==============================================================================
// Some hosts deactivate and reactivate the plug-in on their audio thread with nothing changed
// (Ardour after an export, others on a change of transport): the plug-in's preparation then only
// starts over, with no FFT planning and no lock, and leaves it as a fresh instance, bit for bit.
TEST_F (HoteConforme, UneReactivationSansChangementResteTempsReel)
{
    std::mt19937 alea (31);
    auto oublie = matiere (2, 3 * latenceA48k, frequenceTest, alea);
    const auto suite = matiere (2, 3 * latenceA48k, frequenceTest, alea);

    preparer (*instance, frequenceTest, latenceA48k);
    traiterParBlocs (*instance, oublie);

    auto* composant = composantVst3 (*instance);
    ASSERT_NE (composant, nullptr);
    Surveille vu;
    surUnFilAudio ([&] {
        composant->setActive (false);
        commencerTout();
        composant->setActive (true);
        vu.ajouter (arreterTout());
    }, false);

    auto sortie = suite;
    traiterParBlocs (*instance, sortie);

    auto neuve = nouvelle();
    ASSERT_NE (neuve, nullptr);
    preparer (*neuve, frequenceTest, latenceA48k);
    auto attendue = suite;
    traiterParBlocs (*neuve, attendue);

    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (std::memcmp (sortie.getReadPointer (c), attendue.getReadPointer (c),
                                sizeof (float) * (size_t) suite.getNumSamples()), 0) << "canal " << c;

    // JUCE 7.0.5's VST3 wrapper maps the two buses anew on every activation and allocates ten
    // times doing it (getVst3SpeakerArrangement, getSpeakerOrder). A full preparation of the
    // engine would add dozens and lock the FFT planner.
    constexpr int allocationsDuCadre = 10;
    EXPECT_EQ (vu.verrous, 0) << decrire (vu);
    EXPECT_LE (vu.allocations, allocationsDuCadre) << decrire (vu);
}

//==============================================================================
// Instances made, run at once each on an audio thread of its own as a multi-threaded host runs
// its tracks, and destroyed in another order, a few times over; each must work on its own.
TEST_F (HoteConforme, PlusieursInstancesEnMemeTemps)
{
    instance.reset();
    constexpr int nombre = 4;
    std::mt19937 alea (77);

    for (int tour = 0; tour < 3; ++tour)
    {
        SCOPED_TRACE ("tour " + std::to_string (tour));
        struct Piste
        {
            std::unique_ptr<juce::AudioPluginInstance> instance;
            Frequence f;
            int canaux, bloc;
            juce::AudioBuffer<float> entree, sortie, automatise;
            Defauts defauts;
            std::mt19937 alea;
        };
        std::vector<Piste> pistes (nombre);

        for (int i = 0; i < nombre; ++i)
        {
            auto& p = pistes[(size_t) i];
            p.instance = nouvelle();
            ASSERT_NE (p.instance, nullptr);
            p.f = frequences[(size_t) (tour + i) % std::size (frequences)];
            p.canaux = 1 + (tour + i) % 2;
            p.bloc = blocs[(size_t) (tour * nombre + i) % (std::size (blocs) - 2) + 1]; // neither 1 nor random
            ASSERT_TRUE (p.instance->setBusesLayout ({ { ensemble (p.canaux) }, { ensemble (p.canaux) } }));
            remettreNeutre (*p.instance);
            preparer (*p.instance, p.f.hz, p.f.latence, p.bloc);
            ASSERT_EQ (p.instance->getLatencySamples(), p.f.latence) << p.f.nom;
            p.alea.seed (alea());
            p.entree = clics (p.canaux, p.f.latence);
            p.sortie = p.entree;
            p.automatise = matiere (p.canaux, 2 * p.f.latence, p.f.hz, p.alea);
        }

        std::atomic<int> finies { 0 };
        std::vector<std::thread> fils;
        for (auto& p : pistes)
            fils.emplace_back ([&p, &finies] {
                Surveille vu;
                const auto longueur = [&p] { return p.bloc; };
                traiterEnBlocs (*p.instance, p.sortie, longueur, {}, vu);
                traiterEnBlocs (*p.instance, p.automatise, longueur, [&p] { automatiser (*p.instance, p.alea); }, vu);
                ++finies;
            });
        while (finies < nombre)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        for (auto& fil : fils)
            fil.join();

        for (auto& p : pistes)
        {
            SCOPED_TRACE (std::string (p.f.nom) + ", " + std::to_string (p.canaux) + " canal(aux), blocs de "
                          + std::to_string (p.bloc));
            verifierRetard (p.entree, p.sortie, p.f.latence);
            p.defauts.examiner (p.automatise);
            EXPECT_TRUE (p.defauts.rien()) << p.defauts;
            p.instance->releaseResources();
        }

        std::shuffle (pistes.begin(), pistes.end(), alea);
        for (auto& p : pistes)
            p.instance.reset();
    }
}

//==============================================================================
// What a host shows of a value reads back as that value: the text of the value a text gives is
// that text, and that value is the one shown, within the text's precision.
TEST_F (HoteConforme, TextesEtValeursSAccordent)
{
    std::mt19937 alea (5);
    std::uniform_real_distribution<float> hasard (0.0f, 1.0f);
    std::vector<float> valeurs;
    for (int k = 0; k <= 64; ++k)
        valeurs.push_back ((float) k / 64.0f);
    for (int k = 0; k < 64; ++k)
        valeurs.push_back (hasard (alea));

    const auto& parametres = instance->getParameters();
    ASSERT_GT (parametres.size(), nombreParametres);
    for (int i = 0; i < nombreParametres; ++i)
    {
        auto& p = *parametres[i];
        SCOPED_TRACE (p.getName (100).toStdString());
        const bool discret = p.getNumSteps() == 2; // "retrait" and "mode"

        for (const float v : valeurs)
        {
            const auto texte = p.getText (v, 100);
            const float relue = p.getValueForText (texte);
            EXPECT_EQ (p.getText (relue, 100), texte) << "valeur " << v;
            if (discret)
                EXPECT_TRUE (relue == 0.0f || relue == 1.0f) << texte << " : " << relue;
            else
                // Half a step of 1 on ranges of 100 and more is at most 0.005; the zone's kHz
                // texts keep one decimal, 50 Hz either way, at most 0.017 at 1 kHz for "haut".
                EXPECT_NEAR (relue, v, 0.02f) << texte;

            // And as the host shows the current value, once set.
            p.setValueNotifyingHost (relue);
            EXPECT_EQ (p.getCurrentValueAsText(), texte) << "valeur " << v;
        }
    }
}

// A number JUCE's reader would overflow on, typed into a host's field, leaves the parameter where
// it is; the choice reads no number and goes to its first entry, as JUCE's own does.
TEST_F (HoteConforme, UnNombreDebordantLaisseLeParametreOuIlEst)
{
    const auto& parametres = instance->getParameters();
    ASSERT_GT (parametres.size(), nombreParametres);
    for (int i = 0; i < nombreParametres; ++i)
    {
        auto& p = *parametres[i];
        SCOPED_TRACE (p.getName (100).toStdString());
        const bool choix = p.getName (100) == "Onglet";
        for (const float avant : { 0.0f, 0.37f, 1.0f })
        {
            // A value the parameter holds exactly, so that host and plug-in agree on it.
            const float valeur = p.getValueForText (p.getText (avant, 100));
            p.setValueNotifyingHost (valeur);
            for (const char* texte : essai::textesDebordants)
            {
                const float lue = p.getValueForText (texte);
                ASSERT_TRUE (std::isfinite (lue)) << texte;
                EXPECT_FLOAT_EQ (lue, choix ? 0.0f : valeur) << texte;
            }
        }
    }
}

//==============================================================================
/** Lets the message loop run for `ms` milliseconds. */
void pomper (double ms)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + ms;
    for (auto reste = ms; reste > 0.0; reste = fin - juce::Time::getMillisecondCounterHiRes())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::jmax (1, (int) reste));
}

/** A bare top-level window around the editor. */
struct Cadre : juce::Component
{
    explicit Cadre (juce::Component& editeur)
    {
        setOpaque (true);
        addAndMakeVisible (editeur);
        setSize (editeur.getWidth(), editeur.getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};
} // namespace

// A mix engineer opens and closes the window over and over while the track plays and its
// automation moves every parameter: the audio goes on unharmed and the plug-in's processBlock
// stays real-time while the editor reads its display. Needs a screen: run by ecran.sh, with the
// other window case.
TEST (EcranVst3, DISABLED_FenetreOuverteEtFermeePendantLAudio)
{
    const auto description = decrireLePaquet();
    ASSERT_NE (description, nullptr) << "aucun greffon trouvé dans " << SONADRIN_PAQUET_VST3;
    juce::String erreur;
    auto instance = ouvrir (*description, erreur);
    ASSERT_NE (instance, nullptr) << erreur;
    ASSERT_TRUE (instance->setBusesLayout ({ { ensemble (2) }, { ensemble (2) } }));
    preparer (*instance, frequenceTest, latenceA48k);
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "pas d'écran : lancer ce test par ecran.sh";

    std::atomic<bool> arret { false };
    Surveille vu;
    Defauts defauts;
    std::atomic<int> blocsJoues { 0 };
    std::thread audio ([&] {
        std::mt19937 alea (11);
        const auto source = matiere (2, 8 * latenceA48k, frequenceTest, alea);
        juce::AudioBuffer<float> bloc (2, tailleBloc);
        juce::MidiBuffer midi;
        // Twice as fast as it plays: the editor's timer sees the display move, the test stays short.
        const auto duree = 500.0 * tailleBloc / frequenceTest;
        const auto debut = juce::Time::getMillisecondCounterHiRes();
        // The first frame sizes the display snapshot, the one allowance: not watched.
        const int nonSurveilles = latenceA48k / tailleBloc;
        for (int b = 0; ! arret; ++b)
        {
            const int lecture = (b * tailleBloc) % source.getNumSamples();
            for (int c = 0; c < 2; ++c)
                bloc.copyFrom (c, 0, source, c, lecture, tailleBloc);
            automatiser (*instance, alea);
            if (b >= nonSurveilles)
                commencer();
            instance->processBlock (bloc, midi);
            if (b >= nonSurveilles)
                vu.ajouter (arreter());
            defauts.examiner (bloc);
            blocsJoues = b + 1;
            const auto attente = debut + (b + 1) * duree - juce::Time::getMillisecondCounterHiRes();
            if (attente > 0.0)
                std::this_thread::sleep_for (std::chrono::microseconds ((int) (attente * 1000.0)));
        }
    });

    for (int tour = 0; tour < 8; ++tour)
    {
        SCOPED_TRACE ("ouverture " + std::to_string (tour + 1));
        std::unique_ptr<juce::AudioProcessorEditor> editeur (instance->createEditorIfNeeded());
        if (editeur == nullptr)
        {
            ADD_FAILURE() << "pas d'éditeur";
            break;
        }
        EXPECT_EQ (instance->getActiveEditor(), editeur.get());
        {
            Cadre cadre (*editeur);
            cadre.setTopLeftPosition (60 + 20 * tour, 50);
            cadre.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            cadre.setVisible (true);
            EXPECT_TRUE (attendreQue ([&] { return cadre.isShowing(); }));
            // Open while the audio goes on: some blocks played, the editor's timer running.
            const int avant = blocsJoues;
            EXPECT_TRUE (attendreQue ([&] { return blocsJoues >= avant + 16; }));
        }
        editeur.reset();
        EXPECT_EQ (instance->getActiveEditor(), nullptr);
        pomper (30.0);
    }

    arret = true;
    audio.join();
    std::cout << blocsJoues << " blocs joués pendant les ouvertures" << std::endl;

    EXPECT_TRUE (defauts.rien()) << defauts;
    if (surveillanceActive)
    {
        EXPECT_TRUE (vu.rien()) << decrire (vu);
    }
    instance->releaseResources();
}

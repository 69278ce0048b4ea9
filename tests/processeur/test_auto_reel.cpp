// The Auto of a real processor, driven the way a host and a user drive it: the processor lives on
// the message thread, where its own timer ticks; the blocks come from the test's thread, standing
// for the audio thread; the analysis is the one the processor installs.
//
// On a processor constructed here, not through the built bundle: a host reaches a VST3 plug-in
// only through its parameters, its state and its editor's window, and none of them clicks the
// Auto (it is no parameter, and the editor that carries its button is still to come). The
// processor inside the bundle is built on the bundle's own copy of JUCE with its symbols hidden,
// so the hosting side cannot call into it either.

#include "tests/autoreglage/Essai.h"
#include "tests/processeur/Boucle.h"
#include "tests/Passages.h"

#include "autoreglage/recherche/AnalysePassage.h"
#include "processeur/parametres/Parametres.h"

#include <map>

using namespace quelmor::autoreglage;
using essai::fr;
using essai::Instance;
using essai::surFilDesMessages;
namespace parametres = quelmor::parametres;

namespace
{
constexpr double frequenceEch = 48000.0;
constexpr int tailleBloc = 512;

/** Plays the passage through the processor in host blocks while its Auto listens. */
void jouer (SonadrinProcessor& p, const juce::AudioBuffer<float>& passage)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> bloc (passage.getNumChannels(), tailleBloc);
    for (int debut = 0; debut + tailleBloc <= passage.getNumSamples() && p.autoreglage.captureEnCours(); debut += tailleBloc)
    {
        for (int c = 0; c < passage.getNumChannels(); ++c)
            bloc.copyFrom (c, 0, passage, c, debut, tailleBloc);
        p.processBlock (bloc, midi);
    }
}

std::map<juce::String, float> valeurs (const Instance& instance)
{
    std::map<juce::String, float> v;
    for (const auto* id : parametres::ordre)
        v[id] = instance->parametres.getRawParameterValue (id)->load();
    return v;
}

/** The processor prepared at 48 kHz stereo, its Auto clicked and the passage played to it. */
void ecouterLePassage (Instance& instance)
{
    surFilDesMessages ([&] { instance->prepareToPlay (frequenceEch, tailleBloc); });
    surFilDesMessages ([&] { instance->autoreglage.clic (instance->parametres); });
    ASSERT_EQ (instance->autoreglage.lireEtat(), EtatAuto::Ecoute);
    jouer (*instance, essai::signalResonant (frequenceEch, 6.5, { 2500.0 }));
    EXPECT_FALSE (instance->autoreglage.captureEnCours());
}

struct CasPiste
{
    const char* piste;
    const char* debut; // of the summary
    float mode;        // 0 Voix, 1 Instrument
};

void PrintTo (const CasPiste& c, std::ostream* flux) { *flux << (*c.piste != 0 ? c.piste : "(sans nom)"); }

/** How the analysis of the processor ended. */
enum class Fin { Aucune, Complete, Interrompue };
void PrintTo (Fin f, std::ostream* flux) { *flux << (f == Fin::Aucune ? "Aucune" : f == Fin::Complete ? "Complete" : "Interrompue"); }

struct AutoReel : ::testing::TestWithParam<CasPiste>
{
    // Members that find no leader: the test's own ports, chosen before any member exists.
    static void SetUpTestSuite() { essai::portsDuProcessus(); }
};
} // namespace

// The track name reaches the analysis through the network member, as the host gave it.
TEST_P (AutoReel, ReglePuisRemetLesReglagesDAvant)
{
    const auto cas = GetParam();
    Instance instance;
    if (*cas.piste != 0)
        instance.changerPiste (cas.piste);
    const auto avant = valeurs (instance);

    ASSERT_NO_FATAL_FAILURE (ecouterLePassage (instance));
    auto& a = instance->autoreglage;
    ASSERT_TRUE (essai::attendre ([&] { return a.lireEtat() != EtatAuto::Ecoute && a.lireEtat() != EtatAuto::Calcul; }));
    ASSERT_EQ (a.lireEtat(), EtatAuto::Applique) << a.lireMessage();

    const auto resume = a.lireMessage();
    EXPECT_TRUE (resume.startsWith (fr (cas.debut))) << resume;
    EXPECT_TRUE (resume.contains (fr (" : Résonances "))) << resume;

    // The zone now starts where the passage's energy does, not at the lowest frequency; the
    // Auto never touches "equilibre" nor "brillance".
    const auto apres = valeurs (instance);
    EXPECT_FLOAT_EQ (apres.at (parametres::mode), cas.mode);
    EXPECT_GT (apres.at (parametres::bas), avant.at (parametres::bas));
    EXPECT_FLOAT_EQ (apres.at (parametres::retrait), 0.0f);
    for (const auto* id : { parametres::equilibre, parametres::brillance })
        EXPECT_FLOAT_EQ (apres.at (id), avant.at (id)) << id;

    surFilDesMessages ([&] { a.clic (instance->parametres); });
    EXPECT_EQ (a.lireEtat(), EtatAuto::Repos);
    EXPECT_EQ (a.lireMessage(), fr ("Réglages d'avant l'Auto remis."));
    for (const auto& [id, valeur] : valeurs (instance))
        EXPECT_FLOAT_EQ (valeur, avant.at (id)) << id;
}

INSTANTIATE_TEST_SUITE_P (Pistes, AutoReel,
                          ::testing::Values (CasPiste { "", "Instrument", 1.0f },
                                             CasPiste { "Choeurs", "Voix (chœurs) : ", 0.0f }),
                          [] (const auto& info) { return *info.param.piste != 0 ? std::string (info.param.piste) : "SansNom"; });

// A host removing the plug-in during the computation: the processor's analysis gives up at once
// instead of running to its end, and the destruction, which waits for it, returns.
TEST_F (AutoReel, RetireePendantLeCalcul)
{
    Instance instance;

    // The processor's own analysis, started only once the processor is going, so that it runs
    // exactly while its members are being destroyed.
    std::atomic<Fin> fin { Fin::Aucune };
    std::atomic<bool> commence { false };
    SonadrinProcessor* p = &*instance;
    surFilDesMessages ([&] {
        p->autoreglage.installerAnalyse ([p, &fin, &commence] (const juce::AudioBuffer<float>& passage, double f,
                                                                const std::atomic<bool>& arret)
        {
            commence = true;
            // The guard only ends the wait of a processor that never raises the flag.
            const auto garde = std::chrono::steady_clock::now() + std::chrono::seconds (10);
            while (! arret.load() && std::chrono::steady_clock::now() < garde)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            try
            {
                auto r = p->analyserCapture (passage, f, arret);
                fin = Fin::Complete;
                return r;
            }
            catch (const CalculInterrompu&)
            {
                fin = Fin::Interrompue;
                throw;
            }
        });
    });

    ASSERT_NO_FATAL_FAILURE (ecouterLePassage (instance));
    ASSERT_TRUE (essai::attendre ([&] { return commence.load(); }));
    EXPECT_EQ (instance->autoreglage.lireEtat(), EtatAuto::Calcul);

    instance.detruire();
    EXPECT_EQ (fin.load(), Fin::Interrompue);
}

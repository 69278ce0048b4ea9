// The built bundle hosted the way a host does it, through JUCE's VST3 hosting code: what the
// host shows of it, its latency, the layouts it takes, and the audio it hands back.

#include "Hote.h"
#include "../../PortsLibres.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

namespace
{
using namespace essai;

constexpr float tolerance = 1.0e-4f;

/** Checks that every channel comes out as it went in, delayed by `retard` samples. */
void verifierRetard (const juce::AudioBuffer<float>& entree, const juce::AudioBuffer<float>& sortie, int retard)
{
    for (int c = 0; c < entree.getNumChannels(); ++c)
    {
        int ecarts = 0;
        for (int t = 0; t < sortie.getNumSamples(); ++t)
        {
            const float attendu = t < retard ? 0.0f : entree.getSample (c, t - retard);
            const float lu = sortie.getSample (c, t);
            if (std::abs (lu - attendu) > tolerance && ecarts++ < 5)
                ADD_FAILURE() << "canal " << c << ", échantillon " << t << " : " << lu << " au lieu de " << attendu;
        }
        EXPECT_EQ (ecarts, 0) << "canal " << c;
    }
}

//==============================================================================
class HoteVst3 : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { description = decrireLePaquet(); }
    static void TearDownTestSuite() { description.reset(); }

    void SetUp() override
    {
        ASSERT_NE (description, nullptr) << "aucun greffon trouvé dans " << cheminDuPaquet();
        juce::String erreur;
        instance = ouvrir (*description, erreur);
        ASSERT_NE (instance, nullptr) << erreur;
    }

    juce::AudioProcessorParameter& parametre (int indice) { return *instance->getParameters()[indice]; }

    /** The parameter with this string ID, found by its place in the host's list. */
    juce::AudioProcessorParameter& parametre (const char* id);

    void regler (const char* id, float normalise) { parametre (id).setValueNotifyingHost (normalise); }

    static inline std::unique_ptr<juce::PluginDescription> description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_F (HoteVst3, DescriptionVueParLHote)
{
    std::cout << "catégorie rapportée : " << description->category << std::endl;

    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->name, "Sonadrin");
    EXPECT_EQ (description->manufacturerName, "Quelmor");
    EXPECT_EQ (description->version, SONADRIN_VERSION);
    EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
    EXPECT_TRUE (description->category.contains ("EQ")) << description->category;
    EXPECT_EQ (description->category, "Fx|EQ");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);
    EXPECT_EQ (instance->getName(), "Sonadrin");
}

//==============================================================================
struct ParametreAttendu
{
    const char* id;
    const char* nom;
    float defautNormalise;
    const char* texteDefaut;
    const char* etiquette;
};

// The order hosts list them in; the bypass JUCE adds comes after.
const ParametreAttendu parametresAttendus[] = {
    { "resonances", "Résonances", 0.6f, "60", "" },
    { "equilibre", "Équilibre", 0.6f, "60", "" },
    { "brillance", "Brillance", 0.5f, "0", "" },
    // JUCE's default texts for an on/off parameter, not translated.
    { "retrait", "Écouter ce qui est retiré", 0.0f, "Off", "" },
    { "mode", "Onglet", 0.0f, "Voix", "" },
    { "profondeur", "Profondeur", (100.0f - 25.0f) / 275.0f, "100", "%" },
    { "bas", "Zone traitée : début", 0.0f, "20 Hz", "" },
    { "haut", "Zone traitée : fin", 1.0f, "20 kHz", "" },
};

juce::AudioProcessorParameter& HoteVst3::parametre (const char* id)
{
    for (int i = 0; i < (int) std::size (parametresAttendus); ++i)
        if (std::strcmp (parametresAttendus[i].id, id) == 0)
            return parametre (i);

    throw std::invalid_argument (id);
}

TEST_F (HoteVst3, HuitParametresPuisLeContournement)
{
    const auto& parametres = instance->getParameters();
    ASSERT_EQ (parametres.size(), (int) std::size (parametresAttendus) + 1);
    EXPECT_EQ (parametres.getLast(), instance->getBypassParameter());
}

TEST_F (HoteVst3, ParametresDansLOrdreAvecLeursDefauts)
{
    ASSERT_GE (instance->getParameters().size(), (int) std::size (parametresAttendus));

    for (int i = 0; i < (int) std::size (parametresAttendus); ++i)
    {
        const auto& attendu = parametresAttendus[i];
        SCOPED_TRACE (attendu.id);
        auto& p = parametre (i);

        EXPECT_EQ (p.getName (100).toStdString(), attendu.nom);
        EXPECT_NEAR (p.getDefaultValue(), attendu.defautNormalise, 1.0e-6f);
        EXPECT_NEAR (p.getValue(), attendu.defautNormalise, 1.0e-6f);
        EXPECT_EQ (p.getCurrentValueAsText().toStdString(), attendu.texteDefaut);
        EXPECT_EQ (p.getText (attendu.defautNormalise, 100).toStdString(), attendu.texteDefaut);
        EXPECT_EQ (p.getLabel().toStdString(), attendu.etiquette);

        // Saved automation refers to this number: it must keep following the string ID.
        const auto numero = (juce::uint32) juce::String (attendu.id).hashCode() & 0x7fffffffu;
        if (auto* avecId = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p))
            EXPECT_EQ (avecId->getParameterID(), juce::String (numero));
        else
            ADD_FAILURE() << "le paramètre hébergé n'expose pas d'identifiant";
    }
}

struct TexteAttendu
{
    const char* id;
    float normalise;
    const char* texte;
};

const TexteAttendu textesAttendus[] = {
    { "bas", 0.5f, "316 Hz" },
    { "haut", 0.5f, "4,5 kHz" },     // 4470 Hz: below 10 kHz, one decimal
    { "mode", 1.0f, "Instrument" },
    { "brillance", 0.0f, "-100" },
    { "brillance", 1.0f, "100" },
    { "profondeur", 1.0f, "300" },
    { "resonances", 0.25f, "25" },
};

TEST_F (HoteVst3, TextesApresReglageParLHote)
{
    for (const auto& attendu : textesAttendus)
    {
        SCOPED_TRACE (std::string (attendu.id) + " à " + std::to_string (attendu.normalise));

        auto& p = parametre (attendu.id);
        p.setValueNotifyingHost (attendu.normalise);
        EXPECT_NEAR (p.getValue(), attendu.normalise, 1.0e-6f);
        EXPECT_EQ (p.getCurrentValueAsText().toStdString(), attendu.texte);
    }
}

// A user types back what the host showed, or something close to it.
const struct
{
    const char* id;
    const char* tape;
    const char* lu;
} frequencesTapees[] = {
    { "haut", "4,5 kHz", "4,5 kHz" },     { "haut", "4.5 kHz", "4,5 kHz" },
    { "haut", "4,5k", "4,5 kHz" },        { "haut", "12,35 kHz", "12,35 kHz" },
    { "haut", " 12.35 KHZ", "12,35 kHz" }, { "haut", "20 kHz", "20 kHz" },
    { "bas", "1,0 kHz", "1,0 kHz" },      { "bas", "999 Hz", "999 Hz" },
    { "bas", "316", "316 Hz" },           { "bas", "1,5kHz", "1,5 kHz" },
    { "bas", "2 500 hz", "2,5 kHz" },     { "bas", "abc", "20 Hz" }, // not a frequency: read as 0 Hz
};

TEST_F (HoteVst3, FrequenceTapeeLueCommeAffichee)
{
    for (const auto& c : frequencesTapees)
    {
        SCOPED_TRACE (std::string (c.id) + " « " + c.tape + " »");

        auto& p = parametre (c.id);
        p.setValueNotifyingHost (0.5f);
        p.setValueNotifyingHost (p.getValueForText (juce::String::fromUTF8 (c.tape)));
        EXPECT_EQ (p.getCurrentValueAsText().toStdString(), c.lu);
    }
}

TEST_F (HoteVst3, UnProgrammeNomme)
{
    // JUCE's host lists programs only behind a program-change parameter, which a plug-in with a
    // single program has not: ask the component's unit interface, as validators and hosts do.
    auto* composant = composantVst3 (*instance);
    ASSERT_NE (composant, nullptr);
    Steinberg::Vst::IUnitInfo* unites = nullptr;
    ASSERT_EQ (composant->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &unites), Steinberg::kResultOk);

    ASSERT_EQ (unites->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo liste {};
    ASSERT_EQ (unites->getProgramListInfo (0, liste), Steinberg::kResultTrue);
    EXPECT_EQ (liste.programCount, 1);

    Steinberg::Vst::String128 nom {};
    ASSERT_EQ (unites->getProgramName (liste.id, 0, nom), Steinberg::kResultTrue);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) nom)),
               juce::String::fromUTF8 ("Par défaut"));
    unites->release();
}

//==============================================================================
TEST_F (HoteVst3, LatenceSelonLaFrequence)
{
    const struct { double frequence; int latence; } cas[] = {
        { 44100.0, 2048 }, { 48000.0, 2048 }, { 96000.0, 4096 }, { 192000.0, 8192 },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.frequence);
        preparer (*instance, c.frequence, c.latence);
        EXPECT_EQ (instance->getLatencySamples(), c.latence);
        instance->releaseResources();
    }
}

//==============================================================================
struct Disposition
{
    const char* nom;
    juce::AudioChannelSet entree, sortie;
    bool acceptee;
};

void PrintTo (const Disposition& d, std::ostream* os) { *os << d.nom; }

class DispositionVst3 : public HoteVst3, public ::testing::WithParamInterface<Disposition>
{
};

TEST_P (DispositionVst3, AccepteeOuRefusee)
{
    const auto& d = GetParam();
    juce::AudioProcessor::BusesLayout disposition;
    disposition.inputBuses.add (d.entree);
    disposition.outputBuses.add (d.sortie);

    EXPECT_EQ (instance->checkBusesLayoutSupported (disposition), d.acceptee);
}

INSTANTIATE_TEST_SUITE_P (
    Sonadrin, DispositionVst3,
    ::testing::Values (
        Disposition { "MonoVersMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true },
        Disposition { "StereoVersStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true },
        Disposition { "MonoVersStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false },
        Disposition { "StereoVersMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false },
        Disposition { "TroisCanaux", juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR(), false },
        // VST3 lets a host switch a bus off whatever the plug-in prefers: JUCE's wrapper then keeps
        // the processor's input on and feeds it silence.
        Disposition { "EntreeDesactivee", juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), true }),
    [] (const auto& i) { return std::string (i.param.nom); });

// The host clears what it hands over, but the plug-in must not bring back anything of its own.
TEST_F (HoteVst3, EntreeCoupeeDonneDuSilence)
{
    ASSERT_TRUE (instance->setBusesLayout ({ { juce::AudioChannelSet::disabled() }, { juce::AudioChannelSet::stereo() } }));
    preparer (*instance, frequenceTest, latenceA48k);

    // Noise left in the buffer where the input would be.
    juce::AudioBuffer<float> tampon (2, 4 * latenceA48k);
    juce::Random aleatoire (99);
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < tampon.getNumSamples(); ++t)
            tampon.setSample (c, t, 2.0f * aleatoire.nextFloat() - 1.0f);

    traiterParBlocs (*instance, tampon);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (tampon.getMagnitude (c, 0, tampon.getNumSamples()), 0.0f) << "canal " << c;

    instance->releaseResources();
}

//==============================================================================
class AudioVst3 : public HoteVst3, public ::testing::WithParamInterface<int>
{
};

// With nothing to cut, the plug-in hands back its input, exactly one frame late.
TEST_P (AudioVst3, RendLEntreeRetardeeDeLaLatence)
{
    const int canaux = GetParam();
    const auto ensemble = juce::AudioChannelSet::canonicalChannelSet (canaux);
    ASSERT_TRUE (instance->setBusesLayout ({ { ensemble }, { ensemble } }));

    regler ("resonances", 0.0f);
    regler ("equilibre", 0.0f);
    regler ("brillance", 0.5f);  // 0 on its −100 … 100 scale

    preparer (*instance, frequenceTest, latenceA48k);
    ASSERT_EQ (instance->getLatencySamples(), latenceA48k);

    // Different noise on each channel, so a swap or a mix-down shows; then silence to flush.
    constexpr int longueurBruit = 6000;
    juce::AudioBuffer<float> entree (canaux, longueurBruit + latenceA48k + 2 * tailleBloc);
    entree.clear();
    juce::Random aleatoire (1234);
    for (int c = 0; c < canaux; ++c)
        for (int t = 0; t < longueurBruit; ++t)
            entree.setSample (c, t, 0.5f * (2.0f * aleatoire.nextFloat() - 1.0f));

    auto sortie = entree;
    traiterParBlocs (*instance, sortie);
    verifierRetard (entree, sortie, latenceA48k);

    instance->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Sonadrin, AudioVst3, ::testing::Values (2, 1),
                          [] (const auto& i) { return i.param == 1 ? std::string ("Mono") : std::string ("Stereo"); });

//==============================================================================
TEST_F (HoteVst3, OuvertureEtFermetureRepetees)
{
    instance.reset();

    for (int tour = 0; tour < 3; ++tour)
    {
        SCOPED_TRACE (tour);
        juce::String erreur;
        auto autre = ouvrir (*description, erreur);
        ASSERT_NE (autre, nullptr) << erreur;

        // Prepared again at another rate, it must run with that rate's frame from the start.
        const struct { double frequence; int latence; } preparations[] = { { 96000.0, 4096 }, { frequenceTest, latenceA48k } };
        for (const auto& [frequence, latence] : preparations)
        {
            preparer (*autre, frequence, latence);
            ASSERT_EQ (autre->getLatencySamples(), latence);

            juce::AudioBuffer<float> clic (2, 3 * latence);
            clic.clear();
            clic.setSample (0, 100, 1.0f);
            clic.setSample (1, 300, -0.5f);

            auto sortie = clic;
            traiterParBlocs (*autre, sortie);
            verifierRetard (clic, sortie, latence);

            autre->releaseResources();
        }
    }
}
} // namespace

int main (int argc, char** argv)
{
    // JUCE's hosting code needs its message manager, on this thread.
    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

//==============================================================================
// The saved state through the host: what a project keeps is what the bundle gives back.
namespace
{
/** The plug-in's own bytes inside the host's state (JUCE's host keeps them in base64 under
    "IComponent"), and a way to put changed ones back. */
struct EtatHote
{
    explicit EtatHote (juce::AudioPluginInstance& instance)
    {
        instance.getStateInformation (bloc);
        hote = juce::AudioProcessor::getXmlFromBinary (bloc.getData(), (int) bloc.getSize());
        if (hote != nullptr)
            if (auto* composant = hote->getChildByName ("IComponent"))
                octets.fromBase64Encoding (composant->getAllSubText());
    }

    /** The XML of the plug-in's own state: magic, length, text. */
    std::unique_ptr<juce::XmlElement> xml() const
    {
        if (octets.getSize() <= 8 || juce::ByteOrder::littleEndianInt (octets.getData()) != 0x21324356)
            return {};
        const auto longueur = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (octets.getData(), 4));
        return juce::parseXML (juce::String::fromUTF8 ((const char*) octets.getData() + 8, longueur));
    }

    /** Replaces the plug-in's own state by this XML, keeping whatever the framework appended. */
    void remplacer (const juce::XmlElement& nouveau)
    {
        const auto longueur = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (octets.getData(), 4));
        const auto texte = nouveau.toString();
        juce::MemoryBlock remplace;
        juce::MemoryOutputStream flux (remplace, false);
        flux.writeInt (0x21324356);
        flux.writeInt ((int) texte.getNumBytesAsUTF8());
        flux.write (texte.toRawUTF8(), texte.getNumBytesAsUTF8());
        flux.write ((const char*) octets.getData() + 8 + longueur, octets.getSize() - 8 - (size_t) longueur);
        flux.flush();
        octets = remplace;
        hote->getChildByName ("IComponent")->deleteAllTextElements();
        hote->getChildByName ("IComponent")->addTextElement (octets.toBase64Encoding());
        bloc.reset();
        juce::AudioProcessor::copyXmlToBinary (*hote, bloc);
    }

    juce::MemoryBlock bloc;
    std::unique_ptr<juce::XmlElement> hote;
    juce::MemoryBlock octets;
};
} // namespace

TEST_F (HoteVst3, EtatSauveEtRestaureAvecLesMemoires)
{
    // Settings and both memories, as a project that used them would hold.
    regler ("resonances", 0.3f);
    regler ("bas", 0.5f);
    regler ("haut", 0.25f);
    regler ("mode", 1.0f);
    regler ("retrait", 1.0f);
    EtatHote etat (*instance);
    auto xml = etat.xml();
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("ab"));
    xml->setAttribute ("ab", 1);
    xml->setAttribute ("abA", "resonances=0.100000;bas=0.000000");
    xml->setAttribute ("abB", "resonances=0.300000;mode=1.000000");
    etat.remplacer (*xml);

    juce::String erreur;
    auto autre = ouvrir (*description, erreur);
    ASSERT_NE (autre, nullptr) << erreur;
    autre->setStateInformation (etat.bloc.getData(), (int) etat.bloc.getSize());

    // Compared as the host shows them: the host's own copy of a value it set is not yet snapped
    // to the parameter's legal steps.
    for (int i = 0; i < 8; ++i)
    {
        auto& restaure = *autre->getParameters()[i];
        auto& original = *instance->getParameters()[i];
        EXPECT_EQ (restaure.getCurrentValueAsText(), original.getCurrentValueAsText()) << restaure.getName (100);
        EXPECT_NEAR (restaure.getValue(), original.getValue(), 1e-3f) << restaure.getName (100);
    }

    const auto relu = EtatHote (*autre).xml();
    ASSERT_NE (relu, nullptr);
    for (const char* propriete : { "ab", "abA", "abB" })
        EXPECT_EQ (relu->getStringAttribute (propriete), xml->getStringAttribute (propriete)) << propriete;
    EXPECT_EQ (relu->getNumChildElements(), 8);
}

// A file read from disk, played through the plug-in and written back, as an offline render does.
TEST_F (HoteVst3, UnFichierAudioTraite)
{
    ASSERT_TRUE (instance->setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } }));
    regler ("resonances", 0.0f);
    regler ("equilibre", 0.0f);
    regler ("brillance", 0.5f);
    preparer (*instance, frequenceTest, latenceA48k);

    // A voice-like tone with a ringing partial, then silence to flush the frame.
    juce::AudioBuffer<float> son (2, 24000 + latenceA48k + tailleBloc);
    son.clear();
    for (int t = 0; t < 24000; ++t)
    {
        const double s = t / frequenceTest;
        const float v = (float) (0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * s)
                                 + 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * 1700.0 * s));
        son.setSample (0, t, v);
        son.setSample (1, t, 0.5f * v);
    }

    const auto dossier = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sonadrin-hote-" + juce::Uuid().toString());
    ASSERT_TRUE (dossier.createDirectory());
    const auto entree = dossier.getChildFile ("entree.wav"), sortie = dossier.getChildFile ("sortie.wav");
    ASSERT_TRUE (ecrireWav (entree, son));

    auto traite = lireWav (entree);
    ASSERT_EQ (traite.getNumSamples(), son.getNumSamples());
    traiterParBlocs (*instance, traite);
    ASSERT_TRUE (ecrireWav (sortie, traite));

    const auto relu = lireWav (sortie);
    ASSERT_EQ (relu.getNumChannels(), 2);
    ASSERT_EQ (relu.getNumSamples(), son.getNumSamples());
    verifierRetard (son, relu, latenceA48k);
    dossier.deleteRecursively();
    instance->releaseResources();
}

//==============================================================================
namespace
{
void definirVariable (const char* nom, const juce::String& valeur)
{
#ifdef _WIN32
    _putenv_s (nom, valeur.toRawUTF8());
#else
    setenv (nom, valeur.toRawUTF8(), 1);
#endif
}

/** Waits, while the message loop runs, for the socket to have something to read. */
bool attendreLecture (juce::StreamingSocket& s)
{
    return attendreQue ([&] { return s.waitUntilReady (true, 0) == 1; });
}

bool lireTout (juce::StreamingSocket& s, void* destination, int taille)
{
    auto* o = static_cast<char*> (destination);
    for (int lus = 0; lus < taille;)
    {
        if (! attendreLecture (s))
            return false;
        const int n = s.read (o + lus, taille - lus, false);
        if (n <= 0)
            return false;
        lus += n;
    }
    return true;
}

/** One frame of the instance network: magic number and length, little-endian, then JSON. */
juce::var lireTrame (juce::StreamingSocket& s)
{
    juce::uint32 entete[2] {};
    if (! lireTout (s, entete, (int) sizeof (entete)) || juce::ByteOrder::swapIfBigEndian (entete[0]) != 0x5155454Cu)
        return {};
    const auto longueur = (int) juce::ByteOrder::swapIfBigEndian (entete[1]);
    if (longueur <= 0 || longueur > (1 << 20))
        return {};
    juce::MemoryBlock charge ((size_t) longueur);
    if (! lireTout (s, charge.getData(), longueur))
        return {};
    return juce::JSON::parse (charge.toString());
}

bool ecrireTrame (juce::StreamingSocket& s, const juce::String& json)
{
    juce::MemoryOutputStream flux;
    flux.writeInt ((int) 0x5155454C);
    flux.writeInt ((int) json.getNumBytesAsUTF8());
    flux << json;
    return s.write (flux.getData(), (int) flux.getDataSize()) == (int) flux.getDataSize();
}
} // namespace

// The instance finds the leader on this computer, greets it, and follows its "regler".
TEST (ReseauVst3, SalueLeChefPuisSuitSonReglage)
{
    const int base = choisirPortsLibres (6);
    ASSERT_GT (base, 0);
    definirVariable ("QUELMOR_PORT_ESSAI", juce::String (base));

    // The scan makes an instance of its own and drops it: the leader starts listening after it,
    // so that the one member it meets is the instance under test.
    const auto description = decrireLePaquet();
    ASSERT_NE (description, nullptr);
    juce::StreamingSocket chef;
    ASSERT_TRUE (chef.createListener (base, "127.0.0.1"));
    juce::String erreur;
    auto instance = ouvrir (*description, erreur);
    ASSERT_NE (instance, nullptr) << erreur;

    // The member calls from its own thread; the message loop keeps running meanwhile.
    std::unique_ptr<juce::StreamingSocket> membre;
    std::thread accueil ([&] { membre.reset (chef.waitForNextConnection()); });
    attendreQue ([&] { return membre != nullptr; });
    if (membre == nullptr)
        chef.close(); // unblocks the accepting thread
    accueil.join();
    ASSERT_NE (membre, nullptr) << "aucun membre ne s'est présenté";

    const auto bonjour = lireTrame (*membre);
    EXPECT_EQ (bonjour["type"].toString(), "bonjour");
    EXPECT_EQ (bonjour["plugin"].toString(), "Sonadrin");
    EXPECT_TRUE (bonjour["parametres"].isArray());

    // "profondeur" is the sixth parameter the host lists.
    auto& profondeur = *instance->getParameters()[5];
    ASSERT_TRUE (ecrireTrame (*membre, R"({"type": "regler", "parametre": "profondeur", "valeur": 0.25})"));
    EXPECT_TRUE (attendreQue ([&] { return std::abs (profondeur.getValue() - 0.25f) < 1.0e-3f; }))
        << profondeur.getValue();
}

// An installed instance and the installed leader console, both under Wine: the installation test
// starts the console, then this test, and types a "regler" into the console once the instance has
// arrived. Only that test runs it (SONADRIN_PROFONDEUR_ATTENDUE: the normalised value it types).
TEST (InstalleVst3, SuitLaConsoleDuChef)
{
    const auto attendue = juce::SystemStats::getEnvironmentVariable ("SONADRIN_PROFONDEUR_ATTENDUE", {});
    if (attendue.isEmpty())
        GTEST_SKIP() << "seulement depuis le test de l'installateur";

    const auto description = decrireLePaquet();
    ASSERT_NE (description, nullptr) << cheminDuPaquet();
    juce::String erreur;
    auto instance = ouvrir (*description, erreur);
    ASSERT_NE (instance, nullptr) << erreur;

    auto& profondeur = *instance->getParameters()[5];
    const float valeur = attendue.getFloatValue();
    ASSERT_NE (profondeur.getValue(), valeur);
    // The console is typed into only once the instance has arrived: wait as long as a slow start takes.
    bool suivi = false;
    for (int essai = 0; essai < 30 && ! suivi; ++essai)
        suivi = attendreQue ([&] { return std::abs (profondeur.getValue() - valeur) < 1.0e-3f; });
    EXPECT_TRUE (suivi) << profondeur.getValue();
}

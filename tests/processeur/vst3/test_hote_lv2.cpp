// The LV2 bundle hosted the way an LV2 host loads it, through JUCE's LV2 hosting code (lilv, with
// the features a host passes: URID map, bounded block length, options): what the host finds, the
// latency it reads, and a file rendered through it against the offline renderer.

#include "Hote.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace
{
using namespace essai;

// Sessions and presets refer to the plug-in and to its parameters by these.
const juce::String uriSonadrin = "https://quelmor.fr/plugins/sonadrin";
juce::String uriParametre (const juce::String& id) { return uriSonadrin + ":" + id; }

juce::File nouveauDossier()
{
    auto d = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("sonadrin-lv2-" + juce::Uuid().toString());
    d.createDirectory();
    return d;
}

/** JUCE's LV2 host, finding the build in ~/.lv2 as it finds an installed plug-in. It keeps the
    first bundle it meets for a URI, so the user's ~/.lv2 (maybe holding an older copy) must not
    come first: HOME points meanwhile at a folder whose .lv2 holds only a link to the build. The
    host's own call for more folders would load its world a second time, which leaks in lilv.
    With SONADRIN_LV2_INSTALLE=1 (the Linux package's test) that .lv2 stays empty, and the host
    finds the bundle installed in the system's folders by its URI. */
std::unique_ptr<juce::LV2PluginFormat> hoteSurLaConstruction (const juce::File& maisonProvisoire)
{
    const auto lien = maisonProvisoire.getChildFile (".lv2").getChildFile ("Sonadrin.lv2");
    const auto installe = juce::SystemStats::getEnvironmentVariable ("SONADRIN_LV2_INSTALLE", {}) == "1";
    if (! installe
        && (! lien.getParentDirectory().createDirectory() || ! juce::File (SONADRIN_PAQUET_LV2).createSymbolicLink (lien, true)))
        return {};

    const auto maison = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setenv ("HOME", maisonProvisoire.getFullPathName().toRawUTF8(), 1);
    auto format = std::make_unique<juce::LV2PluginFormat>();
    setenv ("HOME", maison.toRawUTF8(), 1);
    return format;
}

/** The largest gap between `sortie` and `reference` delayed by `retard` (zeros outside it). */
float ecartMax (const juce::AudioBuffer<float>& reference, const juce::AudioBuffer<float>& sortie, int retard)
{
    float ecart = 0.0f;
    for (int c = 0; c < sortie.getNumChannels(); ++c)
        for (int t = 0; t < sortie.getNumSamples(); ++t)
        {
            const int i = t - retard;
            const float attendu = i >= 0 && i < reference.getNumSamples() ? reference.getSample (c, i) : 0.0f;
            ecart = juce::jmax (ecart, std::abs (sortie.getSample (c, t) - attendu));
        }
    return ecart;
}

struct Reglage
{
    const char* id;
    const char* texteRendu; // as sonadrin-rendu reads it
    const char* texteHote;  // as the LV2 host reads it: a plain value, or the label of a choice
};

//==============================================================================
class HoteLv2 : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        maisonProvisoire = nouveauDossier();
        format = hoteSurLaConstruction (maisonProvisoire);

        juce::OwnedArray<juce::PluginDescription> trouvees;
        if (format != nullptr)
            format->findAllTypesForFile (trouvees, uriSonadrin);
        if (trouvees.size() == 1)
            description = std::make_unique<juce::PluginDescription> (*trouvees[0]);
    }

    static void TearDownTestSuite()
    {
        description.reset();
        format.reset();
        maisonProvisoire.deleteRecursively();
    }

    void SetUp() override
    {
        ASSERT_NE (description, nullptr) << uriSonadrin << " introuvable à côté de " << SONADRIN_PAQUET_LV2;
        juce::String erreur;
        instance = format->createInstanceFromDescription (*description, frequenceTest, tailleBloc, erreur);
        ASSERT_NE (instance, nullptr) << erreur;
    }

    /** The host's ID for a parameter is its URI behind a prefix of the host's own. */
    juce::AudioProcessorParameter* parametre (const char* id) const
    {
        for (auto* p : instance->getParameters())
            if (auto* avecId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                if (avecId->getParameterID().fromFirstOccurrenceOf (":", false, false) == uriParametre (id))
                    return p;
        return nullptr;
    }

    /** Values reach the plug-in with the next block. The host makes a new instance at each
        preparation and carries over only what the plug-in already holds: set them after it. */
    void regler (const std::vector<Reglage>& reglages)
    {
        for (const auto& r : reglages)
        {
            auto* p = parametre (r.id);
            ASSERT_NE (p, nullptr) << r.id;
            p->setValueNotifyingHost (p->getValueForText (r.texteHote));
        }
    }

    static inline juce::File maisonProvisoire;
    static inline std::unique_ptr<juce::LV2PluginFormat> format;
    static inline std::unique_ptr<juce::PluginDescription> description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

// With nothing to cut, the plug-in is a pure delay: float and FFT rounding.
const std::vector<Reglage> reglagesNeutres = {
    { "resonances", "0", "0" }, { "equilibre", "0", "0" }, { "brillance", "0", "0" },
};

TEST_F (HoteLv2, DescriptionEtParametresVusParLHote)
{
    EXPECT_EQ (description->pluginFormatName, "LV2");
    EXPECT_EQ (description->fileOrIdentifier, uriSonadrin);
    EXPECT_EQ (description->name, "Sonadrin");
    EXPECT_EQ (description->manufacturerName, "Quelmor");
    EXPECT_FALSE (description->isInstrument);
    EXPECT_EQ (description->numInputChannels, 2);
    EXPECT_EQ (description->numOutputChannels, 2);

    // Names and defaults, as this host writes plain values and labels. It lists the parameters
    // by URI, with the bypass it makes of the plug-in's "enabled" port.
    const struct { const char* id; const char* nom; const char* defaut; } attendus[] = {
        { "resonances", "Résonances", "60" },
        { "equilibre", "Équilibre", "60" },
        { "brillance", "Brillance", "0" },
        { "retrait", "Écouter ce qui est retiré", "Off" },
        { "mode", "Onglet", "Voix" },
        { "profondeur", "Profondeur", "100" },
        { "bas", "Zone traitée : début", "20" },
        { "haut", "Zone traitée : fin", "20000" },
    };
    EXPECT_EQ (instance->getParameters().size(), (int) std::size (attendus) + 1);
    EXPECT_NE (instance->getBypassParameter(), nullptr);
    for (const auto& a : attendus)
    {
        SCOPED_TRACE (a.id);
        auto* p = parametre (a.id);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (100).toStdString(), a.nom);
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), a.defaut);
    }
    EXPECT_EQ (parametre ("mode")->getText (1.0f, 100), "Instrument");
}

//==============================================================================
// The host reads the latency from the plug-in's output port after each block; the audio must
// come out exactly that late.
TEST_F (HoteLv2, LatenceLueParLHoteEtSortieDuSon)
{
    const struct { double frequence; int latence; } cas[] = {
        { 44100.0, 2048 }, { 48000.0, 2048 }, { 96000.0, 4096 }, { 112000.0, 4096 }, { 192000.0, 8192 },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.frequence);
        instance->prepareToPlay (c.frequence, tailleBloc);
        regler (reglagesNeutres);

        juce::AudioBuffer<float> clic (2, c.latence + 2 * tailleBloc);
        clic.clear();
        clic.setSample (0, 100, 1.0f);
        clic.setSample (1, 300, -0.5f);

        auto sortie = clic;
        traiterParBlocs (*instance, sortie);
        EXPECT_EQ (instance->getLatencySamples(), c.latence);
        EXPECT_LT (ecartMax (clic, sortie, c.latence), 1.0e-4f);

        instance->releaseResources();
    }
}

//==============================================================================
/** A voiced tone whose partials near 2.5 kHz ring out, over a little noise; the right channel
    differs so that a swap shows. */
juce::AudioBuffer<float> voixQuiSonne (int longueur)
{
    juce::AudioBuffer<float> son (2, longueur);
    juce::Random hasard (2024);
    for (int t = 0; t < longueur; ++t)
    {
        const double s = t / frequenceTest;
        double v = 0.0;
        for (int h = 1; h <= 20; ++h)
        {
            const double f = 180.0 * h;
            const double resonance = std::abs (f - 2520.0) < 200.0 ? 6.0 : 1.0;
            v += resonance * std::sin (2.0 * juce::MathConstants<double>::pi * f * s) / h;
        }
        const float bruit = 0.02f * (hasard.nextFloat() - 0.5f);
        son.setSample (0, t, 0.1f * (float) v + bruit);
        son.setSample (1, t, 0.07f * (float) v - bruit);
    }
    return son;
}

struct CasRendu
{
    const char* nom;
    std::vector<Reglage> reglages;
};

void PrintTo (const CasRendu& c, std::ostream* os) { *os << c.nom; }

class RenduLv2 : public HoteLv2, public ::testing::WithParamInterface<CasRendu>
{
};

// A file through the LV2 in a host's blocks, and through sonadrin-rendu with the same settings.
TEST_P (RenduLv2, CommeLeRenduHorsLigne)
{
    const auto& cas = GetParam();
    const auto dossier = nouveauDossier();
    const auto entree = dossier.getChildFile ("entree.wav"), sortieRendu = dossier.getChildFile ("rendu.wav");
    const auto son = voixQuiSonne (48000);
    ASSERT_TRUE (ecrireWav (entree, son));

    juce::StringArray commande { RENDU_EXE, entree.getFullPathName(), sortieRendu.getFullPathName(),
                                 "--bloc", juce::String (tailleBloc) };
    for (const auto& r : cas.reglages)
        commande.addArray ({ juce::String ("--") + r.id, r.texteRendu });
    juce::ChildProcess rendu;
    ASSERT_TRUE (rendu.start (commande));
    const auto journal = rendu.readAllProcessOutput();
    ASSERT_EQ (rendu.getExitCode(), 0u) << journal;
    const auto attendu = lireWav (sortieRendu);
    ASSERT_EQ (attendu.getNumChannels(), 2);
    ASSERT_EQ (attendu.getNumSamples(), son.getNumSamples());

    // The host's side: the file, then one frame of silence to push its end out.
    instance->prepareToPlay (frequenceTest, tailleBloc);
    regler (cas.reglages);
    auto sortie = lireWav (entree);
    ASSERT_EQ (sortie.getNumSamples(), son.getNumSamples());
    sortie.setSize (2, son.getNumSamples() + latenceA48k, true, true);
    traiterParBlocs (*instance, sortie);
    EXPECT_EQ (instance->getLatencySamples(), latenceA48k);

    // The renderer drops the first latency's worth of output, which the host keeps; past it, both
    // run the same engine code on the same samples, in blocks of the same size, with values snapped
    // to the same legal steps, and FFTW's estimated plans round alike in every run: aligned by the
    // latency the host reads, the two must agree to the last bit.
    const juce::AudioBuffer<float> alignee (sortie.getArrayOfWritePointers(), 2, latenceA48k, son.getNumSamples());
    EXPECT_EQ (ecartMax (attendu, alignee, 0), 0.0f);

    // Not a pass-through: the settings did reach the plug-in.
    EXPECT_GT (ecartMax (son, alignee, 0), 0.01f);

    instance->releaseResources();
    dossier.deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (
    Sonadrin, RenduLv2,
    ::testing::Values (
        CasRendu { "Reglages", { { "resonances", "85", "85" }, { "equilibre", "30", "30" }, { "brillance", "-40", "-40" },
                                 { "mode", "Instrument", "Instrument" }, { "profondeur", "180", "180" },
                                 { "bas", "120", "120" }, { "haut", "9000", "9000" } } },
        CasRendu { "Retrait", { { "retrait", "1", "On" }, { "resonances", "100", "100" }, { "profondeur", "300", "300" } } }),
    [] (const auto& i) { return std::string (i.param.nom); });
} // namespace

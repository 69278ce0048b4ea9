#pragma once

// The built bundle as JUCE's host finds, opens and prepares it, for every test of the host.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <functional>
#include <memory>

namespace essai
{
inline constexpr double frequenceTest = 48000.0;
inline constexpr int tailleBloc = 512;
inline constexpr int latenceA48k = 2048;

/** The bundle under test: the one the build made, or another copy of it, an installed one, named
    by SONADRIN_PAQUET_VST3 in the environment. */
inline juce::String cheminDuPaquet()
{
    const auto donne = juce::SystemStats::getEnvironmentVariable ("SONADRIN_PAQUET_VST3", {});
    return donne.isNotEmpty() ? donne : juce::String (SONADRIN_PAQUET_VST3);
}

/** The bundle's description as the host's scan finds it; empty when the scan finds nothing. */
inline std::unique_ptr<juce::PluginDescription> decrireLePaquet()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> trouvees;
    format.findAllTypesForFile (trouvees, cheminDuPaquet());

    if (trouvees.size() != 1)
        return {};

    return std::make_unique<juce::PluginDescription> (*trouvees[0]);
}

inline std::unique_ptr<juce::AudioPluginInstance> ouvrir (const juce::PluginDescription& description,
                                                          juce::String& erreur)
{
    juce::VST3PluginFormat format;
    return format.createInstanceFromDescription (description, frequenceTest, tailleBloc, erreur);
}

/** The plug-in's VST3 component, for what JUCE's host does not show. */
inline Steinberg::Vst::IComponent* composantVst3 (juce::AudioPluginInstance& instance)
{
    struct Visiteur : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { composant = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* composant = nullptr;
    } visiteur;
    instance.getExtensions (visiteur);
    return visiteur.composant;
}

/** Lets the message loop run until `fait` holds. The plug-in announces some changes, its latency
    among them, asynchronously from its own message thread, and the host takes them in on this one.
    The bound only keeps a broken plug-in from hanging the test. */
inline bool attendreQue (const std::function<bool()>& fait)
{
    for (int tour = 0; tour < 2000 && ! fait(); ++tour)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    return fait();
}

/** Runs a whole signal through the instance in host-sized blocks, in place. */
inline void traiterParBlocs (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& signal)
{
    juce::MidiBuffer midi;
    for (int debut = 0; debut < signal.getNumSamples(); debut += tailleBloc)
    {
        const int n = juce::jmin (tailleBloc, signal.getNumSamples() - debut);
        juce::AudioBuffer<float> bloc (signal.getArrayOfWritePointers(), signal.getNumChannels(), debut, n);
        instance.processBlock (bloc, midi);
    }
}

/** Writes `son` as a 32-bit float WAV, which rounds nothing, in place of any earlier file. */
inline bool ecrireWav (const juce::File& fichier, const juce::AudioBuffer<float>& son)
{
    fichier.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> ecrivain (
        wav.createWriterFor (new juce::FileOutputStream (fichier), frequenceTest, (unsigned int) son.getNumChannels(), 32, {}, 0));
    return ecrivain != nullptr && ecrivain->writeFromAudioSampleBuffer (son, 0, son.getNumSamples());
}

/** A WAV file's whole content; empty when it cannot be read. */
inline juce::AudioBuffer<float> lireWav (const juce::File& fichier)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> lecteur (wav.createReaderFor (new juce::FileInputStream (fichier), true));
    if (lecteur == nullptr)
        return {};
    juce::AudioBuffer<float> son ((int) lecteur->numChannels, (int) lecteur->lengthInSamples);
    lecteur->read (&son, 0, son.getNumSamples(), 0, true, true);
    return son;
}

/** Prepares the instance for blocks of at most `blocMax` samples, then waits for the latency it
    announces to reach the host. */
inline void preparer (juce::AudioPluginInstance& instance, double frequence, int latenceAttendue,
                      int blocMax = tailleBloc)
{
    instance.prepareToPlay (frequence, blocMax);
    attendreQue ([&] { return instance.getLatencySamples() == latenceAttendue; });
}
} // namespace essai

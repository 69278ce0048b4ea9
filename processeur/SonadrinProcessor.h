#pragma once

#include "autoreglage/Auto.h"
#include "moteur/Correcteur.h"
#include "reseau/Membre.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>

/** The plug-in's audio processor: owns the parameters, the engine, the network member and the
    Auto, and runs every block through the engine. Everything it does on the audio thread is
    lock- and allocation-free. */
class SonadrinProcessor : public juce::AudioProcessor
{
public:
    /** Whether the processor joins the instance network: a plug-in in a host does; an offline
        render is no instance a leader should list or drive. */
    enum class Reseau
    {
        rejoindre,
        aucun
    };

    /** `attenteReseau`: the network member's pauses; none, in real time. */
    explicit SonadrinProcessor (std::shared_ptr<quelmor::reseau::Attente> attenteReseau = nullptr,
                                Reseau reseau = Reseau::rejoindre);
    ~SonadrinProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double frequenceEch, int tailleBlocMax) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int) override;
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The host's track name goes to the network (message thread). */
    void updateTrackProperties (const TrackProperties& proprietes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The values of this block, read from the parameters' atomic raw values. */
    quelmor::Consignes lireConsignes() const noexcept;

    /** The Auto's analysis as installed into `autoreglage`: the passage with the current
        "equilibre", "brillance" and track name, read once at its start. Any thread; it gives up
        by throwing when `arret` is raised. */
    quelmor::autoreglage::Resultat analyserCapture (const juce::AudioBuffer<float>& passage, double frequenceEch,
                                                    const std::atomic<bool>& arret) const;

    // The A/B memories, on the message thread. The parameters always hold the live setting of
    // the active memory; a memory's stored text is refreshed when it is left or copied.
    int memoireActive() const;
    void choisirMemoire (int cible);
    void copierVersAutreMemoire();
    /** The live memorised setting as text, normalised values. */
    juce::String instantane() const;
    /** Sets the parameters from a text form, each as its own host-recorded gesture. */
    void appliquerInstantane (const juce::String& texte);

    juce::AudioProcessorValueTreeState parametres;
    quelmor::Correcteur correcteur;
    quelmor::reseau::Membre membre;

private:
    // Raw value handles, looked up once so the audio thread never searches by ID.
    struct Valeurs
    {
        explicit Valeurs (juce::AudioProcessorValueTreeState&);
        std::atomic<float>* resonances;
        std::atomic<float>* equilibre;
        std::atomic<float>* brillance;
        std::atomic<float>* retrait;
        std::atomic<float>* mode;
        std::atomic<float>* profondeur;
        std::atomic<float>* bas;
        std::atomic<float>* haut;
    };

    /** Fills in what a restored tree lacks: a missing or unreadable value is the default. */
    void completer (juce::XmlElement& racine) const;

    /** What a host's preparation asked for: the same again only starts the engine over. */
    struct Preparation
    {
        double frequenceEch;
        int tailleBlocMax, canaux;
        bool operator== (const Preparation& autre) const noexcept
        {
            return frequenceEch == autre.frequenceEch && tailleBlocMax == autre.tailleBlocMax && canaux == autre.canaux;
        }
    };

    const Valeurs valeurs;
    int latenceAnnoncee = 0;
    std::optional<Preparation> dernierePreparation;

public:
    // Last, so that it goes first (the destructor stops its analysis even before): the analysis
    // reads the values and the member above.
    quelmor::autoreglage::Auto autoreglage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SonadrinProcessor)
};

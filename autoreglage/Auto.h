#pragma once

#include "autoreglage/Affichage.h"
#include "autoreglage/mesures/Resultat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace quelmor::autoreglage
{
/** The Auto button's controller: listens to a passage of the playing track, hands it to the
    analysis on a worker thread, applies the settings that come back and can put the earlier
    ones back. Message thread, except `preparer` (the host's preparation call) and `capturer`
    (the audio thread). */
class Auto : public juce::Timer
{
public:
    /** The analysis of a passage at its sample rate. It runs on the worker and may go on for
        seconds: it watches `arret`, raised when the Auto is going away, and then gives up by
        throwing. */
    using Analyse = std::function<Resultat (const juce::AudioBuffer<float>&, double, const std::atomic<bool>& arret)>;
    /** Milliseconds, from any fixed origin. */
    using Horloge = std::function<double()>;

    explicit Auto (Horloge horloge = juce::Time::getMillisecondCounterHiRes);
    /** Abandons a running analysis rather than waiting for its end: a host that removes the
        plug-in must not freeze. */
    ~Auto() override;

    /** Stops the timer, tells a running analysis to stop and waits only for that. For an owner
        whose members the analysis reads, before they go; the Auto is then only to be destroyed. */
    void abandonner();

    /** Sizes the capture for `secondesEcoute` seconds; a capture survives only an identical preparation. */
    void preparer (double frequenceEch, int nombreCanaux);

    /** Appends a sounding block to a running capture. Audio thread: no lock, no allocation. */
    void capturer (const juce::AudioBuffer<float>& bloc) noexcept;

    /** The Auto button. */
    void clic (juce::AudioProcessorValueTreeState& parametres);

    juce::String lireMessage() const;
    /** What the editor shows now. */
    Affichage lireAffichage() const;

    void timerCallback() override;

    /** Installed once by the processor; while there is none the Auto cannot start. */
    void installerAnalyse (Analyse nouvelle);

    EtatAuto lireEtat() const noexcept { return etat.load(); }
    /** Samples captured so far. */
    int lireEcrits() const noexcept { return ecrits.load(); }
    /** The capture's length, 0 until prepared, and its channel count. */
    int lireLongueur() const noexcept { return longueur.load(); }
    int lireCanaux() const noexcept { return canaux.load(); }
    /** Whether the audio thread's blocks are being captured. */
    bool captureEnCours() const noexcept { return enCapture.load(); }
    /** Whether the worker has handed over its outcome, which the next timer tick takes. */
    bool resultatArrive() const noexcept { return resultatPret.load(); }

private:
    void ecouter();
    void recevoir();
    /** The captured samples into `copie`; returns how many per channel. */
    int copierCapture();
    void lancerCalcul();
    void appliquer (const Reglages& valeurs);
    void afficher (const juce::String& texte);
    void echouer (const juce::String& texte);

    const Horloge horloge;
    Analyse analyse;

    std::atomic<EtatAuto> etat { EtatAuto::Repos };
    std::atomic<int> ecrits { 0 };
    std::atomic<int> longueur { 0 };
    std::atomic<int> canaux { 0 };
    std::atomic<bool> enCapture { false };
    std::atomic<bool> resultatPret { false }; // set by the worker once `resultat` holds the outcome
    std::atomic<bool> abandon { false };      // raised only when the Auto goes; a re-preparation leaves a computation alone

    mutable std::mutex verrou; // guards `message` and the capture's reallocation
    juce::AudioBuffer<float> capture;
    juce::AudioBuffer<float> copie; // the worker's input; touched by the message thread only when no worker runs
    std::atomic<double> frequenceEchCapture { 0.0 };
    double debutEcoute = 0.0;

    juce::AudioProcessorValueTreeState* parametres = nullptr;
    std::thread fil;
    Resultat resultat; // written by the worker, read after `resultatPret` and the join
    Reglages avant;    // plain values from before the last applied result
    juce::String message;

    JUCE_DECLARE_NON_COPYABLE (Auto)
};
} // namespace quelmor::autoreglage

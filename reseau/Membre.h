#pragma once

#include "reseau/Attente.h"
#include "reseau/Messages.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace quelmor::reseau
{
/** The instance's side of the local network: finds the leader application on this computer,
    introduces the instance, keeps the leader informed of its parameters and track name, and
    applies the leader's "regler" on the message thread. It never listens for connections, and
    a leader that stops reading or sends a broken frame costs it only that connection. */
class Membre : public juce::Thread
{
public:
    /** `attente`: how the thread pauses between two rounds; none, in real time. */
    Membre (const juce::String& produit, const juce::String& role, const juce::String& version,
            std::shared_ptr<Attente> attente = nullptr);
    /** Stops the thread, which ends by itself well within 3000 ms, and closes the connection. */
    ~Membre() override;

    /** The owner's services, installed before demarrer(): the host's description, the provider
        of the parameter list (called on this member's thread) and the two setters that "regler"
        calls (on the message thread). */
    void installer (const juce::String& logiciel, std::function<juce::var()> liste, Regleurs regleurs);
    void demarrer();

    /** The host's track name: stored, and sent at once when it changed and a leader is connected. */
    void changerPiste (const juce::String& nom);
    juce::String lirePiste() const;

    const juce::String& identifiant() const noexcept { return identite.id; }

private:
    class Connexion;

    /** Lets a payload posted to the message thread find out whether its member still exists. */
    struct Garde
    {
        std::mutex verrou; // held while a payload is handled, so the member cannot go meanwhile
        Membre* membre = nullptr;
    };

    // Milliseconds: the pause between two polls of the list while connected and between two
    // searches otherwise, the time allowed to each port, to the thread to stop, to a frame to
    // find room before the leader counts as no longer reading, and between two looks of the
    // connection's reader at whether to stop.
    static constexpr int attenteConnecte = 250;
    static constexpr int attenteRecherche = 2000;
    static constexpr int delaiConnexion = 250;
    static constexpr int delaiArret = 3000;
    static constexpr int delaiEnvoi = 1000;
    static constexpr int attenteLecture = 100;

    void run() override;
    void verifierConnexion();
    void suivre();
    void chercher();
    /** Sends under the connection lock, when connected. */
    void envoyer (const juce::var& message);
    /** Sends on the current connection and drops it when the leader does not take the frame;
        the caller holds the lock. */
    void envoyerVerrouille (const juce::MemoryBlock& trame);
    /** Called by the connection's reader: posts a payload to the message thread. */
    void livrer (const juce::MemoryBlock& charge);
    /** The message thread's handler for a frame from the leader. */
    void recevoir (const juce::MemoryBlock& charge);

    Identite identite;
    const std::shared_ptr<Attente> attente;
    std::function<juce::var()> liste;
    Regleurs regleurs;
    const std::shared_ptr<Garde> garde = std::make_shared<Garde>();
    juce::String nomPiste;
    juce::String dernierEnvoi; // only the member thread touches it
    std::unique_ptr<Connexion> connexion;
    std::atomic<bool> connecte { false };
    mutable std::mutex verrouConnexion; // connection object, track name, every send

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Membre)
};
} // namespace quelmor::reseau

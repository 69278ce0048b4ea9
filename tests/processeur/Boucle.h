#pragma once

// Test helpers for the network: free ports, processors living on the message thread whose
// members take their rounds when the test says, and a leader stand-in that reads and writes raw
// frames on loopback sockets.

#include "tests/reseau/AttenteManuelle.h"

#include "processeur/SonadrinProcessor.h"
#include "reseau/Messages.h"
#include "reseau/Port.h"
#include "tests/PortsLibres.h"

#include <juce_events/juce_events.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace essai
{
/** The base port of this process's members, one more port free after their six. Members read it
    from the environment once per process, so the process picks it once, before any member
    exists, and every repetition of its tests listens there again. */
inline int portsDuProcessus()
{
    static const int base = [] {
        const int premier = choisirPortsLibres (quelmor::reseau::nombrePorts + 1);
        if (premier != 0)
            ::setenv ("QUELMOR_PORT_ESSAI", juce::String (premier).toRawUTF8(), 1);
        return premier;
    }();
    return base;
}

/** Whether `condition` comes true within the guard: for what another thread does at its own
    pace, such as a leader's frame handled on the message thread. */
template <typename Condition>
bool attendreQue (Condition condition)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds (garde);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() >= limite)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

/** Runs `f` on the message thread and waits for it, as a host would call the processor. */
inline void surFilDesMessages (std::function<void()> f)
{
    juce::WaitableEvent fait;
    juce::MessageManager::callAsync ([&] { f(); fait.signal(); });
    fait.wait (-1);
}

/** A processor created and destroyed on the message thread; its member pauses until `temps`
    moves on. */
class Instance
{
public:
    Instance() { surFilDesMessages ([this] { processeur = std::make_unique<SonadrinProcessor> (temps); }); }
    ~Instance() { detruire(); }

    void detruire()
    {
        surFilDesMessages ([this] { processeur.reset(); });
    }

    SonadrinProcessor* operator->() const { return processeur.get(); }
    SonadrinProcessor& operator*() const { return *processeur; }

    float valeur (const char* id) const { return processeur->parametres.getParameter (id)->getValue(); }

    void changerPiste (const juce::String& nom)
    {
        surFilDesMessages ([this, nom] {
            juce::AudioProcessor::TrackProperties p;
            p.name = nom;
            processeur->updateTrackProperties (p);
        });
    }

    const std::shared_ptr<AttenteManuelle> temps = std::make_shared<AttenteManuelle>();

private:
    std::unique_ptr<SonadrinProcessor> processeur;
};

/** One connection accepted by the stand-in leader. */
class Liaison
{
public:
    explicit Liaison (std::unique_ptr<juce::StreamingSocket> s) : socket (std::move (s)) {}

    /** The next message, or nothing when none came within `ms` or the other side closed. */
    std::optional<juce::var> recevoir (int ms = garde)
    {
        if (socket->waitUntilReady (true, ms) != 1)
            return std::nullopt;

        juce::uint32 entete[2] = {};
        if (socket->read (entete, sizeof (entete), true) != (int) sizeof (entete)
            || juce::ByteOrder::swapIfBigEndian (entete[0]) != quelmor::reseau::nombreMagique)
            return std::nullopt;

        juce::MemoryBlock charge (juce::ByteOrder::swapIfBigEndian (entete[1]));
        if (charge.getSize() > 0 && socket->read (charge.getData(), (int) charge.getSize(), true) != (int) charge.getSize())
            return std::nullopt;
        return quelmor::reseau::lire (charge);
    }

    /** True once something came within `ms`, left unread. */
    bool lisible (int ms = garde) { return socket->waitUntilReady (true, ms) == 1; }

    /** True when the other side closed or reset the connection within `ms`. */
    bool fermee (int ms = garde)
    {
        const int pret = socket->waitUntilReady (true, ms);
        if (pret <= 0)
            return pret < 0; // a reset shows as an error
        char octet;
        return socket->read (&octet, 1, false) <= 0;
    }

    void envoyer (const juce::String& json, juce::uint32 magique = quelmor::reseau::nombreMagique)
    {
        envoyerEntete (magique, (juce::uint32) json.getNumBytesAsUTF8());
        socket->write (json.toRawUTF8(), (int) json.getNumBytesAsUTF8());
    }

    /** A frame's header alone: its magic number and the payload length it announces. */
    void envoyerEntete (juce::uint32 magique, juce::uint32 longueur)
    {
        const juce::uint32 entete[2] = { juce::ByteOrder::swapIfBigEndian (magique), juce::ByteOrder::swapIfBigEndian (longueur) };
        socket->write (entete, sizeof (entete));
    }

    void fermer() { socket->close(); }

    /** Leaves as fermer() does, but keeps reading: fermee() then tells when the member has
        closed its side, having seen the leader go. */
    void fermerEnEcriture() { ::shutdown (socket->getRawSocketHandle(), SHUT_WR); }

private:
    std::unique_ptr<juce::StreamingSocket> socket;
};

/** A leader stand-in listening on one loopback port. */
class ChefDeTest
{
public:
    explicit ChefDeTest (int port) { ecoute = ecouteur.createListener (port, "127.0.0.1"); }

    bool ecoute = false;

    /** The next connection, or nothing within `ms`. */
    std::unique_ptr<Liaison> accepter (int ms = garde)
    {
        if (ecouteur.waitUntilReady (true, ms) != 1)
            return nullptr;
        std::unique_ptr<juce::StreamingSocket> s (ecouteur.waitForNextConnection());
        return s != nullptr ? std::make_unique<Liaison> (std::move (s)) : nullptr;
    }

private:
    juce::StreamingSocket ecouteur;
};
} // namespace essai

#pragma once

// Test helpers for the network: free ports, processors living on the message thread, and a
// leader stand-in that reads and writes raw frames on loopback sockets.

#include "processeur/SonadrinProcessor.h"
#include "reseau/Messages.h"
#include "tests/PortsLibres.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <optional>

namespace essai
{
/** Runs `f` on the message thread and waits for it, as a host would call the processor. */
inline void surFilDesMessages (std::function<void()> f)
{
    juce::WaitableEvent fait;
    juce::MessageManager::callAsync ([&] { f(); fait.signal(); });
    fait.wait (-1);
}

/** A processor created and destroyed on the message thread. */
class Instance
{
public:
    Instance() { surFilDesMessages ([this] { processeur = std::make_unique<SonadrinProcessor>(); }); }
    ~Instance() { detruire(); }

    void detruire()
    {
        surFilDesMessages ([this] { processeur.reset(); });
    }

    SonadrinProcessor* operator->() const { return processeur.get(); }

    float valeur (const char* id) const { return processeur->parametres.getParameter (id)->getValue(); }

    void changerPiste (const juce::String& nom)
    {
        surFilDesMessages ([this, nom] {
            juce::AudioProcessor::TrackProperties p;
            p.name = nom;
            processeur->updateTrackProperties (p);
        });
    }

private:
    std::unique_ptr<SonadrinProcessor> processeur;
};

/** One connection accepted by the stand-in leader. */
class Liaison
{
public:
    explicit Liaison (std::unique_ptr<juce::StreamingSocket> s) : socket (std::move (s)) {}

    /** The next message, or nothing when none came within `ms` or the other side closed. */
    std::optional<juce::var> recevoir (int ms = 5000)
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

    /** True when the other side closed or reset the connection within `ms`. */
    bool fermee (int ms = 5000)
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
    std::unique_ptr<Liaison> accepter (int ms = 5000)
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

#include "reseau/Liaison.h"

namespace quelmor::reseau
{
namespace
{
constexpr int tailleLecture = 4096;
// Milliseconds between two tries of a frame that found the send buffer full.
constexpr int pasEnvoi = 5;
} // namespace

Liaison::Liaison (std::unique_ptr<juce::StreamingSocket> s, int p) : socket (std::move (s)), patience (p)
{
    // JUCE sets the blocking mode with each read: an empty non-blocking read sets it before the
    // first write, so that a full send buffer shows as a short write instead of blocking.
    char rien = 0;
    socket->read (&rien, 0, false);
}

Liaison::~Liaison() { fermer(); }

bool Liaison::envoyer (const juce::MemoryBlock& trame, const std::function<bool()>& abandonner)
{
    const std::lock_guard<std::mutex> garde (verrou);
    const auto debut = juce::Time::getMillisecondCounter();
    auto* octets = static_cast<const char*> (trame.getData());
    auto reste = (int) trame.getSize();

    // The rest of a frame that did not fit is tried again after a short pause: waiting for room
    // with JUCE's waitUntilReady would contend with the receiving thread's wait for the socket's
    // one read lock, and fail at once.
    while (reste > 0 && ! coupee)
    {
        const int ecrits = socket->write (octets, reste);
        if (ecrits > 0)
        {
            octets += ecrits;
            reste -= ecrits;
        }
        else if ((int) (juce::Time::getMillisecondCounter() - debut) >= patience || (abandonner && abandonner()))
            couper();
        else
            juce::Thread::sleep (pasEnvoi);
    }
    return ! coupee;
}

bool Liaison::recevoir (int attente, const std::function<void (const juce::MemoryBlock&)>& traiter)
{
    if (coupee)
        return false;

    const int pret = socket->waitUntilReady (true, attente);
    if (pret == 0)
        return true;

    // Ready yet nothing to read: the other side has closed.
    char octets[tailleLecture];
    const int lus = pret > 0 ? socket->read (octets, (int) sizeof (octets), false) : -1;
    if (lus <= 0)
    {
        fermer();
        return false;
    }

    if (decodeur.recevoir (octets, (size_t) lus, traiter))
        return true;

    fermer();
    return false;
}

void Liaison::fermer()
{
    const std::lock_guard<std::mutex> garde (verrou);
    couper();
}

void Liaison::couper()
{
    coupee = true;
    socket->close();
}
} // namespace quelmor::reseau

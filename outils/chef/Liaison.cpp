#include "outils/chef/Liaison.h"
#include "reseau/Trames.h"

namespace quelmor::chef
{
Liaison::Liaison (std::unique_ptr<juce::StreamingSocket> s) : socket (std::move (s)) {}

Liaison::~Liaison() { fermer(); }

bool Liaison::envoyer (const juce::var& message)
{
    const auto octets = reseau::trame (message);
    const std::lock_guard<std::mutex> garde (verrou);
    if (coupee)
        return false;

    // Reads leave the socket non-blocking, so a full send buffer shows here as a short write.
    if (socket->write (octets.getData(), (int) octets.getSize()) != (int) octets.getSize())
        coupee = true;
    return ! coupee;
}

int Liaison::lire (void* ou, int taille, int attente)
{
    if (coupee)
        return -1;

    const int pret = socket->waitUntilReady (true, attente);
    if (pret <= 0)
        return pret;

    // Ready yet nothing to read: the other side has closed.
    const int lus = socket->read (ou, taille, false);
    return lus > 0 ? lus : -1;
}

void Liaison::fermer()
{
    const std::lock_guard<std::mutex> garde (verrou);
    coupee = true;
    socket->close();
}
} // namespace quelmor::chef

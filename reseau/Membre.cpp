#include "reseau/Membre.h"

#include "reseau/Liaison.h"
#include "reseau/Port.h"
#include "reseau/Trames.h"

namespace quelmor::reseau
{
namespace
{
class AttenteReelle : public Attente
{
public:
    void attendre (int ms) override { interruption.wait (ms); }
    void interrompre() override { interruption.signal(); }

private:
    juce::WaitableEvent interruption { true }; // never reset: a stopping member pauses no more
};
} // namespace

/** A connection to the leader and the thread that reads it. The reader takes no lock of the
    member's: the member may destroy the connection while holding its own. */
class Membre::Connexion : private juce::Thread
{
public:
    Connexion (Membre& proprietaire, std::unique_ptr<juce::StreamingSocket> socket)
        : juce::Thread ("Lecture Quelmor"), membre (proprietaire), liaison (std::move (socket), delaiEnvoi)
    {
        startThread();
    }

    // Closing wakes the reader at once.
    ~Connexion() override
    {
        liaison.fermer();
        stopThread (delaiArret);
    }

    // A member that is stopping does not wait for a leader that is not reading.
    bool envoyer (const juce::MemoryBlock& trame)
    {
        return liaison.envoyer (trame, [this] { return membre.threadShouldExit(); });
    }

    bool ouverte() const noexcept { return liaison.ouverte(); }

private:
    void run() override
    {
        const auto livrer = [this] (const juce::MemoryBlock& charge) { membre.livrer (charge); };
        while (! threadShouldExit() && liaison.recevoir (attenteLecture, livrer))
        {
        }
    }

    Membre& membre;
    Liaison liaison;
};

Membre::Membre (const juce::String& produit, const juce::String& role, const juce::String& version,
                std::shared_ptr<Attente> a)
    : juce::Thread ("Reseau Quelmor"), attente (a != nullptr ? std::move (a) : std::make_shared<AttenteReelle>())
{
    identite.id = nouvelIdentifiant();
    identite.produit = produit;
    identite.role = role;
    identite.version = version;
    garde->membre = this;
}

Membre::~Membre()
{
    {
        // Nothing from the leader reaches a member that is going.
        const std::lock_guard<std::mutex> verrou (garde->verrou);
        garde->membre = nullptr;
    }

    signalThreadShouldExit();
    attente->interrompre();
    stopThread (delaiArret);

    const std::lock_guard<std::mutex> verrou (verrouConnexion);
    connexion.reset();
}

void Membre::installer (const juce::String& logiciel, std::function<juce::var()> fournisseur, Regleurs setters)
{
    jassert (! isThreadRunning());
    identite.logiciel = logiciel;
    liste = std::move (fournisseur);
    regleurs = std::move (setters);
}

void Membre::demarrer()
{
    if (! isThreadRunning())
        startThread();
}

void Membre::changerPiste (const juce::String& nom)
{
    {
        const std::lock_guard<std::mutex> verrou (verrouConnexion);
        if (nom == nomPiste)
            return;
        nomPiste = nom;
    }

    envoyer (piste (nom));
}

juce::String Membre::lirePiste() const
{
    const std::lock_guard<std::mutex> verrou (verrouConnexion);
    return nomPiste;
}

void Membre::run()
{
    while (! threadShouldExit())
    {
        verifierConnexion();

        if (connecte)
            suivre();
        else
            chercher();
    }
}

void Membre::verifierConnexion()
{
    // The reader closes the connection when the leader leaves or breaks the framing, a send when
    // the leader stops reading: either way it counts as lost.
    const std::lock_guard<std::mutex> verrou (verrouConnexion);
    if (connecte && (connexion == nullptr || ! connexion->ouverte()))
        connecte = false;
}

void Membre::suivre()
{
    const auto listeActuelle = liste ? liste() : juce::var (juce::Array<juce::var>());
    const auto texte = enTexte (listeActuelle);

    if (texte != dernierEnvoi)
    {
        dernierEnvoi = texte;
        envoyer (parametres (listeActuelle));
    }

    attente->attendre (attenteConnecte);
}

void Membre::chercher()
{
    std::unique_ptr<Connexion> nouvelle;

    for (int i = 0; i < nombrePorts && nouvelle == nullptr && ! threadShouldExit(); ++i)
    {
        auto socket = std::make_unique<juce::StreamingSocket>();
        if (socket->connect ("127.0.0.1", portDeBase() + i, delaiConnexion))
            nouvelle = std::make_unique<Connexion> (*this, std::move (socket));
    }

    if (threadShouldExit())
        return;

    if (nouvelle == nullptr)
    {
        {
            const std::lock_guard<std::mutex> verrou (verrouConnexion);
            connexion.reset();
        }
        attente->attendre (attenteRecherche);
        return;
    }

    // The list in the greeting counts as sent: no "parametres" follows until it changes.
    const auto listeActuelle = liste ? liste() : juce::var (juce::Array<juce::var>());
    dernierEnvoi = enTexte (listeActuelle);

    {
        // Connecting and greeting under one hold of the lock: a track name reported meanwhile
        // either travels in the greeting or is sent after it, never before it.
        const std::lock_guard<std::mutex> verrou (verrouConnexion);
        connexion = std::move (nouvelle);
        connecte = true;
        envoyerVerrouille (trame (bonjour (identite, nomPiste, listeActuelle)));
    }
    attente->attendre (attenteConnecte);
}

void Membre::envoyer (const juce::var& message)
{
    const auto octets = trame (message);

    const std::lock_guard<std::mutex> verrou (verrouConnexion);
    if (connexion != nullptr && connecte)
        envoyerVerrouille (octets);
}

void Membre::envoyerVerrouille (const juce::MemoryBlock& octets)
{
    // The connection closes itself when the frame finds no room in time; the search starts again.
    if (! connexion->envoyer (octets))
        connecte = false;
}

void Membre::livrer (const juce::MemoryBlock& charge)
{
    juce::MessageManager::callAsync ([g = garde, charge] {
        const std::lock_guard<std::mutex> verrou (g->verrou);
        if (g->membre != nullptr)
            g->membre->recevoir (charge);
    });
}

void Membre::recevoir (const juce::MemoryBlock& charge)
{
    traiter (lire (charge), regleurs);
}
} // namespace quelmor::reseau

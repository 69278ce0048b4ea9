#include "reseau/Membre.h"

#include "reseau/Port.h"

namespace quelmor::reseau
{
class Membre::Connexion : public juce::InterprocessConnection
{
public:
    explicit Connexion (Membre& proprietaire)
        : InterprocessConnection (true, nombreMagique), membre (proprietaire)
    {
    }

    // Pending callbacks must not reach a half-destroyed object.
    ~Connexion() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override { membre.connecte = false; }
    void messageReceived (const juce::MemoryBlock& charge) override { membre.recevoir (charge); }

private:
    Membre& membre;
};

Membre::Membre (const juce::String& produit, const juce::String& role, const juce::String& version)
    : juce::Thread ("Reseau Quelmor")
{
    identite.id = nouvelIdentifiant();
    identite.produit = produit;
    identite.role = role;
    identite.version = version;
}

Membre::~Membre()
{
    signalThreadShouldExit();
    notify();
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
    // The connection's reader stops without any notification when a frame has the wrong magic
    // number or the leader half-closes; a connection that no longer reads counts as lost.
    const std::lock_guard<std::mutex> verrou (verrouConnexion);
    if (connecte && (connexion == nullptr || ! connexion->isConnected()))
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

    wait (attenteConnecte);
}

void Membre::chercher()
{
    std::unique_ptr<Connexion> nouvelle;

    for (int i = 0; i < nombrePorts && nouvelle == nullptr && ! threadShouldExit(); ++i)
    {
        auto essai = std::make_unique<Connexion> (*this);
        if (essai->connectToSocket ("127.0.0.1", portDeBase() + i, delaiConnexion))
            nouvelle = std::move (essai);
    }

    if (threadShouldExit())
        return;

    if (nouvelle == nullptr)
    {
        {
            const std::lock_guard<std::mutex> verrou (verrouConnexion);
            connexion.reset();
        }
        wait (attenteRecherche);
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
        envoyerVerrouille (bonjour (identite, nomPiste, listeActuelle));
    }
    wait (attenteConnecte);
}

void Membre::envoyer (const juce::var& message)
{
    const auto texte = enTexte (message);
    const juce::MemoryBlock charge (texte.toRawUTF8(), texte.getNumBytesAsUTF8());

    const std::lock_guard<std::mutex> verrou (verrouConnexion);
    if (connexion != nullptr && connecte)
        connexion->sendMessage (charge);
}

void Membre::envoyerVerrouille (const juce::var& message)
{
    const auto texte = enTexte (message);
    connexion->sendMessage (juce::MemoryBlock (texte.toRawUTF8(), texte.getNumBytesAsUTF8()));
}

void Membre::recevoir (const juce::MemoryBlock& charge)
{
    traiter (lire (charge), regleurs);
}
} // namespace quelmor::reseau

#include "Boucle.h"

#include "processeur/Parametres.h"
#include "reseau/Port.h"
#include "reseau/Trames.h"
#include "tests/Allocations.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace reseau = quelmor::reseau;
using essai::ChefDeTest;
using essai::Instance;

namespace
{
int base = 0;

/** The base port is read once per process: it is set before any member exists. */
class PortsDuProcessus : public ::testing::Environment
{
public:
    void SetUp() override
    {
        base = essai::choisirPortsLibres (reseau::nombrePorts + 1);
        ASSERT_NE (base, 0);
        ::setenv ("QUELMOR_PORT_ESSAI", juce::String (base).toRawUTF8(), 1);
        // JUCE's sockets write without masking SIGPIPE, and the test leaders hang up at will.
        std::signal (SIGPIPE, SIG_IGN);
    }
};

const auto* const environnement = ::testing::AddGlobalTestEnvironment (new PortsDuProcessus());

std::vector<juce::String> membres (const juce::var& objet)
{
    std::vector<juce::String> noms;
    if (auto* o = objet.getDynamicObject())
        for (const auto& p : o->getProperties())
            noms.push_back (p.name.toString());
    return noms;
}

/** The entry of one parameter in a list. */
juce::var entree (const juce::var& liste, const juce::String& id)
{
    for (const auto& e : *liste.getArray())
        if (e["id"].toString() == id)
            return e;
    return {};
}

/** A connected instance, its greeting read and answered. */
struct Connectee
{
    ChefDeTest chef { base };
    Instance instance;
    std::unique_ptr<essai::Liaison> liaison = chef.accepter();
    juce::var bonjour;

    Connectee()
    {
        if (liaison == nullptr)
            return;
        bonjour = liaison->recevoir().value_or (juce::var());
        liaison->envoyer (R"({"type":"bienvenue"})");
    }
};

constexpr int calme = 700; // well beyond one 250 ms poll
} // namespace

TEST (Port, LectureDeLaVariable)
{
    const struct { const char* valeur; int port; } cas[] = {
        { nullptr, 47860 }, { "", 47860 },       { "abc", 47860 },   { "1024", 47860 },
        { "-50000", 47860 }, { "1025", 1025 },   { "50000", 50000 }, { "50000abc", 50000 },
        { "65530", 65530 }, { "65531", 47860 }, // 65531 + 5 is no port
        { "99999999999999999999999999", 47860 },
    };
    for (const auto& c : cas)
        EXPECT_EQ (reseau::lirePortDeBase (c.valeur), c.port) << (c.valeur ? c.valeur : "(absente)");
}

TEST (Membre, BonjourPuisParametresSeulementApresUnChangement)
{
    Connectee c;
    ASSERT_NE (c.liaison, nullptr);

    const std::vector<juce::String> ordre { "type", "id", "plugin", "role", "version", "piste", "logiciel", "parametres" };
    EXPECT_EQ (membres (c.bonjour), ordre);
    EXPECT_EQ (c.bonjour["type"].toString(), "bonjour");
    EXPECT_TRUE (c.bonjour["id"].toString().containsOnly ("0123456789abcdef"));
    EXPECT_EQ (c.bonjour["id"].toString().length(), 32);
    EXPECT_EQ (c.bonjour["plugin"].toString(), "Sonadrin");
    EXPECT_EQ (c.bonjour["role"].toString(), "plugin");
    EXPECT_EQ (c.bonjour["version"].toString(), "1.0.0");
    EXPECT_EQ (c.bonjour["piste"].toString(), "");
    EXPECT_EQ (c.bonjour["id"].toString(), c.instance->membre.identifiant());
    ASSERT_TRUE (c.bonjour["parametres"].isArray());
    EXPECT_EQ (c.bonjour["parametres"].size(), 8);

    // The list in the greeting counts as sent.
    EXPECT_FALSE (c.liaison->recevoir (calme).has_value());

    c.instance->parametres.getParameter ("resonances")->setValueNotifyingHost (0.9f);
    const auto debut = std::chrono::steady_clock::now();
    const auto message = c.liaison->recevoir (3000);
    ASSERT_TRUE (message.has_value());
    EXPECT_LT (std::chrono::steady_clock::now() - debut, std::chrono::milliseconds (1500));
    EXPECT_EQ (membres (*message), (std::vector<juce::String> { "type", "parametres" }));
    EXPECT_EQ ((*message)["parametres"].size(), 8);
    EXPECT_NEAR ((double) entree ((*message)["parametres"], "resonances")["valeur"], 0.9, 1e-6);

    EXPECT_FALSE (c.liaison->recevoir (calme).has_value()); // one change, one message
}

TEST (Membre, ReglerDepuisLeChef)
{
    Connectee c;
    ASSERT_NE (c.liaison, nullptr);
    const auto normalise = [] (float brut) { return (brut - 25.0f) / (300.0f - 25.0f); };

    // Applied in turn on one connection; each result differs from the one before.
    const struct { const char* json; float attendu; } cas[] = {
        { R"({"type":"regler","parametre":"profondeur","valeur":2})", 1.0f },
        { R"({"type":"regler","parametre":"profondeur","brut":150,"valeur":1})", normalise (150.0f) },
        { R"({"type":"regler","parametre":"profondeur","brut":null,"valeur":0.25})", normalise (94.0f) }, // whole percents
        { R"({"type":"regler","parametre":"profondeur","brut":500})", 1.0f },
        { R"({"type":"regler","parametre":"profondeur","brut":-3})", 0.0f },
    };
    for (const auto& cas1 : cas)
    {
        c.liaison->envoyer (cas1.json);
        const auto echo = c.liaison->recevoir (3000);
        ASSERT_TRUE (echo.has_value()) << cas1.json;
        EXPECT_EQ ((*echo)["type"].toString(), "parametres");
        EXPECT_NEAR ((double) entree ((*echo)["parametres"], "profondeur")["valeur"], cas1.attendu, 1e-4) << cas1.json;
        EXPECT_NEAR (c.instance.valeur ("profondeur"), cas1.attendu, 1e-4) << cas1.json;
    }

    // Nothing the leader may send by mistake changes anything or ends the connection.
    for (const char* json : { R"({"type":"regler","parametre":"inconnu","valeur":0.5})",
                              R"({"type":"regler","valeur":0.5})", R"({"type":"autre","parametre":"profondeur","valeur":0.5})",
                              R"([1,2,3])", "pas du json", "" })
        c.liaison->envoyer (json);
    EXPECT_FALSE (c.liaison->recevoir (calme).has_value());
    EXPECT_NEAR (c.instance.valeur ("profondeur"), 0.0f, 1e-6);

    c.liaison->envoyer (R"({"type":"regler","parametre":"resonances","brut":0})");
    const auto echo = c.liaison->recevoir (3000);
    ASSERT_TRUE (echo.has_value());
    EXPECT_NEAR ((double) entree ((*echo)["parametres"], "resonances")["brut"], 0.0, 1e-6);
}

TEST (Membre, RevientAvecLeMemeIdentifiant)
{
    Connectee c;
    ASSERT_NE (c.liaison, nullptr);
    const auto id = c.bonjour["id"].toString();

    // Closed by the leader, then ended by a frame with the wrong magic number.
    for (const bool mauvaisNombre : { false, true })
    {
        if (mauvaisNombre)
        {
            c.liaison->envoyer (R"({"type":"bienvenue"})", 0x12345678);
            EXPECT_TRUE (c.liaison->fermee()) << "the member keeps a connection it can no longer read";
        }
        else
            c.liaison->fermer();

        c.liaison = c.chef.accepter (6000);
        ASSERT_NE (c.liaison, nullptr);
        const auto bonjour = c.liaison->recevoir();
        ASSERT_TRUE (bonjour.has_value());
        EXPECT_EQ ((*bonjour)["type"].toString(), "bonjour");
        EXPECT_EQ ((*bonjour)["id"].toString(), id);
    }

    // The connection works again.
    c.instance->parametres.getParameter ("haut")->setValueNotifyingHost (0.5f);
    const auto message = c.liaison->recevoir (3000);
    ASSERT_TRUE (message.has_value());
    EXPECT_EQ ((*message)["type"].toString(), "parametres");
}

TEST (Membre, EnteteAbusiveFermeeSansRienAllouer)
{
    Connectee c;
    ASSERT_NE (c.liaison, nullptr);

    // The header alone: whatever it announces never comes.
    const struct { const char* nom; juce::uint32 magique, longueur; } cas[] = {
        { "DeuxGio", reseau::nombreMagique, 0x7FFFFFFFu }, // the most a signed length can say
        { "UnOctetDeTrop", reseau::nombreMagique, reseau::chargeMaximum + 1 },
        { "MauvaiseMagie", 0x12345678u, 0x7FFFFFFFu },
    };
    for (const auto& cas1 : cas)
    {
        SCOPED_TRACE (cas1.nom);
        compteur::plusGrande = 0;
        c.liaison->envoyerEntete (cas1.magique, cas1.longueur);
        EXPECT_TRUE (c.liaison->fermee()) << "the member waits for the announced payload";
        EXPECT_LT (compteur::plusGrande.load(), (size_t) cas1.longueur);

        c.liaison = c.chef.accepter (6000);
        ASSERT_NE (c.liaison, nullptr);
        const auto bonjour = c.liaison->recevoir();
        ASSERT_TRUE (bonjour.has_value());
        EXPECT_EQ ((*bonjour)["type"].toString(), "bonjour");
        EXPECT_EQ ((*bonjour)["id"].toString(), c.bonjour["id"].toString());
    }
}

TEST (Membre, ChercheParmiLesSixPorts)
{
    const struct { int decalage; bool atteint; } cas[] = { { 3, true }, { 5, true }, { reseau::nombrePorts, false } };
    for (const auto& c : cas)
    {
        ChefDeTest chef (base + c.decalage);
        ASSERT_TRUE (chef.ecoute);
        Instance instance;
        // A full search and the pause after it take at most 1.5 s + 2 s.
        const auto liaison = chef.accepter (c.atteint ? 5000 : 4000);
        EXPECT_EQ (liaison != nullptr, c.atteint) << "base + " << c.decalage;
        if (liaison != nullptr)
        {
            EXPECT_EQ (liaison->recevoir().value_or (juce::var())["type"].toString(), "bonjour");
        }
    }
}

TEST (Membre, NomDePiste)
{
    Instance instance;

    // Reported while no leader listens: only stored; an empty name (none known) changes nothing.
    instance.changerPiste ("Voix lead");
    instance.changerPiste ({});
    EXPECT_EQ (instance->membre.lirePiste(), "Voix lead");

    ChefDeTest chef (base);
    const auto liaison = chef.accepter (5000);
    ASSERT_NE (liaison, nullptr);
    const auto bonjour = liaison->recevoir();
    ASSERT_TRUE (bonjour.has_value());
    EXPECT_EQ ((*bonjour)["piste"].toString(), "Voix lead");
    EXPECT_FALSE (liaison->recevoir (calme).has_value());

    instance.changerPiste ("Voix lead");
    EXPECT_FALSE (liaison->recevoir (calme).has_value());

    instance.changerPiste (juce::CharPointer_UTF8 ("Chœurs"));
    const auto message = liaison->recevoir();
    ASSERT_TRUE (message.has_value());
    EXPECT_EQ (membres (*message), (std::vector<juce::String> { "type", "piste" }));
    EXPECT_EQ ((*message)["piste"].toString(), juce::String (juce::CharPointer_UTF8 ("Chœurs")));
    EXPECT_FALSE (liaison->recevoir (calme).has_value());
}

namespace
{
/** A port whose connection attempts hang until they time out: it listens, but its queue of
    connections waiting to be accepted is full, so new ones are never answered. */
class PortMuet
{
public:
    explicit PortMuet (int port)
    {
        sockaddr_in adresse {};
        adresse.sin_family = AF_INET;
        adresse.sin_port = htons ((uint16_t) port);
        adresse.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        ecouteur = ::socket (AF_INET, SOCK_STREAM, 0);
        ok = ::bind (ecouteur, (sockaddr*) &adresse, sizeof (adresse)) == 0 && ::listen (ecouteur, 0) == 0;
        for (int i = 0; ok && i < 2; ++i)
        {
            remplissage.push_back (::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
            ::connect (remplissage.back(), (sockaddr*) &adresse, sizeof (adresse));
        }
    }

    ~PortMuet()
    {
        for (int s : remplissage)
            ::close (s);
        ::close (ecouteur);
    }

    bool ok = false;

private:
    int ecouteur = -1;
    std::vector<int> remplissage;
};
} // namespace

TEST (Membre, DetruitPendantLaRecherche)
{
    // Every attempt on these ports waits for its whole time-out, so the search is slow.
    std::vector<std::unique_ptr<PortMuet>> muets;
    for (int i = 0; i < reseau::nombrePorts; ++i)
    {
        muets.push_back (std::make_unique<PortMuet> (base + i));
        ASSERT_TRUE (muets.back()->ok);
    }

    for (const int attente : { 0, 100, 400, 1300, 2500 })
    {
        Instance instance;
        std::this_thread::sleep_for (std::chrono::milliseconds (attente));
        const auto debut = std::chrono::steady_clock::now();
        instance.detruire();
        EXPECT_LT (std::chrono::steady_clock::now() - debut, std::chrono::milliseconds (3000)) << attente << " ms";
    }
}

namespace
{
/** What JUCE logs while it is installed: a thread that it had to kill says so there. */
class Journal : public juce::Logger
{
public:
    Journal() { juce::Logger::setCurrentLogger (this); }
    ~Journal() override { juce::Logger::setCurrentLogger (nullptr); }

    bool contient (const juce::String& texte) const
    {
        const std::lock_guard<std::mutex> garde (verrou);
        return lignes.joinIntoString ("\n").contains (texte);
    }

private:
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> garde (verrou);
        lignes.add (message);
    }

    mutable std::mutex verrou;
    juce::StringArray lignes;
};

/** A host call that blocks for good would hang the test: the alarm ends it as a failure. */
struct Alarme
{
    explicit Alarme (unsigned secondes) { ::alarm (secondes); }
    ~Alarme() { ::alarm (0); }
};

template <typename Action>
std::chrono::steady_clock::duration duree (Action&& action)
{
    const auto debut = std::chrono::steady_clock::now();
    action();
    return std::chrono::steady_clock::now() - debut;
}
} // namespace

TEST (Membre, UnChefQuiNeLitPlusNeBloqueJamaisLHote)
{
    const Alarme alarme (120);
    const auto borne = std::chrono::milliseconds (3000); // generous: the member gives up after about a second

    for (const bool accueille : { false, true })
    {
        SCOPED_TRACE (accueille ? "greeted" : "not greeted");
        Journal journal;
        ChefDeTest chef (base);
        Instance instance;
        const auto premiere = chef.accepter();
        ASSERT_NE (premiere, nullptr);
        if (accueille)
        {
            ASSERT_TRUE (premiere->recevoir().has_value());
            premiere->envoyer (R"({"type":"bienvenue"})");
        }

        // The leader reads nothing more. Long track names fill the connection in a few frames;
        // then the host's or the member's send finds no room, and the member drops the leader.
        const auto nom = juce::String::repeatedString ("x", 1 << 15);
        std::unique_ptr<essai::Liaison> seconde;
        for (int i = 0; seconde == nullptr && i < 60; ++i)
        {
            EXPECT_LT (duree ([&] {
                essai::surFilDesMessages ([&] {
                    for (int k = 0; k < 10; ++k)
                        instance->parametres.getParameter ("resonances")->setValueNotifyingHost ((float) ((i + k) % 10) / 10.0f);
                });
                instance.changerPiste (nom + juce::String (i));
            }), borne) << i;
            seconde = chef.accepter (100);
        }
        ASSERT_NE (seconde, nullptr) << "the member keeps a leader that reads nothing";
        const auto bonjour = seconde->recevoir();
        ASSERT_TRUE (bonjour.has_value());
        EXPECT_EQ ((*bonjour)["type"].toString(), "bonjour");
        EXPECT_EQ ((*bonjour)["id"].toString(), instance->membre.identifiant());

        // A name larger than all of a connection's buffers: this rename stalls the host's send,
        // and the greeting on the member's next connection stalls its own thread, which is
        // then told to stop.
        EXPECT_LT (duree ([&] { instance.changerPiste (juce::String::repeatedString ("y", 900000)); }), borne);
        std::this_thread::sleep_for (std::chrono::milliseconds (400));
        EXPECT_LT (duree ([&] { instance.detruire(); }), borne);
        EXPECT_FALSE (journal.contient ("killing thread")) << "the member's thread did not end by itself";
    }
}

#include "tests/processeur/Boucle.h"

#include "processeur/parametres/Parametres.h"
#include "reseau/Port.h"
#include "reseau/Trames.h"
#include "tests/Allocations.h"
#include "commun/Version.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <mutex>
#include <string>
#include <vector>

namespace reseau = quelmor::reseau;
using essai::ChefDeTest;
using essai::Instance;

namespace
{
int base = 0;

/** The members' ports are the process's: they are picked before any member exists. */
class PortsDuProcessus : public ::testing::Environment
{
public:
    void SetUp() override
    {
        base = essai::portsDuProcessus();
        ASSERT_NE (base, 0);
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
    if (const auto* entrees = liste.getArray())
        for (const auto& e : *entrees)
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

// Milliseconds of the member's pauses: between two polls of the list while connected, and
// between two searches.
constexpr int sondage = 250;
constexpr int recherche = 2000;

/** The member has just lost its connection: its next round finds the leader again and greets
    it under the same identifier. */
void reconnecter (Connectee& c)
{
    EXPECT_EQ (c.instance.temps->tour(), sondage);
    c.liaison = c.chef.accepter();
    ASSERT_NE (c.liaison, nullptr);
    const auto bonjour = c.liaison->recevoir();
    ASSERT_TRUE (bonjour.has_value());
    EXPECT_EQ ((*bonjour)["type"].toString(), "bonjour");
    EXPECT_EQ ((*bonjour)["id"].toString(), c.bonjour["id"].toString());
}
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
    EXPECT_EQ (c.bonjour["version"].toString(), quelmor::version);
    EXPECT_EQ (c.bonjour["piste"].toString(), "");
    EXPECT_EQ (c.bonjour["id"].toString(), c.instance->membre.identifiant());
    ASSERT_TRUE (c.bonjour["parametres"].isArray());
    EXPECT_EQ (c.bonjour["parametres"].size(), 8);

    // The list in the greeting counts as sent: polls without a change send nothing, so the next
    // message is the one the change brings, at the very next poll.
    auto& temps = *c.instance.temps;
    EXPECT_EQ (temps.pause(), sondage);
    for (const float valeur : { 0.9f, 0.3f })
    {
        SCOPED_TRACE (valeur);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (temps.tour(), sondage);

        c.instance->parametres.getParameter ("resonances")->setValueNotifyingHost (valeur);
        EXPECT_EQ (temps.tour(), sondage);
        const auto message = c.liaison->recevoir();
        ASSERT_TRUE (message.has_value());
        EXPECT_EQ (membres (*message), (std::vector<juce::String> { "type", "parametres" }));
        EXPECT_EQ ((*message)["parametres"].size(), 8);
        EXPECT_NEAR ((double) entree ((*message)["parametres"], "resonances")["valeur"], valeur, 1e-6);
    }
}

TEST (Membre, ReglerDepuisLeChef)
{
    Connectee c;
    ASSERT_NE (c.liaison, nullptr);
    auto& temps = *c.instance.temps;
    ASSERT_EQ (temps.pause(), sondage);
    const auto normalise = [] (float brut) { return (brut - 25.0f) / (300.0f - 25.0f); };

    // Applied in turn on one connection; each result differs from the one before, and goes back
    // to the leader with the next poll.
    const struct { const char* json; float attendu; } cas[] = {
        { R"({"type":"regler","parametre":"profondeur","valeur":2})", 1.0f },
        { R"({"type":"regler","parametre":"profondeur","brut":150,"valeur":1})", normalise (150.0f) },
        { R"({"type":"regler","parametre":"profondeur","brut":null,"valeur":0.25})", normalise (94.0f) }, // whole percents
        { R"({"type":"regler","parametre":"profondeur","brut":500})", 1.0f },
        { R"({"type":"regler","parametre":"profondeur","brut":-3})", 0.0f },
    };
    for (const auto& cas1 : cas)
    {
        SCOPED_TRACE (cas1.json);
        c.liaison->envoyer (cas1.json);
        EXPECT_TRUE (essai::attendreQue ([&] { return std::abs (c.instance.valeur ("profondeur") - cas1.attendu) < 1e-4f; }))
            << c.instance.valeur ("profondeur");

        EXPECT_EQ (temps.tour(), sondage);
        const auto echo = c.liaison->recevoir();
        ASSERT_TRUE (echo.has_value());
        EXPECT_EQ ((*echo)["type"].toString(), "parametres");
        EXPECT_NEAR ((double) entree ((*echo)["parametres"], "profondeur")["valeur"], cas1.attendu, 1e-4);
    }

    // Nothing the leader may send by mistake changes anything or ends the connection: the frame
    // after these is still read, and its echo is the first message since.
    for (const char* json : { R"({"type":"regler","parametre":"inconnu","valeur":0.5})",
                              R"({"type":"regler","valeur":0.5})", R"({"type":"autre","parametre":"profondeur","valeur":0.5})",
                              R"([1,2,3])", "pas du json", "" })
        c.liaison->envoyer (json);
    c.liaison->envoyer (R"({"type":"regler","parametre":"resonances","brut":0})");
    auto* const resonances = c.instance->parametres.getRawParameterValue ("resonances");
    EXPECT_TRUE (essai::attendreQue ([&] { return resonances->load() == 0.0f; })) << resonances->load();

    EXPECT_EQ (temps.tour(), sondage);
    const auto echo = c.liaison->recevoir();
    ASSERT_TRUE (echo.has_value());
    EXPECT_EQ ((*echo)["type"].toString(), "parametres");
    EXPECT_NEAR ((double) entree ((*echo)["parametres"], "resonances")["brut"], 0.0, 1e-6);
    EXPECT_NEAR ((double) entree ((*echo)["parametres"], "profondeur")["valeur"], 0.0, 1e-6);
    EXPECT_NEAR (c.instance.valeur ("profondeur"), 0.0f, 1e-6);
}

TEST (Membre, RevientAvecLeMemeIdentifiant)
{
    Connectee c;
    ASSERT_NE (c.liaison, nullptr);
    auto& temps = *c.instance.temps;
    ASSERT_EQ (temps.pause(), sondage);

    // Left by the leader, then ended by a frame with the wrong magic number.
    for (const bool mauvaisNombre : { false, true })
    {
        SCOPED_TRACE (mauvaisNombre ? "wrong magic number" : "leader left");
        if (mauvaisNombre)
            c.liaison->envoyer (R"({"type":"bienvenue"})", 0x12345678);
        else
            c.liaison->fermerEnEcriture();
        EXPECT_TRUE (c.liaison->fermee()) << "the member keeps a connection it can no longer read";

        // Its next round finds the connection lost and the leader again at the first search.
        ASSERT_NO_FATAL_FAILURE (reconnecter (c));
    }

    // The connection works again.
    c.instance->parametres.getParameter ("haut")->setValueNotifyingHost (0.5f);
    EXPECT_EQ (temps.tour(), sondage);
    const auto message = c.liaison->recevoir();
    ASSERT_TRUE (message.has_value());
    EXPECT_EQ ((*message)["type"].toString(), "parametres");
}

TEST (Membre, EnteteAbusiveFermeeSansRienAllouer)
{
    Connectee c;
    ASSERT_NE (c.liaison, nullptr);
    auto& temps = *c.instance.temps;
    ASSERT_EQ (temps.pause(), sondage);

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

        ASSERT_NO_FATAL_FAILURE (reconnecter (c));
    }
}

TEST (Membre, ChercheParmiLesSixPorts)
{
    // A search tries each port in turn before the member pauses: found, it polls every 250 ms;
    // else it searches again after 2 s.
    const struct { int decalage; bool atteint; } cas[] = { { 3, true }, { 5, true }, { reseau::nombrePorts, false } };
    for (const auto& c : cas)
    {
        SCOPED_TRACE ("base + " + std::to_string (c.decalage));
        ChefDeTest chef (base + c.decalage);
        ASSERT_TRUE (chef.ecoute);
        Instance instance;
        if (c.atteint)
        {
            EXPECT_EQ (instance.temps->pause(), sondage);
            const auto liaison = chef.accepter();
            ASSERT_NE (liaison, nullptr);
            EXPECT_EQ (liaison->recevoir().value_or (juce::var())["type"].toString(), "bonjour");
        }
        else
        {
            // The search is over once the member pauses: a connection would already be waiting.
            EXPECT_EQ (instance.temps->pause(), recherche);
            EXPECT_EQ (instance.temps->tour(), recherche);
            EXPECT_EQ (chef.accepter (0), nullptr);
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

    // The leader appears while the member waits to search again: the next search finds it.
    EXPECT_EQ (instance.temps->pause(), recherche);
    ChefDeTest chef (base);
    EXPECT_EQ (instance.temps->tour(), sondage);
    const auto liaison = chef.accepter();
    ASSERT_NE (liaison, nullptr);
    const auto bonjour = liaison->recevoir();
    ASSERT_TRUE (bonjour.has_value());
    EXPECT_EQ ((*bonjour)["piste"].toString(), "Voix lead");

    // The name already known is not sent again: the next message is the new name.
    instance.changerPiste ("Voix lead");
    instance.changerPiste (juce::CharPointer_UTF8 ("Chœurs"));
    const auto message = liaison->recevoir();
    ASSERT_TRUE (message.has_value());
    EXPECT_EQ (membres (*message), (std::vector<juce::String> { "type", "piste" }));
    EXPECT_EQ ((*message)["piste"].toString(), juce::String (juce::CharPointer_UTF8 ("Chœurs")));

    // One name, one message: the next one is the list changed after it.
    instance->parametres.getParameter ("bas")->setValueNotifyingHost (0.5f);
    EXPECT_EQ (instance.temps->tour(), sondage);
    const auto suivant = liaison->recevoir();
    ASSERT_TRUE (suivant.has_value());
    EXPECT_EQ ((*suivant)["type"].toString(), "parametres");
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

        // Reusable like any leader's port: an earlier test's connection that the leader closed
        // first leaves the port in TIME_WAIT for a minute, and a plain bind would fail.
        ecouteur = ::socket (AF_INET, SOCK_STREAM, 0);
        const int oui = 1;
        ok = ::setsockopt (ecouteur, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof (oui)) == 0
          && ::bind (ecouteur, (sockaddr*) &adresse, sizeof (adresse)) == 0 && ::listen (ecouteur, 0) == 0;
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
} // namespace

TEST (Membre, DetruitPendantLaRecherche)
{
    const Alarme alarme (120);

    // Every attempt on these ports waits for its whole time-out, so a search is slow.
    std::vector<std::unique_ptr<PortMuet>> muets;
    for (int i = 0; i < reseau::nombrePorts; ++i)
    {
        muets.push_back (std::make_unique<PortMuet> (base + i));
        ASSERT_TRUE (muets.back()->ok) << "base + " << i;
    }

    // Destroyed in its first search, in the pause after it, and as the next search begins.
    for (const int pauses : { 0, 1, 2 })
    {
        SCOPED_TRACE (pauses);
        Journal journal;
        Instance instance;
        if (pauses > 0)
        {
            EXPECT_EQ (instance.temps->pause(), recherche);
        }
        if (pauses > 1)
        {
            EXPECT_TRUE (instance.temps->finir());
        }
        instance.detruire();
        EXPECT_FALSE (journal.contient ("killing thread")) << "the member's thread did not end by itself";
    }
}

TEST (Membre, UnChefQuiNeLitPlusNeBloqueJamaisLHote)
{
    const Alarme alarme (120);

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
        // then the host's or the member's send finds no room in the time it allows, the member
        // drops the leader, and the round after that connects again.
        const auto nom = juce::String::repeatedString ("x", 1 << 15);
        std::unique_ptr<essai::Liaison> seconde;
        for (int i = 0; seconde == nullptr && i < 60; ++i)
        {
            essai::surFilDesMessages ([&] {
                for (int k = 0; k < 10; ++k)
                    instance->parametres.getParameter ("resonances")->setValueNotifyingHost ((float) ((i + k) % 10) / 10.0f);
            });
            instance.changerPiste (nom + juce::String (i));
            EXPECT_EQ (instance.temps->tour(), sondage) << i;
            seconde = chef.accepter (100);
        }
        ASSERT_NE (seconde, nullptr) << "the member keeps a leader that reads nothing";
        const auto bonjour = seconde->recevoir();
        ASSERT_TRUE (bonjour.has_value());
        EXPECT_EQ ((*bonjour)["type"].toString(), "bonjour");
        EXPECT_EQ ((*bonjour)["id"].toString(), instance->membre.identifiant());

        // A name larger than all of a connection's buffers: this rename stalls the host's send
        // until the member drops the leader, and the greeting on the member's next connection
        // stalls its own thread, which is then told to stop.
        instance.changerPiste (juce::String::repeatedString ("y", 900000));
        EXPECT_TRUE (instance.temps->finir());
        const auto troisieme = chef.accepter();
        ASSERT_NE (troisieme, nullptr);
        EXPECT_TRUE (troisieme->lisible()) << "no greeting";
        instance.detruire();
        EXPECT_FALSE (journal.contient ("killing thread")) << "the member's thread did not end by itself";
    }
}

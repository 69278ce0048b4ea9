/*
 * Exercises the leader console at two levels: direct calls to its command parser, its directory of
 * instances and its text formatting, then tests that run the console as a program of its own. In
 * the latter, commands are typed into it and its output is read, while bare TCP sockets play the
 * members. A member connects, reads the welcome, sends its greeting, and counts as an instance
 * once the console has printed its arrival line. Tests wait for such printed lines before their
 * next step, since the console works in parallel with them. Instance numbers follow the order of
 * arrival, so the order in which members are introduced decides which number a command must name.
 */
#include "outils/chef/Affichage.h"
#include "outils/chef/Annuaire.h"
#include "outils/chef/Commandes.h"

#include "reseau/Messages.h"

#include "Console.h"
#include "tests/PortsLibres.h"
#include "tests/reseau/TramesALaMain.h"
#include "commun/Version.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace chef = quelmor::chef;
namespace reseau = quelmor::reseau;

using essai::Console;
using essai::dans;
using essai::delai;
using essai::fr;
using essai::Horloge;
using essai::lire32;
using essai::magie;
using essai::maximum;
using essai::trame;

namespace
{
using Genre = chef::Commande::Genre;

// Milliseconds left before the deadline, in the form poll() takes. The clamp to 0 matters: a
// deadline passed 20 ms ago would give -20, and poll() waits without limit on a negative timeout.
int resteMs (Horloge::time_point limite)
{
    return (int) juce::jmax<long long> (0, std::chrono::duration_cast<std::chrono::milliseconds> (limite - Horloge::now()).count());
}

std::string json (const juce::var& message) { return reseau::enTexte (message).toStdString(); }

// Builds a 32-character ID from 24 copies of the digit and the number as eight hex digits: ('9',
// 2) gives 24 nines, then 00000002. IDs made from the same digit therefore share their first eight
// characters, the part the console prints. The padding keeps the length at 32, because exactly
// eight characters are replaced by eight.
std::string identifiant (char chiffre, int numero = 0)
{
    auto id = std::string (32, chiffre);
    id.replace (24, 8, juce::String::toHexString (numero).paddedLeft ('0', 8).toStdString());
    return id;
}

// Makes one entry of a parameter list. Nothing is derived here: the caller must pass a normalised
// value, a raw value and a display text that agree with one another.
juce::var entree (const char* id, const char* nom, double valeur, double brut, const juce::String& texte)
{
    // The object is reference-counted. The returned var takes its own reference, so the object
    // outlives this local pointer.
    juce::DynamicObject::Ptr o (new juce::DynamicObject());
    o->setProperty ("id", id);
    o->setProperty ("nom", fr (nom));
    o->setProperty ("valeur", valeur);
    o->setProperty ("brut", brut);
    o->setProperty ("texte", texte);
    o->setProperty ("pas", 0);
    return juce::var (o.get());
}

/** The eight parameters, shaped as the plug-in sends them; "profondeur" goes 0 … 250 %. */
juce::var listeParametres (double profondeur)
{
    // Only the depth varies between tests. 150 gives the normalised value 150 / 250 = 0.6 and the
    // text "150 %"; the cast to int drops decimals, so pass whole numbers if text and raw value
    // are to agree.
    return juce::Array<juce::var> {
        entree ("resonances", "Résonances", 0.5, 50.0, "50"),
        entree ("equilibre", "Équilibre", 0.5, 50.0, "50"),
        entree ("brillance", "Brillance", 0.5, 0.0, "0"),
        entree ("retrait", "Retrait", 0.0, 0.0, "non"),
        entree ("mode", "Mode", 0.0, 0.0, "Voix"),
        entree ("profondeur", "Profondeur", profondeur / 250.0, profondeur, juce::String ((int) profondeur) + " %"),
        entree ("bas", "Bas", 0.0, 20.0, "20 Hz"),
        entree ("haut", "Haut", 1.0, 20000.0, "20 kHz"),
    };
}

// The greeting that turns a connection into an instance. It carries the ID, the track name, the
// host name and a full parameter list, so "voir" has something to show before a separate list is
// sent.
juce::var bonjour (const std::string& id, const juce::String& piste, const juce::String& logiciel = fr ("Hôte d'essai"),
                   double profondeur = 100.0)
{
    return reseau::bonjour ({ id, "Sonadrin", "plugin", quelmor::version, logiciel }, piste, listeParametres (profondeur));
}


//==============================================================================
/** A member made of a bare loopback socket, so that it can misbehave in every way. */
class FauxMembre
{
public:
    // Connects at once and blocks until that succeeds or fails. A failure raises nothing: it shows
    // only in `connecte`, which the caller has to check.
    explicit FauxMembre (int port, const char* adresse = "127.0.0.1")
    {
        // Close-on-exec keeps this descriptor out of programs started later. An inherited copy
        // would hold the connection open after fermer(), and the console would not see the member
        // leave.
        fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons ((uint16_t) port);
        inet_pton (AF_INET, adresse, &a.sin_addr);
        // The descriptor is tested first, so connect() is not tried on a socket that could not be
        // made.
        connecte = fd >= 0 && ::connect (fd, (sockaddr*) &a, sizeof (a)) == 0;
    }

    // Harmless after an explicit fermer() or claquer(), since both leave the descriptor at -1.
    ~FauxMembre() { fermer(); }

    // Sends the bytes exactly as given, which lets tests write broken frames or pieces of one.
    // True means the kernel took them, not that the console has read them.
    bool envoyer (const std::string& octets)
    {
        for (size_t fait = 0; fait < octets.size();)
        {
            // send() may take only part of the data, so the loop goes on from what was accepted.
            // MSG_NOSIGNAL turns a connection closed by the other side into an error return
            // instead of a SIGPIPE.
            const auto n = ::send (fd, octets.data() + fait, octets.size() - fait, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            fait += (size_t) n;
        }
        return true;
    }

    // Sends a well-formed frame: the message as JSON text, with the header that trame() puts
    // before it.
    bool envoyer (const juce::var& message) { return envoyer (trame (json (message))); }

    /** The next frame's message; nothing when none came in time. Its raw text stays in `dernier`. */
    std::optional<juce::var> recevoir (int ms = delai)
    {
        // One deadline covers header and payload together, so a frame that trickles in cannot
        // stretch the wait beyond `ms`.
        const auto limite = dans (ms);
        char entete[8];
        if (! lire (entete, sizeof (entete), limite))
            return std::nullopt;
        EXPECT_EQ (lire32 (entete), magie);
        const auto longueur = lire32 (entete + 4);
        // Checked before the buffer is sized: the length comes off the wire and, being 32 bits,
        // could ask for almost 4 GiB.
        if (longueur > maximum)
        {
            ADD_FAILURE() << "frame of " << longueur << " bytes";
            return std::nullopt;
        }
        // Sizes the buffer that the payload is read into. For a length of 0 the read below
        // succeeds at once without touching the socket.
        dernier.assign (longueur, '\0');
        if (! lire (dernier.data(), longueur, limite))
            return std::nullopt;
        // Text that is not valid JSON comes back as a void var inside a filled optional. A result
        // therefore proves that a frame came, not that it held an object.
        return juce::JSON::parse (juce::String::fromUTF8 (dernier.data(), (int) longueur));
    }

    /** Whether the chef closes this connection in time; whatever else still comes is skipped. */
    bool fermeeParLeChef (int ms = delai)
    {
        const auto limite = dans (ms);
        char octets[4096];
        // Both an orderly close (0) and a reset (-1) count as closed. The reset has to count,
        // because a TCP stack may answer with one when a socket is closed while received bytes are
        // still unread, as after a refused frame.
        while (lisible (limite))
            if (::recv (fd, octets, sizeof (octets), 0) <= 0)
                return true;
        return false;
    }

    void fermer()
    {
        // The guard and the -1 below make repeated calls harmless. Without them a second close
        // could hit a descriptor number that has since been given to something else.
        if (fd >= 0)
            ::close (fd);
        fd = -1;
    }

    /** Leaves with a reset instead of an orderly close. */
    void claquer()
    {
        // Lingering switched on with a time of 0 makes close() drop the connection with a TCP
        // reset. The option has to be set before the close for that to happen.
        const linger sansAttente { 1, 0 };
        setsockopt (fd, SOL_SOCKET, SO_LINGER, &sansAttente, sizeof (sansAttente));
        fermer();
    }

    /** The next message's type, for the many places that need no more. */
    juce::String typeRecu()
    {
        // Consumes one message. "(rien)" stands for a timeout, so a failed comparison shows that
        // nothing came; a message without a type gives an empty text instead.
        const auto recu = recevoir();
        return recu ? (*recu)["type"].toString() : juce::String ("(rien)");
    }

    // The outcome of the constructor's connect(). It does not turn false when the connection is
    // closed later.
    bool connecte = false;
    std::string dernier;

private:
    // Waits until recv() would not block. poll() also wakes for a hang-up or an error, which the
    // recv() that follows then reports.
    bool lisible (Horloge::time_point limite)
    {
        pollfd p { fd, POLLIN, 0 };
        return ::poll (&p, 1, resteMs (limite)) > 0;
    }

    // Reads exactly `taille` bytes, over several recv() calls if need be. On failure the bytes
    // already taken are gone, so the stream no longer stands at the start of a frame.
    bool lire (char* ou, size_t taille, Horloge::time_point limite)
    {
        while (taille > 0)
        {
            if (! lisible (limite))
                return false;
            const auto n = ::recv (fd, ou, taille, 0);
            if (n <= 0)
                return false;
            ou += n;
            taille -= (size_t) n;
        }
        return true;
    }

    int fd = -1;
};

//==============================================================================
class ConsoleChef : public ::testing::Test
{
protected:
    // A chef that died must fail the test on its closed pipe, not kill the test with SIGPIPE.
    static void SetUpTestSuite() { signal (SIGPIPE, SIG_IGN); }

    // A fatal assertion only leaves the function it stands in. The wrapper makes a failure inside
    // choisirBase() end SetUp() too, and the test body is then not run.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE (choisirBase()); }

    void choisirBase()
    {
        base = essai::choisirPortsLibres (7);
        ASSERT_NE (base, 0) << "no seven free consecutive ports";
    }

    /** A console listening on base + decalage once `occuper` holds the ports below it. Another
        program may take a chosen port between the choice and the console's start, which is no
        fault of the console's: then it starts again on fresh ports, a few times at most. */
    template <typename Occuper>
    void demarrerSur (int decalage, Occuper occuper)
    {
        constexpr int essais = 5;
        for (int essai = 1;; ++essai)
        {
            // Runs on every try, because a retry has a new `base` and the ports to hold are then
            // different ones.
            occuper();
            console = std::make_unique<Console> (base);
            port = console->port();
            if (port == base + decalage)
                return;
            // The output has to be collected before the reset below destroys the console it comes
            // from.
            const auto raison = console->sortie() + "\n" + console->erreurs();
            console.reset();
            // Fails on the fifth try, when 5 < 5 is false, and returns with no console. Callers
            // therefore wrap the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_LT (essai, essais) << "the console never listened on base + " << decalage << " in " << essais
                                      << " tries on fresh ports; last: " << raison;
            ASSERT_NO_FATAL_FAILURE (choisirBase());
        }
    }

    void demarrer()
    {
        demarrerSur (0, [] {});
    }

    /** A member that connected, was welcomed, introduced itself and was announced. */
    std::unique_ptr<FauxMembre> presenter (const std::string& id, const juce::String& piste = "Voix",
                                           const juce::String& logiciel = fr ("Hôte d'essai"))
    {
        // Reading the welcome here leaves the stream at the member's next message, so a later
        // recevoir() sees what the test provoked. Waiting for the arrival line means that members
        // presented one after the other are numbered in that order. A failed check is recorded,
        // but the member is still returned.
        auto m = std::make_unique<FauxMembre> (port);
        EXPECT_TRUE (m->connecte);
        EXPECT_EQ (m->typeRecu(), "bienvenue");
        EXPECT_TRUE (m->envoyer (bonjour (id, piste, logiciel)));
        EXPECT_TRUE (console->attendre (fr ("Arrivée : ")).has_value()) << console->sortie();
        return m;
    }

    // `base` is the first port the console may try, `port` the one it listens on; they differ when
    // lower ports are held on purpose.
    int base = 0, port = 0;
    std::unique_ptr<Console> console;
};

//==============================================================================
TEST (Commandes, LignesComprises)
{
    // Covers what the parser lets pass: surrounding blanks and a trailing carriage return, tabs,
    // capitals, short forms and missing accents. Numbers may use a comma or a point, with digits
    // missing on either side: ",25" is 0.25 and "+8000." is 8000. Both ends of the normalised
    // range, 0 and 1, are accepted.
    const struct
    {
        const char* ligne;
        Genre genre;
        const char* instance;
        const char* parametre;
        double valeur;
        bool normalise;
    } cas[] = {
        { "liste", Genre::liste, "", "", 0, false },
        { "  LISTE \r", Genre::liste, "", "", 0, false },
        { "l", Genre::liste, "", "", 0, false },
        { "voir 3", Genre::voir, "3", "", 0, false },
        { "v\t0123ab", Genre::voir, "0123ab", "", 0, false },
        { "regler 1 profondeur 150", Genre::regler, "1", "profondeur", 150, false },
        { "régler ab12 bas 200,5", Genre::regler, "ab12", "bas", 200.5, false },
        { "regler 2 brillance -20", Genre::regler, "2", "brillance", -20, false },
        { "r 1 haut +8000.", Genre::regler, "1", "haut", 8000, false },
        { "regler 1 profondeur 0.5 normalise", Genre::regler, "1", "profondeur", 0.5, true },
        { "regler 1 bas ,25 normalisé", Genre::regler, "1", "bas", 0.25, true },
        { "regler 1 bas 1 NORMALISE", Genre::regler, "1", "bas", 1, true },
        { "regler 1 bas 0 normalise", Genre::regler, "1", "bas", 0, true },
        { "aide", Genre::aide, "", "", 0, false },
        { "?", Genre::aide, "", "", 0, false },
        { "quitter", Genre::quitter, "", "", 0, false },
        { "q", Genre::quitter, "", "", 0, false },
        { "", Genre::rien, "", "", 0, false },
        { " \t ", Genre::rien, "", "", 0, false },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.ligne);
        const auto commande = chef::analyser (c.ligne);
        EXPECT_EQ (commande.genre, c.genre) << commande.erreur;
        EXPECT_EQ (commande.instance, fr (c.instance));
        EXPECT_EQ (commande.parametre, fr (c.parametre));
        // Exact comparison works because the fractions in the table (0.25, 0.5, 200.5) have exact
        // binary forms.
        EXPECT_EQ (commande.valeur, c.valeur);
        EXPECT_EQ (commande.normalise, c.normalise);
    }
}

TEST (Commandes, LignesRefuseesAvecUneRaison)
{
    // Near misses that must not be half understood: missing or surplus words, number forms such as
    // exponents, "inf" and "nan", and normalised values outside 0 to 1. The last two lines are
    // invalid UTF-8: a lead byte without its continuation byte, and an overlong sequence.
    for (const char* ligne : { "voir", "voir 1 2", "liste 3", "aide moi", "quitter maintenant", "regler 1 profondeur",
                               "regler 1 profondeur abc", "regler 1 profondeur 1e3", "regler 1 profondeur inf",
                               "regler 1 profondeur nan", "regler 1 profondeur 1,5,2", "regler 1 profondeur --5",
                               "regler 1 profondeur -", "regler 1 profondeur 150 %",
                               "regler 1 profondeur 99999999999999999999", // JUCE's reader would overflow
                               "regler 1 profondeur 1.5 normalise", "regler 1 profondeur -0,1 normalise",
                               "regler 1 profondeur 5 normalise encore", "bonjour", "\xC3\x28 liste", "liste \xE0\x81\xBE" })
    {
        SCOPED_TRACE (ligne);
        const auto commande = chef::analyser (ligne);
        EXPECT_EQ (commande.genre, Genre::erreur);
        EXPECT_TRUE (commande.erreur.isNotEmpty());
    }
}

//==============================================================================
TEST (Annuaire, DesigneParNumeroPuisParDebutDIdentifiant)
{
    chef::Annuaire annuaire;
    // The first two IDs share "0123" and part at the fifth digit, which gives both an ambiguous
    // prefix and a unique one. The fourth starts with 1 so that a number and a prefix compete.
    // Added with number 0, they receive 1 to 4 in this order.
    for (const char* id : { "0123456789abcdef0123456789abcdef", "0123ffffffffffffffffffffffffffff",
                            "2aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "1bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb" })
        annuaire.ajouter ({ 0, id, "", "", {} });

    // Besides the competing cases, the refusals cover a digit that is neither a number in use nor
    // a prefix, twenty digits that no int can hold, and 33 characters, one more than an ID has.
    const struct
    {
        const char* designation;
        int numero; // 0: refused
    } cas[] = {
        { "1", 1 },       // the number wins over instance 4's ID, which starts with 1
        { "4", 4 },
        { "01234", 1 },
        { "0123F", 2 },   // any case
        { "2A", 3 },
        { " 3 ", 3 },
        { "1b", 4 },
        { "0123", 0 },    // two IDs start so
        { "9", 0 },
        { "", 0 },
        { "99999999999999999999", 0 },
        { "0123456789abcdef0123456789abcdef0", 0 },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.designation);
        juce::String raison;
        const auto* instance = annuaire.designer (c.designation, raison);
        EXPECT_EQ (instance != nullptr ? instance->numero : 0, c.numero);
        // A reason is given exactly when the designation is refused. `raison` is new in each
        // round, so a text left from an earlier case cannot satisfy the check.
        EXPECT_EQ (raison.isEmpty(), c.numero != 0) << raison;
    }
}

TEST (Annuaire, UnNumeroNeSertQuUneFois)
{
    chef::Annuaire annuaire;
    annuaire.ajouter ({ 0, std::string (32, 'a'), "", "", {} });
    annuaire.ajouter ({ 0, std::string (32, 'b'), "", "", {} });
    // Removes the highest number, the one that counting the remaining instances would hand out
    // again. The next must be 3, so that a number read in an older list does not come to mean
    // another instance.
    annuaire.retirer (2);
    EXPECT_EQ (annuaire.ajouter ({ 0, std::string (32, 'c'), "", "", {} }), 3);

    juce::String raison;
    EXPECT_EQ (annuaire.designer ("2", raison), nullptr);
    ASSERT_EQ (annuaire.toutes().size(), 2u);
    // Positions and numbers part ways after a removal: the instance numbered 3 now stands at index
    // 1.
    EXPECT_EQ (annuaire.toutes()[1].id, juce::String (std::string (32, 'c')));
}

//==============================================================================
TEST (Affichage, UneInstanceTientSurUneLigne)
{
    // The names carry a line feed, a carriage return, an escape character, the C1 control U+0085
    // and the line separator U+2028. Printed as they are, these could break the line or drive the
    // terminal.
    const chef::Instance instance { 12, "0123456789abcdef0123456789abcdef",
                                    fr ("Voix\nlead\r\x1b[2J\xc2\x85") + juce::String::repeatedString ("x", 500),
                                    fr ("Hôte\u2028faux"), {} };
    const auto ligne = chef::ligneInstance (instance);

    EXPECT_TRUE (ligne.startsWith ("12 01234567 piste "));
    // One space replaces each control character: one for the line feed, two for the carriage
    // return and escape after "lead", one for U+0085 after "[2J".
    EXPECT_TRUE (ligne.contains ("Voix lead  [2J x")) << ligne;
    EXPECT_TRUE (ligne.contains (fr ("hôte « Hôte faux »"))) << ligne;
    // The track name alone has over 500 characters, so this holds only if long names are cut.
    EXPECT_LT (ligne.length(), 300);
    // Walks whole characters rather than UTF-8 bytes. U+0085 and U+2028 lie above 0x20 and would
    // pass here, so the two text checks above have to cover them.
    for (auto p = ligne.getCharPointer(); ! p.isEmpty();)
        EXPECT_GE (p.getAndAdvance(), (juce::juce_wchar) 0x20) << ligne;
}

TEST (Affichage, NombresALaFrancaise)
{
    // Fixes the format: a decimal comma, at most four decimals (1/3 gives "0,3333"), no trailing
    // zeros and no grouping of thousands. A tiny negative number rounds to "0", without a minus
    // sign.
    const struct
    {
        double valeur;
        const char* texte;
    } cas[] = { { 0.5, "0,5" }, { 150.0, "150" }, { 100.0, "100" }, { -20.0, "-20" }, { 1.0 / 3.0, "0,3333" },
                { -0.00001, "0" }, { 1234.5, "1234,5" }, { 20000.0, "20000" } };

    for (const auto& c : cas)
        EXPECT_EQ (chef::texteNombre (c.valeur), c.texte) << c.valeur;
}

//==============================================================================
TEST_F (ConsoleChef, EcouteSurLePremierPortLibreDesSix)
{
    // The first, a middle and the last of the six ports the console may take.
    for (const int occupes : { 0, 2, 5 })
    {
        SCOPED_TRACE (occupes);
        std::vector<std::unique_ptr<juce::StreamingSocket>> autres;
        // Clearing first releases the ports held for an earlier try, whose base is no longer in
        // use.
        ASSERT_NO_FATAL_FAILURE (demarrerSur (occupes, [&] {
            autres.clear();
            for (int i = 0; i < occupes; ++i)
            {
                autres.push_back (std::make_unique<juce::StreamingSocket>());
                // The result is not checked: if another program already holds this port, it is
                // occupied all the same, which is what the case needs.
                autres.back()->createListener (base + i, "127.0.0.1");
            }
        }));

        FauxMembre m (port);
        ASSERT_TRUE (m.connecte);
        EXPECT_EQ (m.typeRecu(), "bienvenue");
        // The console goes before a new base is chosen, so the next round starts on ports of its
        // own.
        console.reset();
        ASSERT_NO_FATAL_FAILURE (choisirBase());
    }
}

TEST_F (ConsoleChef, SixPortsOccupesEchoueAvecLeCode1)
{
    // Here the test must hold the ports itself, so each listener is asserted, unlike in the test
    // above.
    std::vector<std::unique_ptr<juce::StreamingSocket>> autres;
    for (int i = 0; i < 6; ++i)
    {
        autres.push_back (std::make_unique<juce::StreamingSocket>());
        ASSERT_TRUE (autres.back()->createListener (base + i, "127.0.0.1"));
    }

    // Built directly rather than through demarrerSur(), which would take a console that does not
    // listen for a lost port and try again.
    Console c (base);
    EXPECT_EQ (c.attendreFin (delai), 1);
    EXPECT_TRUE (c.erreurs().contains (fr ("aucun port libre"))) << c.erreurs();
    EXPECT_TRUE (c.erreurs().contains (juce::String (base))) << c.erreurs();
    EXPECT_FALSE (c.sortie().contains (fr ("écoute"))) << c.sortie();
}

TEST_F (ConsoleChef, NEcouteQueSurLaBoucleLocale)
{
    juce::String ailleurs;
    // Looks for an IPv4 address of this machine outside 127.x; if there are several, the last one
    // found is used.
    for (const auto& a : juce::IPAddress::getAllAddresses (false))
        if (! a.toString().startsWith ("127.") && ! a.isNull())
            ailleurs = a.toString();
    if (ailleurs.isEmpty())
        GTEST_SKIP() << "no address besides loopback";

    ASSERT_NO_FATAL_FAILURE (demarrer());
    // Shows first that the console can be reached at all. Without this, the refusal expected below
    // would also come from a console that is not listening.
    EXPECT_TRUE (FauxMembre (port).connecte);
    EXPECT_FALSE (FauxMembre (port, ailleurs.toRawUTF8()).connecte) << ailleurs;
}

TEST_F (ConsoleChef, Options)
{
    // Exit code 0 goes with help and version, 2 with arguments that are not understood. "--aide"
    // followed by an unknown option still gives 2: the bad argument outweighs the request for
    // help.
    const struct
    {
        std::vector<std::string> options;
        int code;
    } cas[] = {
        { { "--aide" }, 0 }, { { "--help" }, 0 }, { { "-h" }, 0 },
        { { "--port", "3" }, 2 }, { { "liste" }, 2 }, { { "--aide", "--bavard" }, 2 },
        { { "--version" }, 0 },
    };

    for (const auto& c : cas)
    {
        // The number of options is part of the trace because "--aide" opens two cases.
        SCOPED_TRACE (c.options[0] + " " + std::to_string (c.options.size()));
        Console console (base, c.options);
        ASSERT_EQ (console.attendreFin (delai), c.code);

        if (c.options[0] == "--version")
        {
            EXPECT_EQ (console.sortie(), juce::String ("sonadrin-chef (Sonadrin, de Quelmor) version ") + quelmor::version);
        }
        else if (c.code == 0)
        {
            const auto aide = console.sortie();
            for (const char* attendu : { "QUELMOR_PORT_ESSAI", "liste", "voir <instance>", "regler <instance>",
                                         "normalise", "quitter", "127.0.0.1", "écoute" })
                EXPECT_TRUE (aide.contains (fr (attendu))) << attendu << "\n" << aide;
            EXPECT_TRUE (console.erreurs().isEmpty()) << console.erreurs();
        }
        else
        {
            // Complaints belong on the error output alone; the check below wants standard output
            // left empty.
            EXPECT_TRUE (console.erreurs().contains (fr ("inconnue")) || console.erreurs().contains ("inattendu"))
                << console.erreurs();
            EXPECT_TRUE (console.sortie().isEmpty()) << console.sortie();
        }
    }
}

TEST_F (ConsoleChef, SArreteProprementSurQuitterOuFinDEntree)
{
    for (const char* arret : { "", "quitter", "q" })
    {
        SCOPED_TRACE (arret);
        ASSERT_NO_FATAL_FAILURE (demarrer());
        // A member stays connected during the stop, so the test also sees that the console closes
        // live connections and does not wait for them to leave.
        const auto m = presenter (identifiant ('a'));

        // The empty entry stands for end of input: nothing is typed, the console's input is closed
        // instead.
        if (*arret == 0)
            console->fermerEntree();
        else
            console->ecrire (arret);

        EXPECT_EQ (console->attendreFin (delai), 0);
        EXPECT_TRUE (m->fermeeParLeChef());
        EXPECT_TRUE (console->attendre (fr ("Chef arrêté.")).has_value()) << console->sortie();
        console.reset();
    }
}

TEST_F (ConsoleChef, BienvenuePuisArriveeDansLaListe)
{
    ASSERT_NO_FATAL_FAILURE (demarrer());

    // Connected by hand rather than through presenter(), which would consume the welcome that is
    // examined here.
    FauxMembre a (port);
    ASSERT_TRUE (a.connecte);
    const auto accueil = a.recevoir();
    ASSERT_TRUE (accueil.has_value());
    // Needed before the property count below, which would dereference null if the frame held
    // anything but a JSON object.
    ASSERT_NE (accueil->getDynamicObject(), nullptr) << a.dernier;
    EXPECT_EQ ((*accueil)["type"].toString(), "bienvenue");
    EXPECT_EQ (accueil->getDynamicObject()->getProperties().size(), 1) << a.dernier;

    // Connected but not introduced: not an instance yet.
    EXPECT_TRUE (console->liste().empty());

    ASSERT_TRUE (a.envoyer (bonjour ("0123456789abcdef0123456789abcdef", "Voix lead", fr ("Hôte d'essai 2.1"))));
    const auto ligneA = fr ("1 01234567 piste « Voix lead » hôte « Hôte d'essai 2.1 »");
    EXPECT_TRUE (console->attendre (fr ("Arrivée : ") + ligneA).has_value()) << console->sortie();

    // A track name may hold anything: it must never forge a line of its own.
    const auto b = presenter ("fedcba9876543210fedcba9876543210", "", fr ("Hôte\n2 deadbeef piste « x »"));
    const auto ligneB = fr ("2 fedcba98 piste «  » hôte « Hôte 2 deadbeef piste « x » »");

    // Comparing the whole list checks the order of arrival as well, and that the line break in the
    // host name produced no third line.
    EXPECT_EQ (console->liste(), (std::vector<juce::String> { ligneA, ligneB }));
}

TEST_F (ConsoleChef, VoirMontreLesDerniersParametresRecus)
{
    ASSERT_NO_FATAL_FAILURE (demarrer());
    const auto id = identifiant ('c');
    auto m = std::make_unique<FauxMembre> (port);
    ASSERT_TRUE (m->recevoir().has_value());
    // A depth of 150 should show as normalised 150 / 250 = 0.6; the list of 100 sent later gives
    // 0.4.
    ASSERT_TRUE (m->envoyer (bonjour (id, "Voix", fr ("Hôte"), 150.0)));
    ASSERT_TRUE (console->attendre (fr ("Arrivée : ")).has_value());

    console->ecrire ("voir 1");
    ASSERT_TRUE (console->attendre (fr ("Instance 1 cccccccc piste « Voix » hôte « Hôte »")).has_value()) << console->sortie();
    for (const char* ligne : { "  resonances (Résonances) : 50 ; brut 50 ; normalisé 0,5",
                               "  equilibre (Équilibre) : 50 ; brut 50 ; normalisé 0,5",
                               "  profondeur (Profondeur) : 150 % ; brut 150 ; normalisé 0,6",
                               "  haut (Haut) : 20 kHz ; brut 20000 ; normalisé 1" })
        EXPECT_TRUE (console->attendre (fr (ligne)).has_value()) << ligne << "\n" << console->sortie();

    // A new list replaces the old one; when it has been read shows only in what "voir" says.
    ASSERT_TRUE (m->envoyer (reseau::parametres (listeParametres (100.0))));
    bool vu = false;
    // Asks again until the new values show or the time is up, since one "voir" could be answered
    // before the list has been read. Each try waits 200 ms, and an answer still showing 150 does
    // not match.
    for (const auto limite = dans (delai); ! vu && Horloge::now() < limite;)
    {
        console->ecrire ("voir cccc");
        vu = console->attendre (fr ("  profondeur (Profondeur) : 100 % ; brut 100 ; normalisé 0,4"), 200).has_value();
    }
    EXPECT_TRUE (vu) << console->sortie();

    console->ecrire ("voir 2");
    EXPECT_TRUE (console->attendre (fr ("Erreur : aucune instance « 2 »")).has_value()) << console->sortie();
}

TEST_F (ConsoleChef, ReglerNAtteintQueLInstanceDesignee)
{
    ASSERT_NO_FATAL_FAILURE (demarrer());
    // Indexed from 0 while the console numbers from 1: membres[0] is instance 1. This relies on
    // `a` being announced before `b` connects.
    FauxMembre* membres[2];
    const auto a = presenter (identifiant ('a'));
    const auto b = presenter (identifiant ('b'));
    membres[0] = a.get();
    membres[1] = b.get();

    // A plain number must travel as "brut", one marked "normalise" as "valeur". Names typed in
    // capitals must arrive in the spelling the member gave. The refused cases are an unknown
    // instance, an unknown parameter and a normalised value above 1.
    const struct
    {
        const char* commande;
        int destinataire; // -1: refused
        const char* parametre;
        const char* champ;
        double valeur;
    } cas[] = {
        { "regler 2 profondeur 150", 1, "profondeur", "brut", 150 },
        { "regler aaaa bas 0,25 normalise", 0, "bas", "valeur", 0.25 },
        { "regler 1 PROFONDEUR 50", 0, "profondeur", "brut", 50 },
        { "régler BBBB haut 8000.5", 1, "haut", "brut", 8000.5 },
        { "regler 2 mode 1 normalisé", 1, "mode", "valeur", 1 },
        { "regler 3 profondeur 1", -1, "", "", 0 },
        { "regler 1 volume 5", -1, "", "", 0 },
        { "regler 1 profondeur 2 normalise", -1, "", "", 0 },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.commande);
        console->ecrire (c.commande);

        if (c.destinataire < 0)
        {
            EXPECT_TRUE (console->attendre (fr ("Erreur : ")).has_value()) << console->sortie();
            continue;
        }

        EXPECT_TRUE (console->attendre (fr ("Réglage envoyé")).has_value()) << console->sortie();
        auto* m = membres[c.destinataire];
        const auto recu = m->recevoir();
        ASSERT_TRUE (recu.has_value());
        // Looks at the raw text, because the order of properties is checked there: "type" has to
        // come first.
        EXPECT_EQ (m->dernier.rfind ("{\"type\"", 0), 0u) << m->dernier;
        EXPECT_EQ ((*recu)["type"].toString(), "regler");
        EXPECT_EQ ((*recu)["parametre"].toString(), c.parametre);
        EXPECT_EQ ((double) (*recu)[c.champ], c.valeur) << m->dernier;
        // Three properties are the type, the parameter and one value, so "brut" and "valeur" are
        // not sent together.
        EXPECT_EQ (recu->getDynamicObject()->getProperties().size(), 3) << m->dernier;
    }

    // Had anything gone astray, it would come before these.
    console->ecrire ("regler 1 retrait 1");
    console->ecrire ("regler 2 retrait 1");
    for (auto* m : membres)
    {
        const auto recu = m->recevoir();
        ASSERT_TRUE (recu.has_value());
        EXPECT_EQ ((*recu)["parametre"].toString(), "retrait") << m->dernier;
    }
}

TEST_F (ConsoleChef, ChangementDePisteAnnonceEtListe)
{
    ASSERT_NO_FATAL_FAILURE (demarrer());
    const auto m = presenter (identifiant ('d'), "Voix");

    // A new track name travels in a message of its own, and the instance keeps its number and its
    // place in the list.
    ASSERT_TRUE (m->envoyer (reseau::piste (fr ("Chœurs"))));
    EXPECT_TRUE (console->attendre (fr ("Piste : 1 dddddddd « Voix » → « Chœurs »")).has_value()) << console->sortie();
    EXPECT_EQ (console->liste(), (std::vector<juce::String> { fr ("1 dddddddd piste « Chœurs » hôte « Hôte d'essai »") }));
}

TEST_F (ConsoleChef, UneTrameEnPlusieursEnvois)
{
    ASSERT_NO_FATAL_FAILURE (demarrer());
    const auto m = presenter (identifiant ('e'));

    const auto octets = trame (json (reseau::piste ("Morceaux")));
    size_t fait = 0;
    // Cuts inside the magic (3), inside the length (6) and in the middle of the frame. Each value
    // is an end position, so the pieces sent are 3 bytes, 3 bytes and the two remaining stretches.
    for (const size_t coupure : { (size_t) 3, (size_t) 6, octets.size() / 2, octets.size() })
    {
        ASSERT_TRUE (m->envoyer (octets.substr (fait, coupure - fait)));
        fait = coupure;
        // The pause lets the console read a piece before the next one comes; sent back to back,
        // the pieces could be merged and read as one.
        std::this_thread::sleep_for (std::chrono::milliseconds (30));
    }
    EXPECT_TRUE (console->attendre (fr ("→ « Morceaux »")).has_value()) << console->sortie();
}

TEST_F (ConsoleChef, TramesAbimees)
{
    ASSERT_NO_FATAL_FAILURE (demarrer());
    const auto temoin = presenter (identifiant ('0'), fr ("Témoin"));
    const auto tropLongue = trame ("", magie, maximum + 1); // a header claiming one byte too many

    // The rule behind `coupe`: a wrong magic or an excessive length means the start of the next
    // frame is unknown, so the connection must end. With a sound header the payload's extent is
    // known, so bad content can be skipped and reading goes on. "SecondBonjour" is well formed but
    // comes from a member already introduced, and must change neither its ID nor its name.
    const struct
    {
        const char* nom;
        std::string octets;
        bool coupe; // else ignored, the connection still in use
    } cas[] = {
        { "PasNotreProtocole", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", true },
        { "MagieGrosBoutiste", trame (json (reseau::piste ("x")), 0x4C455551), true },
        { "LongueurAuDelaDuMaximum", tropLongue + std::string (1000, 'x'), true },
        { "LongueurEnorme", trame ("{}", magie, 0xFFFFFFFFu), true },
        { "ChargeVide", trame (""), false },
        { "PasDuJson", trame ("bonjour"), false },
        { "TableauJson", trame ("[1,2,3]"), false },
        { "JsonTronque", trame (R"({"type":"piste","piste":)"), false },
        { "Utf8Invalide", trame ("{\"type\":\"piste\",\"piste\":\"\xC0\xAF\"}"), false },
        { "TypeInconnu", trame (R"({"type":"zut","piste":"zut"})"), false },
        { "PisteQuiNEstPasUnTexte", trame (R"({"type":"piste","piste":42})"), false },
        { "SecondBonjour", trame (json (bonjour (identifiant ('f'), "Autre"))), false },
    };

    // The witness holds number 1. The counter is raised before each use and so follows the
    // console's numbering, as long as each case presents exactly one member.
    int numero = 1;

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto id = identifiant ('9', ++numero);
        const auto m = presenter (id, "Avant");
        // Number and short ID as printed, "2 99999999" for the first case. The short ID is the
        // same in all the cases, so the number tells them apart.
        const auto qui = juce::String (numero) + " " + juce::String (id).substring (0, 8);
        ASSERT_TRUE (m->envoyer (c.octets));

        if (c.coupe)
        {
            EXPECT_TRUE (m->fermeeParLeChef());
            EXPECT_TRUE (console->attendre (fr ("Départ : ") + qui).has_value()) << console->sortie();
        }
        else
        {
            // The next good frame is understood: nothing was lost or misread in the stream.
            ASSERT_TRUE (m->envoyer (reseau::piste (juce::String ("Apres ") + c.nom)));
            // The old name must still be "Avant", which shows that the ignored frame changed
            // nothing.
            EXPECT_TRUE (console->attendre ("Piste : " + qui + fr (" « Avant » → « Apres ") + c.nom + fr (" »")).has_value())
                << console->sortie();
            // Leaving and waiting for the departure line keeps this member out of the final list.
            m->fermer();
            EXPECT_TRUE (console->attendre (fr ("Départ : ") + qui).has_value()) << console->sortie();
        }

        // Whatever one member did, the others are still served.
        ASSERT_TRUE (temoin->envoyer (reseau::piste (fr ("Témoin ") + c.nom)));
        EXPECT_TRUE (console->attendre (fr ("→ « Témoin ") + c.nom + fr (" »")).has_value()) << console->sortie();
    }

    // Only the witness is left, under the name from the last case, so none of the damaged frames
    // left an instance behind.
    EXPECT_EQ (console->liste(), (std::vector<juce::String> { fr ("1 00000000 piste « Témoin SecondBonjour » hôte « Hôte d'essai »") }));
}

TEST_F (ConsoleChef, UnMembreQuiDisparaitEstRetire)
{
    ASSERT_NO_FATAL_FAILURE (demarrer());
    const auto reste = presenter (identifiant ('1'), "Reste");

    // The same checks run for an orderly close and for a reset, chosen through a pointer to the
    // member function.
    const struct
    {
        const char* nom;
        void (FauxMembre::*partir)();
    } cas[] = { { "Fermeture", &FauxMembre::fermer }, { "Reinitialisation", &FauxMembre::claquer } };

    int numero = 1;
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        const auto m = presenter (identifiant ('7', ++numero), c.nom);
        ((*m).*c.partir)();
        EXPECT_TRUE (console->attendre (fr ("Départ : ") + juce::String (numero) + " 77777777 piste « " + c.nom).has_value())
            << console->sortie();
        EXPECT_EQ (console->liste(), (std::vector<juce::String> { fr ("1 11111111 piste « Reste » hôte « Hôte d'essai »") }));
    }

    // Connections that drop before a word, or at once with a reset, leave nothing behind.
    for (int i = 0; i < 20; ++i)
    {
        // Even rounds end with a reset, odd ones with the destructor's ordinary close; neither
        // sends a greeting.
        FauxMembre m (port);
        if (i % 2 == 0)
            m.claquer();
    }
    // A normal arrival after the dropped connections shows that the console still accepts members.
    // The two entries expected are "Reste" and this one.
    const auto dernier = presenter (identifiant ('8'), "Dernier");
    EXPECT_EQ (console->liste().size(), 2u) << console->sortie();
}

TEST_F (ConsoleChef, CinquanteMembresALaFois)
{
    ASSERT_NO_FATAL_FAILURE (demarrer());
    constexpr int combien = 50;

    // All fifty connections are opened before the first welcome is read, so the console has to
    // hold them at the same time.
    std::vector<std::unique_ptr<FauxMembre>> membres;
    for (int i = 0; i < combien; ++i)
    {
        membres.push_back (std::make_unique<FauxMembre> (port));
        ASSERT_TRUE (membres.back()->connecte) << i;
    }
    for (int i = 0; i < combien; ++i)
    {
        ASSERT_EQ (membres[(size_t) i]->typeRecu(), "bienvenue") << i;
        ASSERT_TRUE (membres[(size_t) i]->envoyer (bonjour (identifiant ('5', i), "Piste " + juce::String (i))));
    }
    // Counts fifty arrivals without expecting an order: greetings on separate connections may be
    // handled in another order than they were sent.
    for (int i = 0; i < combien; ++i)
        ASSERT_TRUE (console->attendre (fr ("Arrivée : ")).has_value()) << i << "\n" << console->sortie();

    const auto lignes = console->liste();
    ASSERT_EQ (lignes.size(), (size_t) combien) << console->sortie();
    // Fifty distinct numbers with 1 as the smallest and 50 as the largest can only be 1 to 50,
    // with no gap or repeat. The set of tracks shows likewise that no member is listed twice.
    std::set<int> numeros;
    std::set<juce::String> pistes;
    for (const auto& l : lignes)
    {
        // Takes the text before the first space, so "12 55555555 piste ..." gives 12.
        numeros.insert (l.upToFirstOccurrenceOf (" ", false, false).getIntValue());
        pistes.insert (l.fromFirstOccurrenceOf (fr ("piste « "), false, false).upToFirstOccurrenceOf (fr (" »"), false, false));
    }
    EXPECT_EQ (numeros.size(), (size_t) combien);
    EXPECT_EQ (*numeros.begin(), 1);
    EXPECT_EQ (*numeros.rbegin(), combien);
    EXPECT_EQ (pistes.size(), (size_t) combien);

    // Each short ID differs only past the eighth digit: a full prefix reaches one member.
    console->ecrire ("regler " + identifiant ('5', 37) + " profondeur 42");
    EXPECT_TRUE (console->attendre (fr ("Réglage envoyé")).has_value()) << console->sortie();
    // The index matches the number built into the ID, not the one the console gave, so this is the
    // right member whatever the order of arrival.
    const auto recu = membres[37]->recevoir();
    ASSERT_TRUE (recu.has_value());
    EXPECT_EQ ((double) (*recu)["brut"], 42.0);
}
} // namespace

/*
 * Runs the console's side of the link with the instances. One thread accepts connections and
 * starts a reader thread for each; the reader sends a welcome, passes incoming messages to
 * traiter(), and calls partir() at the end if the member had introduced itself. The instance table
 * and the map of links are shared between these threads and the console's commands, under verrou.
 * The list of readers has no lock: it belongs to the accepting thread until arreter() has joined
 * it.
 */
#include "outils/chef/Chef.h"
#include "outils/chef/Affichage.h"
#include "outils/Texte.h"

#include "reseau/Messages.h"
#include "reseau/Port.h"
#include "reseau/Trames.h"

#include <system_error>

namespace quelmor::chef
{
namespace
{
// The loopback address: only programs on this machine can connect.
const juce::String adresse ("127.0.0.1");

/** A JSON object whose members keep the order in which they are added. */
juce::var objet (std::initializer_list<std::pair<const char*, juce::var>> membres)
{
    // The counted pointer owns the object until the returned var holds a reference of its own.
    juce::DynamicObject::Ptr o (new juce::DynamicObject());
    for (const auto& [nom, valeur] : membres)
        o->setProperty (nom, valeur);
    return juce::var (o.get());
}

bool estIdentifiant (const juce::var& id)
{
    // Upper-case digits are refused, so an ID has a single spelling in the table.
    return id.isString() && id.toString().length() == 32 && id.toString().containsOnly ("0123456789abcdef");
}

juce::String texte (const juce::var& v) { return v.isString() ? v.toString() : juce::String(); }

juce::String erreur (const juce::String& message) { return fr ("Erreur : ") + message; }

/** The parameter's ID as the instance spells it, or empty when it has none by that name. */
juce::String parametreConnu (const Instance& instance, const juce::String& parametre)
{
    // Case is ignored in what the user typed, but the ID returned is the instance's own spelling,
    // which regler() then sends.
    if (const auto* liste = instance.parametres.getArray(); liste != nullptr)
        for (const auto& p : *liste)
            if (const auto id = texte (p["id"]); id.isNotEmpty() && id.equalsIgnoreCase (parametre))
                return id;
    return {};
}
} // namespace

Chef::Chef (Sortie& s) : sortie (s) {}

// The threads use this object, and destroying a std::thread that is still joinable ends the
// program, so they are joined first.
Chef::~Chef() { arreter(); }

int Chef::ecouter (int base)
{
    // Takes the first port that can be opened from base on, and returns 0 when none can. The
    // accepting thread starts only once the listener is ready.
    for (int port = base; port < base + reseau::nombrePorts; ++port)
        if (ecoute.createListener (port, adresse))
        {
            filAccueil = std::thread ([this] { accueillir(); });
            return port;
        }
    return 0;
}

void Chef::accueillir()
{
    while (! arret)
    {
        // A reader sets fini as its last act, so this join hardly waits. Clearing finished readers
        // here also keeps the count compared with connexionsMaximum down to date.
        lecteurs.remove_if ([] (const auto& l) {
            if (! l->fini)
                return false;
            l->fil.join();
            return true;
        });

        // The wait is bounded so that the loop comes back to check arret and the finished readers
        // even when nobody connects.
        const int pret = ecoute.waitUntilReady (true, attente);
        // A failing wait may return at once; the pause keeps the loop from spinning.
        if (pret < 0)
            juce::Thread::sleep (attente);
        if (pret != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> socket (ecoute.waitForNextConnection());
        // Moving on destroys the socket, which drops the connection. arret is read again because
        // it may have changed during the wait.
        if (socket == nullptr || arret || lecteurs.size() >= connexionsMaximum)
            continue;
        // Shared between the reader thread, the table of links and a regler() that is sending, so
        // whichever finishes last frees it.
        const auto liaison = std::make_shared<Liaison> (std::move (socket), delaiEnvoi);

        try
        {
            // On the heap, so the pointer given to the thread stays good when ownership moves into
            // the list. If the thread cannot start, the entry is freed without having been listed.
            auto lecteur = std::make_unique<Lecteur>();
            lecteur->fil = std::thread ([this, liaison, l = lecteur.get()] {
                suivre (liaison);
                l->fini = true;
            });
            lecteurs.push_back (std::move (lecteur));
        }
        catch (const std::system_error&)
        {
            // No thread to spare: this member is turned away, it will try again.
        }
    }
}

void Chef::suivre (const std::shared_ptr<Liaison>& liaison)
{
    // Zero stands for a member that has not introduced itself; real numbers start at 1, so looking
    // up 0 finds nothing.
    int numero = 0;

    if (liaison->envoyer (reseau::trame (objet ({ { "type", "bienvenue" } }))))
    {
        const auto traiterCharge = [&] (const juce::MemoryBlock& charge) {
            numero = traiter (numero, reseau::lire (charge), liaison);
        };
        while (! arret && liaison->recevoir (attente, traiterCharge))
        {
        }
    }

    liaison->fermer();
    // A connection closed before a valid "bonjour" has no entry to remove and no departure to
    // announce.
    if (numero != 0)
        partir (numero);
}

int Chef::traiter (int numero, const juce::var& message, const std::shared_ptr<Liaison>& liaison)
{
    const auto type = message["type"].toString();
    juce::String annonce;

    {
        // Held from the look-up to the last change, since instance points into the table.
        const std::lock_guard<std::mutex> garde (verrou);
        auto* instance = annuaire.trouver (numero);

        // A second "bonjour" on the same link is ignored, as are messages that come before the
        // first; both leave the number unchanged.
        if (type == "bonjour" && instance == nullptr && estIdentifiant (message["id"]))
        {
            // The 0 is a placeholder that ajouter() replaces. A missing or malformed parameter
            // list becomes an empty array.
            Instance nouvelle { 0, message["id"].toString(), texte (message["piste"]), texte (message["logiciel"]),
                                message["parametres"].isArray() ? message["parametres"] : juce::var (juce::Array<juce::var>()) };
            numero = annuaire.ajouter (nouvelle);
            // Added under the same lock as the entry, so regler() cannot see an instance without
            // its link.
            liaisons[numero] = liaison;
            annonce = fr ("Arrivée : ") + ligneInstance (*annuaire.trouver (numero));
        }
        else if (type == "parametres" && instance != nullptr && message["parametres"].isArray())
        {
            instance->parametres = message["parametres"];
        }
        else if (type == "piste" && instance != nullptr && message["piste"].isString()
                 && message["piste"].toString() != instance->piste)
        {
            // Composed before the assignment below, because it quotes the old name.
            annonce = "Piste : " + designation (*instance) + fr (" « ") + propre (instance->piste) + fr (" » → « ")
                    + propre (message["piste"].toString()) + fr (" »");
            instance->piste = message["piste"].toString();
        }
    }

    // Written once the lock is released, so a slow console does not hold up the other threads. The
    // text is empty when the message called for no announcement.
    sortie.ecrire (annonce);
    return numero;
}

void Chef::partir (int numero)
{
    juce::String annonce;
    {
        const std::lock_guard<std::mutex> garde (verrou);
        // The line must be composed before the entry is erased.
        if (const auto* instance = annuaire.trouver (numero))
            annonce = fr ("Départ : ") + ligneInstance (*instance);
        annuaire.retirer (numero);
        liaisons.erase (numero);
    }

    // Everyone leaves when the console stops: no need to say so for each.
    if (! arret)
        sortie.ecrire (annonce);
}

juce::String Chef::liste() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return texteListe (annuaire.toutes());
}

juce::String Chef::voir (const juce::String& designationInstance) const
{
    const std::lock_guard<std::mutex> garde (verrou);
    juce::String raison;
    const auto* instance = annuaire.designer (designationInstance, raison);
    return instance != nullptr ? texteParametres (*instance) : erreur (raison);
}

juce::String Chef::regler (const juce::String& designationInstance, const juce::String& parametre, double valeur, bool normalise)
{
    std::shared_ptr<Liaison> liaison;
    juce::String qui, id;
    {
        const std::lock_guard<std::mutex> garde (verrou);
        juce::String raison;
        const auto* instance = annuaire.designer (designationInstance, raison);
        if (instance == nullptr)
            return erreur (raison);

        id = parametreConnu (*instance, parametre);
        if (id.isEmpty())
            return erreur (fr ("l'instance ") + designation (*instance) + fr (" n'a pas de paramètre « ") + propre (parametre)
                           + fr (" » ; « voir ") + juce::String (instance->numero) + fr (" » les montre."));

        // Both are copied while the lock is held: once it is released the instance may leave, and
        // the pointer with it. The shared link survives its removal from the table.
        qui = designation (*instance);
        liaison = liaisons[instance->numero];
    }

    // Sent outside the lock: the table stays available while the bytes go out.
    const auto message = objet ({ { "type", "regler" }, { "parametre", id }, { normalise ? "valeur" : "brut", valeur } });
    if (liaison == nullptr || ! liaison->envoyer (reseau::trame (message)))
        return erreur (fr ("l'instance ") + qui + fr (" ne reçoit plus rien ; elle va être retirée."));

    return fr ("Réglage envoyé : ") + qui + " " + id + " = " + texteNombre (valeur)
         + (normalise ? fr (" (normalisé)") : fr (" (dans son unité)"));
}

void Chef::arreter()
{
    // Only the first call does the work, so an explicit stop followed by the destructor is
    // harmless.
    if (arret.exchange (true))
        return;

    // Closing the listener also wakes an accept() that is under way.
    ecoute.close();
    // Not joinable when ecouter() was not called or found no port.
    if (filAccueil.joinable())
        filAccueil.join();

    // Safe to walk only now that the accepting thread has ended and can no longer add or remove
    // readers. Each reader leaves its loop on seeing arret.
    for (auto& l : lecteurs)
        l->fil.join();
    lecteurs.clear();
}
} // namespace quelmor::chef

#include "reseau/Messages.h"

#include "reseau/Utf8.h"

namespace quelmor::reseau
{
namespace
{
/** A JSON object whose members keep the order in which they are added. */
class Objet
{
public:
    Objet& avec (const juce::Identifier& nom, const juce::var& valeur)
    {
        objet->setProperty (nom, valeur);
        return *this;
    }

    operator juce::var() const { return juce::var (objet.get()); }

private:
    juce::DynamicObject::Ptr objet { new juce::DynamicObject() };
};
} // namespace

juce::var bonjour (const Identite& identite, const juce::String& nomPiste, const juce::var& liste)
{
    return Objet()
        .avec ("type", "bonjour")
        .avec ("id", identite.id)
        .avec ("plugin", identite.produit)
        .avec ("role", identite.role)
        .avec ("version", identite.version)
        .avec ("piste", nomPiste)
        .avec ("logiciel", identite.logiciel)
        .avec ("parametres", liste);
}

juce::var parametres (const juce::var& liste)
{
    return Objet().avec ("type", "parametres").avec ("parametres", liste);
}

juce::var piste (const juce::String& nom)
{
    return Objet().avec ("type", "piste").avec ("piste", nom);
}

juce::String enTexte (const juce::var& message)
{
    return juce::JSON::toString (message, true);
}

juce::var lire (const juce::MemoryBlock& charge)
{
    const auto* texte = static_cast<const char*> (charge.getData());
    const auto taille = (int) charge.getSize();
    if (taille <= 0 || ! estUtf8 (texte, taille))
        return {};

    const auto objet = juce::JSON::parse (juce::String::fromUTF8 (texte, taille));
    return objet.getDynamicObject() != nullptr ? objet : juce::var();
}

void traiter (const juce::var& message, const Regleurs& regleurs)
{
    if (message["type"].toString() != "regler")
        return;

    const auto id = message["parametre"].toString();
    const auto brut = message["brut"];
    // "brut" wins when it is there and not null; otherwise "valeur".
    if (! brut.isVoid() && ! brut.isUndefined())
    {
        if (regleurs.brut)
            regleurs.brut (id, (float) (double) brut);
    }
    else if (regleurs.normalise)
        regleurs.normalise (id, (float) (double) message["valeur"]);
}

juce::String nouvelIdentifiant()
{
    return juce::Uuid().toString().toLowerCase();
}
} // namespace quelmor::reseau

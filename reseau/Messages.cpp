#include "reseau/Messages.h"

#include "commun/Utf8.h"

#include "commun/Nombres.h"

#include <cmath>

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

/** A JSON string in UTF-8, escaping only what JSON requires and the unpaired surrogates that UTF-8
    cannot carry. JUCE's escapeString writes a character past U+FFFF as a pair of \u escapes,
    which its own reader then takes as two unpaired surrogates. */
void ecrireChaine (juce::OutputStream& flux, const juce::String& texte)
{
    flux << '"';
    for (auto p = texte.getCharPointer(); ! p.isEmpty();)
    {
        const auto* debut = p.getAddress();
        const auto c = p.getAndAdvance();
        if (c == '"' || c == '\\')
            flux << '\\' << (char) c;
        else if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF))
            flux << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
        else
            flux.write (debut, (size_t) (p.getAddress() - debut));
    }
    flux << '"';
}

/** JUCE's one-line JSON layout, but numbers written the same under every locale (JUCE's own
    writer follows the host's, and a French host would send "0,6"). Written to a stream, whose
    buffer grows geometrically: a long track name is copied once, not once per member after it. */
void ecrireJson (juce::OutputStream& flux, const juce::var& v)
{
    if (v.isString())
        ecrireChaine (flux, v.toString());
    else if (v.isVoid())
        flux << "null";
    else if (v.isBool())
        flux << ((bool) v ? "true" : "false");
    else if (v.isDouble())
        flux << (std::isfinite ((double) v) ? nombres::exact (v) : juce::String ("null"));
    else if (const auto* tableau = v.getArray())
    {
        flux << '[';
        for (int i = 0; i < tableau->size(); ++i)
        {
            flux << (i > 0 ? ", " : "");
            ecrireJson (flux, tableau->getReference (i));
        }
        flux << ']';
    }
    else if (auto* objet = v.getDynamicObject())
    {
        flux << '{';
        const auto& membres = objet->getProperties();
        for (int i = 0; i < membres.size(); ++i)
        {
            flux << (i > 0 ? ", " : "");
            ecrireChaine (flux, membres.getName (i).toString());
            flux << ": ";
            ecrireJson (flux, membres.getValueAt (i));
        }
        flux << '}';
    }
    else
        flux << v.toString(); // integers
}

/** Whether JUCE's JSON reader can read the payload safely: no number it would overflow on
    (nombres::SuiviChiffres), and no deeper nesting than messages need, since it recurses once
    per level and a deep enough payload would overflow the message thread's stack. */
bool lisible (const char* texte, int taille)
{
    constexpr int profondeurMax = 32; // messages nest three deep
    nombres::SuiviChiffres suivi;
    char guillemet = 0;
    bool echappe = false;
    int profondeur = 0;
    for (int i = 0; i < taille; ++i)
    {
        const char c = texte[i];
        if (guillemet != 0)
        {
            if (echappe)
                echappe = false;
            else if (c == '\\')
                echappe = true;
            else if (c == guillemet)
                guillemet = 0;
            continue;
        }
        if (! suivi.suivant (c))
            return false;
        if (c == '"' || c == '\'')
            guillemet = c;
        else if ((c == '[' || c == '{') && ++profondeur > profondeurMax)
            return false;
        else if (c == ']' || c == '}')
            --profondeur;
    }
    return true;
}

/** A setter's value: a text's number, or NaN (nothing is set) for one JUCE cannot read safely. */
float enValeur (const juce::var& v)
{
    return (float) (v.isString() ? nombres::lire (v.toString()) : (double) v);
}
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
    juce::MemoryOutputStream flux;
    ecrireJson (flux, message);
    return flux.toUTF8();
}

juce::var lire (const juce::MemoryBlock& charge)
{
    const auto* texte = static_cast<const char*> (charge.getData());
    const auto taille = (int) charge.getSize();
    if (taille <= 0 || ! estUtf8 (texte, taille) || ! lisible (texte, taille))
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
            regleurs.brut (id, enValeur (brut));
    }
    else if (regleurs.normalise)
        regleurs.normalise (id, enValeur (message["valeur"]));
}

juce::String nouvelIdentifiant()
{
    return juce::Uuid().toString().toLowerCase();
}
} // namespace quelmor::reseau

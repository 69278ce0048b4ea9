#include "processeur/EtatSauve.h"

#include "commun/Utf8.h"

#include <cstring>

namespace quelmor::etat
{
namespace
{
constexpr juce::uint32 nombreMagique = 0x21324356;
constexpr int tailleEntete = 8;

/** True when no processing instruction stands anywhere but at the very start (the XML
    declaration): JUCE's parser loops forever on one followed by text inside an element. */
bool sansInstructionsInterieures (const char* texte, int octets)
{
    int debut = 0;
    while (debut < octets && juce::CharacterFunctions::isWhitespace (texte[debut]))
        ++debut;
    if (debut + 1 < octets && texte[debut] == '<' && texte[debut + 1] == '?')
        debut += 2;

    for (int i = debut; i + 1 < octets; ++i)
        if (texte[i] == '<' && texte[i + 1] == '?')
            return false;
    return true;
}

/** True when every "&" opens one of XML's own five entities or a character reference. Any other
    entity is not well-formed here, and JUCE's parser can loop forever on some of them. */
bool entitesValides (const char* texte, int octets)
{
    const auto commencePar = [&] (int i, const char* mot) {
        const int n = (int) std::strlen (mot);
        return i + n <= octets && std::memcmp (texte + i, mot, (size_t) n) == 0;
    };
    const auto chiffres = [&] (int i, bool hexa, int maximum) {
        int n = 0;
        while (i + n < octets && n <= maximum
               && (hexa ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) texte[i + n]) >= 0
                        : juce::CharacterFunctions::isDigit (texte[i + n])))
            ++n;
        return n > 0 && n <= maximum && i + n < octets && texte[i + n] == ';';
    };

    for (int i = 0; i < octets; ++i)
    {
        if (texte[i] != '&')
            continue;
        const int s = i + 1;
        if (! (commencePar (s, "amp;") || commencePar (s, "lt;") || commencePar (s, "gt;")
               || commencePar (s, "quot;") || commencePar (s, "apos;")
               || (commencePar (s, "#x") && chiffres (s + 2, true, 8))
               || (commencePar (s, "#") && chiffres (s + 1, false, 10))))
            return false;
    }
    return true;
}
} // namespace

void ecrire (const juce::XmlElement& xml, juce::MemoryBlock& destination)
{
    destination.reset();
    {
        juce::MemoryOutputStream flux (destination, false);
        flux.writeInt ((int) nombreMagique);
        flux.writeInt (0);
        xml.writeTo (flux);
        flux.writeByte (0);
    }
    const auto longueur = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (destination.getSize() - tailleEntete - 1));
    destination.copyFrom (&longueur, 4, sizeof (longueur));
}

std::unique_ptr<juce::XmlElement> lire (const void* donnees, int taille)
{
    if (donnees == nullptr || taille <= tailleEntete || juce::ByteOrder::littleEndianInt (donnees) != nombreMagique)
        return {};

    const auto longueur = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (donnees, 4));
    if (longueur <= 0)
        return {};

    // The text ends at its zero byte, if the length counted it.
    const auto* texte = static_cast<const char*> (donnees) + tailleEntete;
    const int disponibles = juce::jmin (longueur, taille - tailleEntete);
    const auto* zero = static_cast<const char*> (std::memchr (texte, 0, (size_t) disponibles));
    const int octets = zero != nullptr ? (int) (zero - texte) : disponibles;

    if (! estUtf8 (texte, octets) || ! entitesValides (texte, octets) || ! sansInstructionsInterieures (texte, octets))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (texte, octets));
}
} // namespace quelmor::etat

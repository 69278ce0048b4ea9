#include "processeur/EtatSauve.h"

namespace quelmor::etat
{
namespace
{
constexpr juce::uint32 nombreMagique = 0x21324356;
constexpr int tailleEntete = 8;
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

    // Bytes that are not UTF-8 are no XML text, and JUCE's strings assume valid UTF-8.
    const auto* texte = static_cast<const char*> (donnees) + tailleEntete;
    const int octets = juce::jmin (longueur, taille - tailleEntete);
    if (! juce::CharPointer_UTF8::isValidString (texte, octets))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (texte, octets));
}
} // namespace quelmor::etat

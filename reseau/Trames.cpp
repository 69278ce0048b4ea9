/*
 * Wraps a message's text in a frame and, on the receiving side, rebuilds payloads from bytes that
 * may arrive split or joined. Decodeur keeps the unread bytes in tampon and its verdict in faute:
 * ajouter fills the buffer, extraire takes out one payload per call, and recevoir runs both until
 * nothing complete is left. Once faute leaves incomplet, ajouter drops new bytes and extraire
 * repeats the same fault.
 */
#include "reseau/Trames.h"

#include "reseau/Messages.h"

namespace quelmor::reseau
{
namespace
{
// Four bytes of magic number, then four of payload length.
constexpr size_t tailleEntete = 8;
}

juce::MemoryBlock trame (const juce::var& message)
{
    const auto texte = enTexte (message).toStdString();

    // OutputStream writes its integers little-endian, as the frame wants them.
    juce::MemoryOutputStream flux;
    flux.writeInt ((int) nombreMagique);
    flux.writeInt ((int) texte.size());
    flux.write (texte.data(), texte.size());
    return flux.getMemoryBlock();
}

void Decodeur::ajouter (const void* octets, size_t taille)
{
    if (faute == Etat::incomplet)
        tampon.append (static_cast<const char*> (octets), taille);
}

Decodeur::Etat Decodeur::extraire (juce::MemoryBlock& charge)
{
    // A wrong header is refused on its first eight bytes, before waiting for any payload.
    while (faute == Etat::incomplet && tampon.size() >= tailleEntete)
    {
        if (juce::ByteOrder::littleEndianInt (tampon.data()) != nombreMagique)
            faute = Etat::magieFausse;
        else if (const auto longueur = juce::ByteOrder::littleEndianInt (tampon.data() + 4); longueur > chargeMaximum)
            faute = Etat::tropLongue;
        else if (tampon.size() < tailleEntete + longueur)
            return Etat::incomplet;
        else
        {
            if (longueur > 0)
                charge.replaceAll (tampon.data() + tailleEntete, longueur);
            // After an empty frame, charge is left untouched and the loop tries the next header.
            tampon.erase (0, tailleEntete + longueur);
            if (longueur > 0)
                return Etat::charge;
        }
    }

    if (faute != Etat::incomplet)
        tampon.clear();
    return faute;
}

bool Decodeur::recevoir (const void* octets, size_t taille, const std::function<void (const juce::MemoryBlock&)>& traiter)
{
    ajouter (octets, taille);
    juce::MemoryBlock charge;
    auto etat = extraire (charge);
    for (; etat == Etat::charge; etat = extraire (charge))
        traiter (charge);
    return etat == Etat::incomplet;
}
} // namespace quelmor::reseau

/*
 * Turns fuzz bytes into a track name and checks properties of its classification that must hold
 * for any name, without knowing the right category. nomDe builds the name by one of three routes,
 * then essayerNom classifies it several times in different forms and compares the answers with
 * each other, with estBus and with decider.
 */
#include "tests/autoreglage/fuzz/CibleNom.h"

#include "autoreglage/mesures/Categorie.h"
#include "commun/Utf8.h"

#include <cstring>
#include <string>
#include <vector>

using namespace quelmor::autoreglage;

namespace
{
// Goes through unsigned char so that byte 0xE9 becomes character U+00E9 and not a negative value.
juce::String enLatin1 (const char* octets, std::size_t taille)
{
    juce::String nom;
    for (std::size_t i = 0; i < taille; ++i)
        nom += (juce::juce_wchar) (unsigned char) octets[i];
    return nom;
}

juce::String nomDe (std::uint8_t porte, const char* octets, std::size_t taille)
{
    switch (porte % 3)
    {
        case 0:
            // Text that is not valid UTF-8, or that holds a zero byte, is read as Latin-1 instead.
            if (quelmor::estUtf8 (octets, (int) taille) && std::memchr (octets, 0, taille) == nullptr)
                return juce::String::fromUTF8 (octets, (int) taille);
            return enLatin1 (octets, taille);
        case 1:
        {
            // As a VST3 host's String128 reaches the framework: UTF-16 units, ended by a zero.
            std::vector<juce::CharPointer_UTF16::CharType> unites;
            // Low byte first; an odd last byte is dropped, so five bytes give two units.
            for (std::size_t i = 0; i + 1 < taille; i += 2)
                unites.push_back ((juce::CharPointer_UTF16::CharType) ((unsigned char) octets[i] | ((unsigned char) octets[i + 1] << 8)));
            unites.push_back (0);
            return juce::String (juce::CharPointer_UTF16 (unites.data()));
        }
        default:
            return enLatin1 (octets, taille);
    }
}

/** The same UTF-8 bytes with 'a' … 'z' as capitals. */
juce::String enCapitales (const juce::String& nom)
{
    // Works on bytes: those of a multi-byte character lie outside 'a' … 'z' and stay as they are.
    std::string octets (nom.toRawUTF8());
    for (auto& c : octets)
        if (c >= 'a' && c <= 'z')
            c = (char) (c - 'a' + 'A');
    return juce::String::fromUTF8 (octets.data(), (int) octets.size());
}
} // namespace

bool essayerNom (const std::uint8_t* donnees, std::size_t taille)
{
    // Without a first byte there is no route to choose, and taille - 1 below would wrap around.
    if (taille == 0)
        return true;

    const auto nom = nomDe (donnees[0], reinterpret_cast<const char*> (donnees) + 1, taille - 1);
    const auto categorie = classerNom (nom);
    // This range check relies on Kick and Bus being the lowest and highest values of Categorie.
    if ((int) categorie < (int) Categorie::Kick || (int) categorie > (int) Categorie::Bus)
        return false;

    // The text is not compared with anything; the call only has to run for this category.
    nomAffiche (categorie);
    if (classerNom (nom) != categorie || classerNom (juce::String (juce::CharPointer_UTF8 (nom.toRawUTF8()))) != categorie
        || classerNom (enCapitales (nom)) != categorie)
        return false;
    if (estBus (nom) != (categorie == Categorie::Bus))
        return false;

    // A passage that tells nothing leaves the name to decide; an empty or unknown name, or a
    // bus, then gives no category at all.
    const StatistiquesPassage muet;
    const ProfilTimbre vide;
    const auto parNom = nom.isEmpty() || categorie == Categorie::Bus ? Categorie::Indeterminee : categorie;
    return decider (nom, muet, vide) == parNom;
}

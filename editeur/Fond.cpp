#include "editeur/Fond.h"

#include "FondDonnees.h"

namespace quelmor::fond
{
namespace
{
bool estJpeg (const juce::uint8* o, size_t n) { return n >= 2 && o[0] == 0xff && o[1] == 0xd8; }

/** Whether JPEG bytes are whole: every segment up to the scan's header within them, a frame
    header among those, and the end marker last. JUCE's decoder reads on after an error: it
    divides by zero on headers cut short, and returns a half-grey picture for data cut short. */
bool jpegEntier (const juce::uint8* o, size_t n)
{
    if (n < 4 || o[n - 2] != 0xff || o[n - 1] != 0xd9)
        return false;

    bool cadre = false;
    for (size_t i = 2; i + 4 <= n;)
    {
        if (o[i] != 0xff)
            return false;
        const auto marqueur = o[i + 1];
        if (marqueur == 0xff) // fill byte
        {
            ++i;
            continue;
        }
        const auto longueur = (size_t) (o[i + 2] << 8 | o[i + 3]); // counts its own two bytes
        if (longueur < 2 || longueur > n - i - 2)
            return false;
        // SOF0 to SOF15, less DHT, JPG and DAC, which share the range.
        cadre = cadre || (marqueur >= 0xc0 && marqueur <= 0xcf && marqueur != 0xc4 && marqueur != 0xc8 && marqueur != 0xcc);
        if (marqueur == 0xda)
            return cadre;
        i += 2 + longueur;
    }
    return false;
}
} // namespace

const void* donnees() noexcept { return quelmor_fond::fond_jpg; }
size_t taille() noexcept { return (size_t) quelmor_fond::fond_jpgSize; }

juce::Image decoderFond (const void* donnees, size_t taille)
{
    if (donnees == nullptr || taille == 0)
        return {};
    const auto* octets = static_cast<const juce::uint8*> (donnees);
    if (estJpeg (octets, taille) && ! jpegEntier (octets, taille))
        return {};
    return juce::ImageFileFormat::loadFrom (donnees, taille);
}
} // namespace quelmor::fond

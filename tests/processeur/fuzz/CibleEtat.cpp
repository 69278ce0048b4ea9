/*
 * Sends one fuzz input into a newly built processor, as host state or as text, then switches and
 * copies memories before checking the parameters. A false result means a parameter that is not
 * ranged, not finite or outside its limits.
 */
#include "tests/processeur/fuzz/CibleEtat.h"

#include "commun/Utf8.h"
#include "processeur/SonadrinProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
/** Any bytes as a valid string: UTF-8 when they are, one character per byte otherwise. */
juce::String texteDe (const char* octets, int longueur)
{
    // A zero byte is valid UTF-8 but would end the string, so bytes holding one go through the
    // loop below.
    if (quelmor::estUtf8 (octets, longueur) && std::memchr (octets, 0, (size_t) longueur) == nullptr)
        return juce::String::fromUTF8 (octets, longueur);

    juce::String texte;
    // Characters from 0x80 to 0xFF take two UTF-8 bytes each, hence twice the length.
    texte.preallocateBytes ((size_t) longueur * 2);
    for (int i = 0; i < longueur; ++i)
        texte += (juce::juce_wchar) (unsigned char) octets[i];
    return texte;
}
} // namespace

bool essayerEtat (const std::uint8_t* donnees, std::size_t taille)
{
    if (taille == 0)
        return true;

    SonadrinProcessor processeur;
    const auto* reste = reinterpret_cast<const char*> (donnees + 1);
    // The cap of 16 MiB keeps the size within an int.
    const auto longueur = (int) std::min<std::size_t> (taille - 1, 1 << 24);

    if ((donnees[0] & 1) != 0)
        processeur.setStateInformation (reste, longueur);
    else
        processeur.appliquerInstantane (texteDe (reste, longueur));

    // The memories work from whatever came in.
    processeur.choisirMemoire (1 - processeur.memoireActive());
    processeur.copierVersAutreMemoire();

    for (auto* parametre : processeur.getParameters())
    {
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (parametre);
        if (r == nullptr)
            return false;
        const float brut = processeur.parametres.getRawParameterValue (r->paramID)->load();
        const auto& plage = r->getNormalisableRange();
        const float normalise = parametre->getValue();
        // The normalised test is negated as a whole so that a NaN, which fails both comparisons,
        // is refused.
        if (! std::isfinite (brut) || brut < plage.start || brut > plage.end || ! (normalise >= 0.0f && normalise <= 1.0f))
            return false;
    }
    return true;
}

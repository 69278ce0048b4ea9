#include "processeur/parametres/Parametres.h"

#include "commun/Nombres.h"
#include "commun/Texte.h"

#include <cmath>
#include <cstring>

namespace quelmor::parametres
{
namespace
{
constexpr int versionParametres = 1;

juce::ParameterID identifiant (const char* id) { return { id, versionParametres }; }

/** Reads what a user types into a host's field for it with `lecture`, which gives NaN for a text
    JUCE's number reader would overflow on: such a text leaves the parameter where it is. */
class ParametreReel final : public juce::AudioParameterFloat
{
public:
    using Lecture = double (*) (const juce::String&);

    ParametreReel (const char* id, const juce::String& nom, juce::NormalisableRange<float> plage, float defaut,
                   juce::AudioParameterFloatAttributes attributs, Lecture l)
        : AudioParameterFloat (identifiant (id), nom, plage, defaut, attributs), lecture (l)
    {
    }

private:
    float getValueForText (const juce::String& texte) const override
    {
        const double v = lecture (texte);
        if (std::isnan (v))
            return convertTo0to1 (get());
        return convertTo0to1 ((float) juce::jlimit ((double) range.start, (double) range.end, v));
    }

    const Lecture lecture;
};

/** The on/off switch reads JUCE's words, then a number as JUCE would (on when its whole part is
    not zero), but refuses a number JUCE would overflow on by staying where it is. */
class Interrupteur final : public juce::AudioParameterBool
{
public:
    Interrupteur (const char* id, const juce::String& nom) : AudioParameterBool (identifiant (id), nom, false) {}

private:
    float getValueForText (const juce::String& texte) const override
    {
        const auto t = texte.trim().toLowerCase();
        for (const char* oui : { "on", "yes", "true" })
            if (t == oui)
                return 1.0f;
        for (const char* non : { "off", "no", "false" })
            if (t == non)
                return 0.0f;

        const double v = nombres::lire (texte);
        if (std::isnan (v))
            return get() ? 1.0f : 0.0f;
        return std::trunc (v) != 0.0 ? 1.0f : 0.0f;
    }
};

std::unique_ptr<ParametreReel> entier (const char* id, const juce::String& nom, float debut, float fin,
                                       float defaut, const juce::String& etiquette = {})
{
    return std::make_unique<ParametreReel> (id, nom, juce::NormalisableRange<float> (debut, fin, 1.0f), defaut,
                                            juce::AudioParameterFloatAttributes().withLabel (etiquette), nombres::lire);
}

std::unique_ptr<ParametreReel> frequence (const char* id, const juce::String& nom,
                                          float debut, float fin, float defaut)
{
    return std::make_unique<ParametreReel> (
        id, nom, plageFrequence (debut, fin), defaut,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction ([] (float v, int) { return texteFrequence (v); }),
        [] (const juce::String& t) { return (double) lireFrequence (t); });
}
} // namespace

float valeurLegale (float debut, float fin, float v)
{
    const float r = v < 1000.0f ? std::round (v) : std::round (v / 10.0f) * 10.0f;
    return juce::jlimit (debut, fin, r);
}

juce::NormalisableRange<float> plageFrequence (float debut, float fin)
{
    return { debut, fin,
             [] (float s, float e, float x) { return s * std::pow (e / s, x); },
             [] (float s, float e, float v) { return std::log (juce::jlimit (s, e, v) / s) / std::log (e / s); },
             [] (float s, float e, float v) { return valeurLegale (s, e, v); } };
}

juce::String texteFrequence (float hz)
{
    if (hz < 1000.0f)
        return juce::String ((int) std::round (hz)) + " Hz";

    const auto texte = hz < 10000.0f
                           // One decimal rounded half up, on the exact hundreds of hertz.
                           ? nombres::fixe (std::floor ((double) hz / 100.0 + 0.5) / 10.0, 1)
                           : nombres::court ((double) (hz / 1000.0f));

    return texte.replaceCharacter ('.', ',') + " kHz";
}

float lireFrequence (const juce::String& texte)
{
    auto t = texte.removeCharacters (juce::CharPointer_UTF8 (" \t\xc2\xa0\xe2\x80\xaf")).toLowerCase();

    struct Unite { const char* suffixe; double facteur; };
    constexpr Unite unites[] = { { "khz", 1000.0 }, { "hz", 1.0 }, { "k", 1000.0 } };

    double facteur = 1.0;
    for (const auto& u : unites)
        if (t.endsWith (u.suffixe))
        {
            t = t.dropLastCharacters ((int) std::strlen (u.suffixe));
            facteur = u.facteur;
            break;
        }

    t = t.replaceCharacter (',', '.');
    const bool nombre = t.containsOnly ("0123456789.") && t.containsAnyOf ("0123456789")
                     && t.indexOfChar ('.') == t.lastIndexOfChar ('.');
    if (! nombre)
        return (float) nombres::lire (texte); // what the framework would have made of it

    return (float) (nombres::lire (t) * facteur);
}

juce::AudioProcessorValueTreeState::ParameterLayout creerDisposition()
{
    juce::AudioProcessorValueTreeState::ParameterLayout disposition;
    disposition.add (entier (resonances, fr ("Résonances"), 0.0f, 100.0f, 60.0f),
                     entier (equilibre, fr ("Équilibre"), 0.0f, 100.0f, 60.0f),
                     entier (brillance, "Brillance", -100.0f, 100.0f, 0.0f),
                     std::make_unique<Interrupteur> (retrait, fr ("Écouter ce qui est retiré")),
                     std::make_unique<juce::AudioParameterChoice> (
                         identifiant (mode), "Onglet", juce::StringArray { "Voix", "Instrument" }, 0),
                     entier (profondeur, "Profondeur", 25.0f, 300.0f, 100.0f, "%"),
                     frequence (bas, fr ("Zone traitée : début"), 20.0f, 5000.0f, 20.0f),
                     frequence (haut, fr ("Zone traitée : fin"), 1000.0f, 20000.0f, 20000.0f));
    return disposition;
}
} // namespace quelmor::parametres

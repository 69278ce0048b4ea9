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

std::unique_ptr<juce::AudioParameterFloat> entier (const char* id, const juce::String& nom,
                                                   float debut, float fin, float defaut,
                                                   const juce::String& etiquette = {})
{
    return std::make_unique<juce::AudioParameterFloat> (
        identifiant (id), nom, juce::NormalisableRange<float> (debut, fin, 1.0f), defaut,
        juce::AudioParameterFloatAttributes().withLabel (etiquette));
}

std::unique_ptr<juce::AudioParameterFloat> frequence (const char* id, const juce::String& nom,
                                                      float debut, float fin, float defaut)
{
    return std::make_unique<juce::AudioParameterFloat> (
        identifiant (id), nom, plageFrequence (debut, fin), defaut,
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([] (float v, int) { return texteFrequence (v); })
            .withValueFromStringFunction ([] (const juce::String& t) { return lireFrequence (t); }));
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
        return texte.getFloatValue(); // what the framework would have made of it

    return (float) (t.getDoubleValue() * facteur);
}

juce::AudioProcessorValueTreeState::ParameterLayout creerDisposition()
{
    juce::AudioProcessorValueTreeState::ParameterLayout disposition;
    disposition.add (entier (resonances, fr ("Résonances"), 0.0f, 100.0f, 60.0f),
                     entier (equilibre, fr ("Équilibre"), 0.0f, 100.0f, 60.0f),
                     entier (brillance, "Brillance", -100.0f, 100.0f, 0.0f),
                     std::make_unique<juce::AudioParameterBool> (
                         identifiant (retrait), fr ("Écouter ce qui est retiré"), false),
                     std::make_unique<juce::AudioParameterChoice> (
                         identifiant (mode), "Onglet", juce::StringArray { "Voix", "Instrument" }, 0),
                     entier (profondeur, "Profondeur", 25.0f, 300.0f, 100.0f, "%"),
                     frequence (bas, fr ("Zone traitée : début"), 20.0f, 5000.0f, 20.0f),
                     frequence (haut, fr ("Zone traitée : fin"), 1000.0f, 20000.0f, 20000.0f));
    return disposition;
}
} // namespace quelmor::parametres

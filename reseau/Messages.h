#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace quelmor::reseau
{
/** Every frame starts with this number (bytes 4C 45 55 51), then the payload's length. */
inline constexpr juce::uint32 nombreMagique = 0x5155454C;

/** Who an instance is, as "bonjour" tells the leader. */
struct Identite
{
    juce::String id;       // 32 lowercase hexadecimal digits
    juce::String produit;  // "plugin" member
    juce::String role;
    juce::String version;
    juce::String logiciel; // the host, as the framework describes it
};

/** What a "regler" from the leader calls: by value in the parameter's units, or normalised. */
struct Regleurs
{
    std::function<void (const juce::String& id, float valeur)> brut;
    std::function<void (const juce::String& id, float valeur)> normalise;
};

juce::var bonjour (const Identite& identite, const juce::String& piste, const juce::var& parametres);
juce::var parametres (const juce::var& liste);
juce::var piste (const juce::String& nom);

/** One line of JSON, the payload of a frame. */
juce::String enTexte (const juce::var& message);

/** The object in a payload, or a void var when the payload is not a JSON object. */
juce::var lire (const juce::MemoryBlock& charge);

/** Acts on a message from the leader: "regler" calls one of the two setters; everything else,
    "bienvenue" included, is ignored. */
void traiter (const juce::var& message, const Regleurs& regleurs);

/** A fresh instance identifier: a random version-4 UUID as 32 lowercase hexadecimal digits. */
juce::String nouvelIdentifiant();
} // namespace quelmor::reseau

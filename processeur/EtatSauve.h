#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace quelmor::etat
{
/** The host's bytes: magic 0x21324356 and the XML text's length (both 32-bit little-endian),
    the XML text in UTF-8 as the XML writer lays it out by default, then a zero byte. */
void ecrire (const juce::XmlElement& xml, juce::MemoryBlock& destination);

/** The XML inside such bytes, or nothing when they are too short, carry another magic number,
    a length that is not positive, or text that is not UTF-8, uses entities XML does not define,
    holds a processing instruction after the XML declaration or does not parse. A length beyond the data is
    cut to the data. */
std::unique_ptr<juce::XmlElement> lire (const void* donnees, int taille);
} // namespace quelmor::etat

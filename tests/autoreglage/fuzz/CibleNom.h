#pragma once

#include <cstddef>
#include <cstdint>

/** One fuzz input as a track name: the first byte chooses how the host hands it over (its
    UTF-8 text, each byte as a Latin-1 character, or pairs of bytes as UTF-16 units, unpaired
    surrogates included), the rest is the name. True when the name gets one of the defined
    categories, the same on every call and with its ASCII letters in capitals, estBus agrees,
    and the final category is the name's when the sound tells nothing. */
bool essayerNom (const std::uint8_t* donnees, std::size_t taille);

#pragma once

#include <cstddef>
#include <cstdint>

/** One fuzz input as what a leader sends down a connection: the first byte decides how the stream
    is cut into reads, the rest is the stream. The member's decoder takes the reads and its
    handler every payload, with setters that record. True when the payloads are those of the
    frames read by hand, a refused stream stays refused, each payload acts at most once and
    alone, and what the member reads its own writer writes back the same. */
bool essayerFlux (const std::uint8_t* donnees, std::size_t taille);

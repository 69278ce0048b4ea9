#pragma once

#include <cstddef>
#include <cstdint>

/** One fuzz input: the first byte chooses the door (odd: the host's saved state, even: a memory
    text), the rest is what goes through it, into a new processor. True when every parameter is
    afterwards finite and within its range. */
bool essayerEtat (const std::uint8_t* donnees, std::size_t taille);

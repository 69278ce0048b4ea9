#pragma once

namespace quelmor::reseau
{
/** The leader listens on one of this many consecutive ports, from the base port. */
inline constexpr int nombrePorts = 6;
inline constexpr int portParDefaut = 47860;

/** The base port that a value of QUELMOR_PORT_ESSAI asks for: its leading decimal digits; no value,
    an empty or non-numeric one, 1024 or less, or one whose six ports would not all exist, give the
    default. */
int lirePortDeBase (const char* valeur) noexcept;

/** The base port of this process, read from the environment once, on first use. */
int portDeBase();
} // namespace quelmor::reseau

#pragma once

namespace quelmor
{
/** The values the processor hands to the engine with every block, in plain units. */
struct Consignes
{
    float resonances = 60.0f;   // 0 … 100
    float equilibre = 60.0f;    // 0 … 100
    float brillance = 0.0f;     // −100 … 100
    bool retrait = false;       // output what is removed instead of the corrected signal
    bool mode = false;          // true: "Instrument", false: "Voix"
    float profondeur = 100.0f;  // percent, 25 … 300
    float bas = 20.0f;          // Hz
    float haut = 20000.0f;      // Hz
};
} // namespace quelmor

// The engine's passes for processors with AVX2; the build compiles this file alone with those
// instructions, and Passes::choisies() takes it only where the processor has them.

#include "moteur/Passes.h"

namespace quelmor
{
extern const Passes passesAvx2;
} // namespace quelmor

#define QUELMOR_JEU passesAvx2
#define QUELMOR_NOM_JEU "AVX2"
#include "moteur/Passes.inl"

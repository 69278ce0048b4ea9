#include "moteur/Passes.h"

namespace quelmor
{
extern const Passes passesPortables;
#if QUELMOR_AVX2
extern const Passes passesAvx2; // PassesAvx2.cpp
#endif
} // namespace quelmor

#define QUELMOR_JEU passesPortables
#define QUELMOR_NOM_JEU "portables"
#include "moteur/Passes.inl"

namespace quelmor
{
namespace
{
const Passes& choisir() noexcept
{
#if QUELMOR_AVX2
    // GCC's test also asks the system whether it saves the AVX registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx2"))
        return passesAvx2;
#endif
    return passesPortables;
}
} // namespace

const Passes& Passes::choisies() noexcept
{
    static const Passes& choix = choisir();
    return choix;
}

const Passes& Passes::portables() noexcept { return passesPortables; }
} // namespace quelmor

// libFuzzer entry: arbitrary bytes as a track name.

#include "tests/autoreglage/fuzz/CibleNom.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* donnees, std::size_t taille)
{
    if (! essayerNom (donnees, taille))
        std::abort();
    return 0;
}

// libFuzzer entry: arbitrary bytes as the stream a leader sends to the member.

#include "tests/reseau/fuzz/CibleFlux.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* donnees, std::size_t taille)
{
    if (! essayerFlux (donnees, taille))
        std::abort();
    return 0;
}

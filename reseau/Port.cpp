#include "reseau/Port.h"

#include <cstdlib>

namespace quelmor::reseau
{
int lirePortDeBase (const char* valeur) noexcept
{
    constexpr long dernierPort = 65535;
    constexpr long plusHautPortDeBase = dernierPort - (nombrePorts - 1);

    // Digits beyond any real port stop the reading, so a long number cannot overflow.
    long lu = 0;
    for (auto* c = valeur; c != nullptr && *c >= '0' && *c <= '9'; ++c)
    {
        lu = lu * 10 + (*c - '0');
        if (lu > dernierPort)
            break;
    }

    // A port number above 65535 would be truncated by the socket layer to some other port.
    return lu > 1024 && lu <= plusHautPortDeBase ? (int) lu : portParDefaut;
}

int portDeBase()
{
    // A host process reads it once: moving it takes a restart of the host.
    static const int port = lirePortDeBase (std::getenv ("QUELMOR_PORT_ESSAI"));
    return port;
}
} // namespace quelmor::reseau

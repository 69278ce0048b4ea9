#pragma once

#include "moteur/Consignes.h"

/** With these controls every bin keeps a gain of 0 dB: the engine is a pure delay of N samples. */
inline quelmor::Consignes neutres()
{
    quelmor::Consignes c;
    c.resonances = 0.0f;
    c.equilibre = 0.0f;
    c.brillance = 0.0f;
    return c;
}

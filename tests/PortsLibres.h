#pragma once

#include <juce_core/juce_core.h>

#ifdef _WIN32
 #include <process.h>
 #define getpid _getpid
#else
 #include <unistd.h>
#endif

namespace essai
{
/** The first of `combien` consecutive ports, all free on 127.0.0.1 now. Below Linux's ephemeral
    range, so the test's own client sockets never land on them; seeded by the process, since
    tests run side by side. */
inline int choisirPortsLibres (int combien)
{
    juce::Random hasard ((juce::int64) juce::Time::getHighResolutionTicks() ^ (juce::int64) getpid() << 20);
    for (int tentative = 0; tentative < 200; ++tentative)
    {
        const int premier = 20000 + hasard.nextInt (12000);
        bool libres = true;
        for (int i = 0; i < combien && libres; ++i)
        {
            juce::StreamingSocket s;
            libres = s.createListener (premier + i, "127.0.0.1");
        }
        if (libres)
            return premier;
    }
    return 0;
}
} // namespace essai

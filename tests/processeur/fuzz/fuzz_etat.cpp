// libFuzzer entry: arbitrary bytes into the saved state and the memory texts.

#include "tests/processeur/fuzz/CibleEtat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter state runs timers, which need JUCE's message manager, for the whole run.
    // Never shut down: at exit, JUCE's own statics may already be gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* donnees, std::size_t taille)
{
    if (! essayerEtat (donnees, taille))
        std::abort();
    return 0;
}

// libFuzzer entry: arbitrary bytes into the saved state and the memory texts.

#include "tests/processeur/fuzz/CibleEtat.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The parameter state runs timers, which need JUCE's message manager, for the whole run.
    static juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* donnees, std::size_t taille)
{
    if (! essayerEtat (donnees, taille))
        std::abort();
    return 0;
}

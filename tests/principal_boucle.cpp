#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

// For tests whose objects answer on the message thread (network connections): the main thread
// runs JUCE's message loop for the whole run while the tests run on a thread of their own.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);

    int resultat = 1;
    std::thread essais ([&resultat]
    {
        resultat = RUN_ALL_TESTS();
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });

    juce::MessageManager::getInstance()->runDispatchLoop();
    essais.join();
    return resultat;
}

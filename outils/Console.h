#pragma once

#include <juce_core/juce_core.h>

// What the tools need of the system they run on to read their command line and show their texts.
namespace quelmor::outils
{
/** The arguments after the program's name. On Windows they are read as the user typed them,
    wide, since the ANSI code page cannot hold every file name. */
juce::StringArray lireLigneDeCommande (int argc, char* argv[]);

/** For its lifetime, a Windows console reads and shows UTF-8, the tools' only encoding; it gets
    its own code pages back afterwards. A redirected output takes the bytes as they are. Nothing
    elsewhere. */
class ConsoleUtf8
{
public:
    ConsoleUtf8();
    ~ConsoleUtf8();

    ConsoleUtf8 (const ConsoleUtf8&) = delete;
    ConsoleUtf8& operator= (const ConsoleUtf8&) = delete;

private:
    unsigned int entreeAvant = 0, sortieAvant = 0;
};
} // namespace quelmor::outils

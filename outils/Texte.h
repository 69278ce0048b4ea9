#pragma once

#include "commun/Texte.h"

#include <iostream>

// What the command-line tools share: their French texts and how they report a failure.
namespace quelmor::outils
{
inline constexpr int codeEchec = 1; // the work failed
inline constexpr int codeUsage = 2; // the command line is wrong

/** "<outil> : <message>" on the error stream, with a pointer to the help after a usage error;
    returns `code`. */
inline int echouer (const char* outil, const juce::String& message, int code)
{
    std::cerr << outil << " : " << message.toStdString() << '\n';
    if (code == codeUsage)
        std::cerr << (fr ("Voir « ") + outil + fr (" --aide ».")).toStdString() << '\n';
    return code;
}
} // namespace quelmor::outils

#pragma once

#include "commun/Texte.h"
#include "commun/Version.h"
#include "outils/Console.h"

#include <clocale>
#include <exception>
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
/** What "--version" prints. */
inline juce::String texteVersion (const char* outil)
{
    return juce::String (outil) + fr (" (Sonadrin, de Quelmor) version ") + version + "\n";
}

/** A tool's main: the user's locale as a host takes it from the system (nothing read or written
    depends on it), the command line as JUCE strings, then `executer`; an exception that escapes
    it is reported as a failure. */
template <typename Executer>
int lancer (const char* outil, int argc, char* argv[], Executer executer)
{
    std::setlocale (LC_ALL, "");
    const ConsoleUtf8 console;
    const auto mots = lireLigneDeCommande (argc, argv);

    try
    {
        return executer (mots);
    }
    catch (const std::exception& e)
    {
        return echouer (outil, fr ("erreur inattendue : ") + e.what(), codeEchec);
    }
}
} // namespace quelmor::outils

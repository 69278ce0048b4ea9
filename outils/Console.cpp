/*
 * Reads the command line as Unicode and switches a Windows console to UTF-8 for as long as a
 * ConsoleUtf8 object lives.
 */
#include "outils/Console.h"

#include "commun/SystemeWindows.h"
#ifdef _WIN32
 #include <shellapi.h>
#endif

namespace quelmor::outils
{
juce::StringArray lireLigneDeCommande (int argc, char* argv[])
{
    juce::StringArray mots;
#ifdef _WIN32
    int n = 0;
    // A null result falls through to argv below. Otherwise the array is a single block that
    // LocalFree must release once the words are copied.
    if (auto** larges = CommandLineToArgvW (GetCommandLineW(), &n))
    {
        for (int i = 1; i < n; ++i)
            mots.add (juce::String (larges[i]));
        LocalFree (larges);
        return mots;
    }
#endif
    for (int i = 1; i < argc; ++i)
        mots.add (juce::String::fromUTF8 (argv[i]));
    return mots;
}

ConsoleUtf8::ConsoleUtf8()
{
#ifdef _WIN32
    // Both are 0 without a console.
    entreeAvant = GetConsoleCP();
    sortieAvant = GetConsoleOutputCP();
    if (sortieAvant != 0)
        SetConsoleOutputCP (CP_UTF8);
    if (entreeAvant != 0)
        SetConsoleCP (CP_UTF8);
#endif
}

ConsoleUtf8::~ConsoleUtf8()
{
#ifdef _WIN32
    // Zero means the constructor changed nothing, so there is nothing to put back.
    if (sortieAvant != 0)
        SetConsoleOutputCP (sortieAvant);
    if (entreeAvant != 0)
        SetConsoleCP (entreeAvant);
#endif
}
} // namespace quelmor::outils

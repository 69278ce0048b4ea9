#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <ostream>

namespace quelmor::chef
{
/** The console's output, shared by the command loop and the members' threads. Each text goes
    out whole and flushed, so a listing is never cut by an event and a pipe sees it at once. */
class Sortie
{
public:
    explicit Sortie (std::ostream& f) : flux (f) {}

    void ecrire (const juce::String& texte)
    {
        if (texte.isEmpty())
            return;
        const std::lock_guard<std::mutex> garde (verrou);
        flux << texte.toStdString() << '\n' << std::flush;
    }

private:
    std::ostream& flux;
    std::mutex verrou;
};
} // namespace quelmor::chef

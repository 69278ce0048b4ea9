/*
 * Holds the process-wide look-and-feel that leaves rotary sliders undrawn, and passes the
 * desktop's dark-mode state to a callback when it differs from the last one known.
 */
#include "editeur/Theme.h"

namespace quelmor
{
SansDessin& sansDessin()
{
    static SansDessin instance;
    return instance;
}
} // namespace quelmor

namespace quelmor::theme
{
bool modeSombreActif()
{
    return juce::Desktop::getInstance().isDarkModeActive();
}

Suivi::Suivi (std::function<void (bool)> r) : rappel (std::move (r)) {}

Suivi::~Suivi()
{
    juce::Desktop::getInstance().removeDarkModeSettingListener (this);
}

void Suivi::darkModeSettingChanged()
{
    const bool d = modeSombreActif();
    // Both the desktop and the editor's timer call this, so a repeated state stops here.
    if (d == sombre)
        return;
    sombre = d;
    if (rappel)
        rappel (d);
}
} // namespace quelmor::theme

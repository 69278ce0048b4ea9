#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace quelmor::fond
{
/** The window's background picture as embedded: a JPEG drawn by sonadrin-fond
    (editeur/ressources/fond.jpg, redrawn by scripts/fond.sh). */
const void* donnees() noexcept;
size_t taille() noexcept;

/** The picture those bytes hold, or a null image when they hold none: the window then keeps a
    plain background. */
juce::Image decoderFond (const void* donnees, size_t taille);
} // namespace quelmor::fond

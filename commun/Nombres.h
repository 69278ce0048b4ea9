#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>

/** Numbers as text, the same under every locale. Hosts set the C and C++ locales from the
    system, and a French one writes a decimal comma (and groups thousands) through printf and
    through every stream built on the global locale, JUCE's own double conversions included;
    every number the plug-in writes goes through here instead. Reading needs no such care:
    JUCE's parsers read in the classic locale. */
namespace quelmor::nombres
{
namespace detail
{
template <typename... Format>
juce::String ecrire (double x, Format... format)
{
    char texte[64];
    const auto fin = std::to_chars (texte, texte + sizeof (texte), x, format...).ptr;
    return juce::String (texte, (size_t) (fin - texte));
}
} // namespace detail

/** Exactly `decimales` decimals, correctly rounded, as "%.*f" writes in the C locale. */
inline juce::String fixe (double x, int decimales) { return detail::ecrire (x, std::chars_format::fixed, decimales); }

/** At most six significant digits without trailing zeros, as "%g" writes in the C locale. */
inline juce::String court (double x) { return detail::ecrire (x, std::chars_format::general, 6); }

/** The shortest text that reads back as exactly x; a whole number keeps one decimal ("60.0"),
    as JUCE writes a floating-point value. */
inline juce::String exact (double x)
{
    if (std::isfinite (x) && x == std::floor (x) && std::abs (x) < 1.0e15)
        return fixe (x, 1);
    return detail::ecrire (x);
}
} // namespace quelmor::nombres

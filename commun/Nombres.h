#pragma once

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>
#include <limits>

/** Numbers as text, the same under every locale. Hosts set the C and C++ locales from the
    system, and a French one writes a decimal comma (and groups thousands) through printf and
    through every stream built on the global locale, JUCE's own double conversions included;
    every number the plug-in writes goes through here instead. Reading needs no such care:
    JUCE's parsers read in the classic locale; but they overflow on some texts, which
    SuiviChiffres and lire keep from them. */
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
/** Follows a text byte by byte and tells when JUCE's number reading would overflow its integers
    on it (undefined behaviour): on an exponent of over 9 digits, or on a run of digits not after
    a decimal point long enough to overflow 64 bits. Its JSON reader even takes any character
    after a minus sign as a first digit, of a value up to 0x10FFFF: 12 digits stay safe. */
class SuiviChiffres
{
public:
    /** False once the text so far holds a number JUCE cannot read safely. */
    bool suivant (char c) noexcept
    {
        if (c >= '0' && c <= '9')
            return ++chiffres <= plafond;

        if (! ((c == '+' || c == '-') && (precedent == 'e' || precedent == 'E')))
        {
            const bool fraction = c == '.' && chiffres > 0;
            plafond = (c == 'e' || c == 'E') ? chiffresExposant : fraction ? std::numeric_limits<int>::max() : chiffresEntier;
            chiffres = 0;
        }
        precedent = c;
        return true;
    }

private:
    static constexpr int chiffresEntier = 12, chiffresExposant = 9;
    char precedent = 0;
    int chiffres = 0, plafond = chiffresEntier;
};

/** Whether JUCE's number readers can read `texte` without overflowing. */
inline bool lisible (const juce::String& texte)
{
    SuiviChiffres suivi;
    for (auto* c = texte.toRawUTF8(); *c != 0; ++c)
        if (! suivi.suivant (*c))
            return false;
    return true;
}

/** A number as JUCE's String conversion reads it, or NaN for a text it would overflow on. */
inline double lire (const juce::String& texte)
{
    return lisible (texte) ? texte.getDoubleValue() : std::numeric_limits<double>::quiet_NaN();
}

/** The whole text as one finite number, as JUCE reads it; NaN for anything else: a text with
    no digit, with more after the number, out of a double's range, or that JUCE would overflow on. */
inline double lireTout (const juce::String& texte)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    if (! lisible (texte) || ! texte.containsAnyOf ("0123456789"))
        return nan;
    auto lu = texte.getCharPointer();
    const double v = juce::CharacterFunctions::readDoubleValue (lu);
    return lu.isEmpty() && std::isfinite (v) ? v : nan;
}
} // namespace quelmor::nombres

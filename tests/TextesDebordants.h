#pragma once

// Numbers as users may type them that JUCE's number reader overflows on (undefined behaviour):
// exponents of ten digits or more and long runs of digits, as the fuzzers found them.
namespace essai
{
inline constexpr const char* textesDebordants[] = {
    "1e9999999999",
    "-1e99801086800078",
    "99999999999999999999",
    "2.5e+12345678901 kHz",
};
} // namespace essai

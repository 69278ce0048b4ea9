/*
 * Checks a byte range for strict UTF-8 in one forward pass: each lead byte fixes the length of its
 * sequence and the range of its second byte, and the first mismatch ends the check. An empty range
 * passes.
 */
#include "commun/Utf8.h"

namespace quelmor
{
bool estUtf8 (const char* texte, int octets)
{
    const auto* o = reinterpret_cast<const unsigned char*> (texte);
    // The bound is tested first, so a sequence cut short at the end fails without reading past
    // `octets`.
    const auto suite = [&] (int i, unsigned char bas, unsigned char haut) { return i < octets && o[i] >= bas && o[i] <= haut; };

    for (int i = 0; i < octets;)
    {
        const unsigned char c = o[i];
        int longueur = 0;
        bool correct = false;

        // Narrower second bytes shut out the bad forms: E0 9F would start an overlong form, ED A0
        // a surrogate, F4 90 a code above U+10FFFF.
        if (c < 0x80)
            longueur = 1, correct = true;
        else if (c >= 0xC2 && c <= 0xDF)
            longueur = 2, correct = suite (i + 1, 0x80, 0xBF);
        else if (c >= 0xE0 && c <= 0xEF)
            longueur = 3, correct = suite (i + 1, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF)
                                    && suite (i + 2, 0x80, 0xBF);
        else if (c >= 0xF0 && c <= 0xF4)
            longueur = 4, correct = suite (i + 1, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF)
                                    && suite (i + 2, 0x80, 0xBF) && suite (i + 3, 0x80, 0xBF);

        if (! correct)
            return false;
        i += longueur;
    }
    return true;
}
} // namespace quelmor

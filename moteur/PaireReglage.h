#pragma once

namespace quelmor
{
/** The two engine settings the Auto's search moves, in whole percent. */
struct PaireReglage
{
    int resonances = 0;
    int profondeur = 100;

    bool operator< (const PaireReglage& autre) const noexcept
    {
        return resonances != autre.resonances ? resonances < autre.resonances : profondeur < autre.profondeur;
    }
    bool operator== (const PaireReglage& autre) const noexcept
    {
        return resonances == autre.resonances && profondeur == autre.profondeur;
    }
    bool operator!= (const PaireReglage& autre) const noexcept { return ! (*this == autre); }
};

/** The setting a search point x stands for: from 0 to 1 "resonances" crosses its bounds at full
    depth; below 0 the depth falls to 70 %, above 1 it rises to 150 %, in steps of 5. x is held to
    −1 … 2; a NaN counts as 0. */
PaireReglage paireDuPoint (double x, int resonancesMin, int resonancesMax) noexcept;
} // namespace quelmor

#include "moteur/PaireReglage.h"

#include <algorithm>
#include <cmath>

namespace quelmor
{
namespace
{
constexpr double pointMin = -1.0, pointMax = 2.0;
constexpr int pasProfondeur = 5;
constexpr int pasSousZero = 6;    // steps from 100 down to 70 %
constexpr int pasAuDessus = 10;   // steps from 100 up to 150 %

// std::lround takes halves away from zero.
int arrondi (double v) noexcept { return (int) std::lround (v); }
} // namespace

PaireReglage paireDuPoint (double x, int resonancesMin, int resonancesMax) noexcept
{
    const double p = std::isnan (x) ? 0.0 : std::clamp (x, pointMin, pointMax);

    if (p < 0.0)
        return { resonancesMin, 100 - pasProfondeur * arrondi (pasSousZero * -p) };
    if (p > 1.0)
        return { resonancesMax, 100 + pasProfondeur * arrondi (pasAuDessus * (p - 1.0)) };
    return { arrondi (resonancesMin + (resonancesMax - resonancesMin) * p), 100 };
}
} // namespace quelmor

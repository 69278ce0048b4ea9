#include "commun/Geste.h"

#include <cmath>

namespace quelmor::geste
{
void reglerNormalise (juce::RangedAudioParameter& parametre, float normalise)
{
    if (std::isnan (normalise))
        return;

    parametre.beginChangeGesture();
    parametre.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalise));
    parametre.endChangeGesture();
}

void reglerBrut (juce::RangedAudioParameter& parametre, float valeur)
{
    if (std::isnan (valeur))
        return;

    // The parameter's own conversion snaps to a legal value before normalising.
    const auto& plage = parametre.getNormalisableRange();
    reglerNormalise (parametre, parametre.convertTo0to1 (juce::jlimit (plage.start, plage.end, valeur)));
}

float lireBrut (const juce::RangedAudioParameter& parametre)
{
    // convertFrom0to1 clamps to 0 … 1 and snaps to a legal value.
    return parametre.convertFrom0to1 (parametre.getValue());
}
} // namespace quelmor::geste

#include "autoreglage/recherche/AnalysePassage.h"

namespace quelmor::autoreglage
{
Resultat analyserPassage (const juce::AudioBuffer<float>&, double, const juce::String&, float, float,
                          const OptionsCalcul&)
{
    Resultat r;
    r.erreur = "provisoire";
    return r;
}
} // namespace quelmor::autoreglage

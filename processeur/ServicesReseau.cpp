#include "processeur/ServicesReseau.h"

#include <cmath>

namespace quelmor::services
{
namespace
{
constexpr int longueurNom = 40;

void regler (juce::RangedAudioParameter& parametre, float normalise)
{
    parametre.beginChangeGesture();
    parametre.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalise));
    parametre.endChangeGesture();
}
} // namespace

juce::var listeParametres (const juce::AudioProcessor& processeur)
{
    juce::Array<juce::var> liste;
    for (auto* p : processeur.getParameters())
    {
        auto* parametre = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parametre == nullptr)
            continue;

        const float valeur = parametre->getValue();
        auto texte = parametre->getCurrentValueAsText();
        const auto etiquette = parametre->getLabel();
        if (etiquette.isNotEmpty() && ! texte.endsWith (etiquette))
            texte << " " << etiquette;

        juce::DynamicObject::Ptr entree (new juce::DynamicObject());
        entree->setProperty ("id", parametre->paramID);
        entree->setProperty ("nom", parametre->getName (longueurNom));
        entree->setProperty ("valeur", valeur);
        entree->setProperty ("brut", parametre->convertFrom0to1 (valeur));
        entree->setProperty ("texte", texte);
        entree->setProperty ("pas", parametre->getNumSteps());
        liste.add (juce::var (entree.get()));
    }
    return liste;
}

void reglerNormalise (juce::AudioProcessorValueTreeState& etat, const juce::String& id, float valeur)
{
    if (auto* parametre = etat.getParameter (id); parametre != nullptr && ! std::isnan (valeur))
        regler (*parametre, valeur);
}

void reglerBrut (juce::AudioProcessorValueTreeState& etat, const juce::String& id, float valeur)
{
    if (auto* parametre = etat.getParameter (id); parametre != nullptr && ! std::isnan (valeur))
    {
        const auto& plage = parametre->getNormalisableRange();
        const float borne = juce::jlimit (plage.start, plage.end, valeur);
        regler (*parametre, parametre->convertTo0to1 (borne));
    }
}
} // namespace quelmor::services

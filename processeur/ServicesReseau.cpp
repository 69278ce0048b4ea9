/*
 * Describes the processor's ranged parameters as a list of entries, and hands a value received for
 * an ID to the gesture helpers. An entry's "valeur" suits the normalised setter and its "brut" the
 * one in the parameter's own units.
 */
#include "processeur/ServicesReseau.h"

#include "commun/Geste.h"

namespace quelmor::services
{
namespace
{
constexpr int longueurNom = 40;
} // namespace

juce::var listeParametres (const juce::AudioProcessor& processeur)
{
    juce::Array<juce::var> liste;
    for (auto* p : processeur.getParameters())
    {
        // The cast gives access to the ID and range; parameters without them are skipped, so list
        // positions may differ from the processor's indices.
        auto* parametre = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parametre == nullptr)
            continue;

        // Read once, so "valeur" and "brut" describe the same instant even if the parameter moves
        // meanwhile.
        const float valeur = parametre->getValue();
        auto texte = parametre->getCurrentValueAsText();
        const auto etiquette = parametre->getLabel();
        // With the label "dB", "3.0" becomes "3.0 dB", while "3.0 dB" stays as it is.
        if (etiquette.isNotEmpty() && ! texte.endsWith (etiquette))
            texte << " " << etiquette;

        juce::DynamicObject::Ptr entree (new juce::DynamicObject());
        entree->setProperty ("id", parametre->paramID);
        entree->setProperty ("nom", parametre->getName (longueurNom));
        entree->setProperty ("valeur", valeur);
        entree->setProperty ("brut", parametre->convertFrom0to1 (valeur));
        entree->setProperty ("texte", texte);
        entree->setProperty ("pas", parametre->getNumSteps());
        // The var holds its own reference, so the entry outlives the local pointer.
        liste.add (juce::var (entree.get()));
    }
    return liste;
}

void reglerNormalise (juce::AudioProcessorValueTreeState& etat, const juce::String& id, float valeur)
{
    if (auto* parametre = etat.getParameter (id))
        geste::reglerNormalise (*parametre, valeur);
}

void reglerBrut (juce::AudioProcessorValueTreeState& etat, const juce::String& id, float valeur)
{
    // An ID the state does not know gives null, and the request is dropped.
    if (auto* parametre = etat.getParameter (id))
        geste::reglerBrut (*parametre, valeur);
}
} // namespace quelmor::services

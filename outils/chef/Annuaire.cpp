/*
 * Files instances under increasing numbers and finds them again by number or by the start of their
 * ID. It takes no lock, so the caller must hold one for as long as it uses a pointer returned from
 * here.
 */
#include "outils/chef/Annuaire.h"
#include "outils/Texte.h"

namespace quelmor::chef
{
int Annuaire::ajouter (Instance instance)
{
    instance.numero = suivant++;
    const int numero = instance.numero;
    instances[numero] = std::move (instance);
    return numero;
}

void Annuaire::retirer (int numero) { instances.erase (numero); }

Instance* Annuaire::trouver (int numero)
{
    const auto i = instances.find (numero);
    // The map's nodes do not move: the pointer holds until this very entry is removed.
    return i != instances.end() ? &i->second : nullptr;
}

const Instance* Annuaire::designer (const juce::String& designation, juce::String& erreur) const
{
    const auto d = designation.trim();

    // Nine digits fit an int. A number that matches an entry wins over an ID starting with the
    // same digits; one that matches none is still tried as an ID below.
    if (d.isNotEmpty() && d.length() <= 9 && d.containsOnly ("0123456789"))
        if (const auto i = instances.find (d.getIntValue()); i != instances.end())
            return &i->second;

    juce::StringArray numeros;
    const Instance* trouvee = nullptr;
    for (const auto& [numero, instance] : instances)
        if (d.isNotEmpty() && instance.id.startsWithIgnoreCase (d))
        {
            trouvee = &instance;
            numeros.add (juce::String (numero));
        }

    // trouvee holds the last match, so it is the answer only when there was just one.
    if (numeros.size() == 1)
        return trouvee;

    erreur = numeros.isEmpty()
               ? fr ("aucune instance « ") + d + fr (" » : ni numéro de la liste, ni début d'identifiant.")
               : fr ("« ") + d + fr (" » désigne plusieurs instances (") + numeros.joinIntoString (", ")
                     + fr (") : donnez le numéro, ou plus de chiffres de l'identifiant.");
    return nullptr;
}

std::vector<Instance> Annuaire::toutes() const
{
    std::vector<Instance> liste;
    for (const auto& [numero, instance] : instances)
        liste.push_back (instance);
    return liste;
}
} // namespace quelmor::chef

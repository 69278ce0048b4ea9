#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace quelmor::chef
{
/** A connected instance, as it introduced itself and as it has told since. */
struct Instance
{
    int numero = 0;
    juce::String id; // 32 lowercase hexadecimal digits
    juce::String piste, logiciel;
    juce::var parametres; // the list as the member last sent it
};

/** The instances the console knows, by number. Plain data: the chef guards it. */
class Annuaire
{
public:
    /** Files the newcomer under the next number. Numbers are never reused, so one typed from
        an old listing cannot reach some other instance. */
    int ajouter (Instance instance);
    void retirer (int numero);
    Instance* trouver (int numero);

    /** By its number, else by the start of its ID in either case; nullptr, with the French reason,
        when no instance or several answer to it. */
    const Instance* designer (const juce::String& designation, juce::String& erreur) const;

    std::vector<Instance> toutes() const;

private:
    std::map<int, Instance> instances;
    int suivant = 1;
};
} // namespace quelmor::chef

#include "processeur/TexteReglages.h"

#include "commun/Nombres.h"

#include <cmath>

namespace quelmor
{
juce::String texteReglages (const Reglages& reglages)
{
    juce::StringArray pieces;
    for (const auto& [id, valeur] : reglages)
    {
        const double arrondi = std::floor ((double) valeur * 1.0e6 + 0.5) / 1.0e6;
        pieces.add (id + "=" + nombres::fixe (arrondi, 6));
    }
    return pieces.joinIntoString (";");
}

Reglages lireReglages (const juce::String& texte)
{
    Reglages reglages;
    for (int debut = 0; debut <= texte.length();)
    {
        int fin = texte.indexOfChar (debut, ';');
        if (fin < 0)
            fin = texte.length();

        const auto piece = texte.substring (debut, fin);
        debut = fin + 1;

        const int egal = piece.indexOfChar ('=');
        if (egal < 0)
            continue;

        // Texts written under a French locale by earlier builds carry a decimal comma; they
        // are in saved projects, so read them as meant.
        const auto valeur = (float) nombres::lire (piece.substring (egal + 1).trim().replaceCharacter (',', '.'));
        reglages.emplace_back (piece.substring (0, egal), std::isnan (valeur) ? 0.0f : valeur);
    }
    return reglages;
}
} // namespace quelmor

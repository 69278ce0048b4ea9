/*
 * Maps the controller's state, the capture counts and the stored message to the button text,
 * status line, style number and progress, keeping no state of its own.
 */
#include "autoreglage/Affichage.h"

#include "commun/Texte.h"

#include <cmath>

namespace quelmor::autoreglage
{
Affichage decrire (EtatAuto etat, int ecrits, int longueur, const juce::String& message)
{
    Affichage a;
    // A length of 0 means no preparation has sized the capture yet; the test avoids a division by
    // zero.
    a.progression = longueur > 0 ? (float) ecrits / (float) longueur : 0.0f;
    a.genre = 1;

    if (etat == EtatAuto::Ecoute)
    {
        // Rounded up: with 3/4 captured, 0.25 · 6 = 1.5 shows "2 s". It reaches 0 when the capture
        // is full, before the state moves to `Calcul`.
        const int restantes = (int) std::ceil ((1.0f - a.progression) * (float) secondesEcoute);
        const auto ecoute = fr ("Auto : j'écoute ta piste… laisse la lecture tourner.");
        if (restantes <= 0)
        {
            a.bouton = fr ("CALCUL…");
            a.ligne = ecoute;
        }
        else if (ecrits > 0)
        {
            a.bouton = fr ("ÉCOUTE… ") + juce::String (restantes) + " s";
            a.ligne = ecoute;
        }
        else
        {
            a.bouton = fr ("LANCE LA LECTURE…");
            a.ligne = fr ("Auto : lance la lecture d'un passage où la piste joue (il écoute 6 secondes).");
        }
        return a;
    }

    if (etat == EtatAuto::Calcul)
    {
        a.bouton = fr ("CALCUL…");
        a.ligne = fr ("Auto : je cherche le bon réglage pour cette piste…");
        return a;
    }

    a.bouton = etat == EtatAuto::Applique ? fr ("ANNULER L'AUTO") : fr ("AUTO");
    a.genre = etat == EtatAuto::Applique ? 2 : 1;
    a.ligne = message;
    if (message.isEmpty())
    {
        // The hint replaces an empty message and takes style 0, whatever style was set above.
        a.ligne = fr ("Auto : il écoute ta piste 6 secondes et règle le correcteur pour elle (un 2e clic annule).");
        a.genre = 0;
    }
    return a;
}
} // namespace quelmor::autoreglage

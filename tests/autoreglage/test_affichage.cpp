// The button text and status line the editor shows for every state of the Auto.

#include "Essai.h"

using namespace quelmor::autoreglage;
using essai::fr;

// Feeds decrire one row at a time and compares the button, the line, the genre and the progress.
// The expected progress is worked out from the row itself, so a new row needs no figure for it.
TEST (AffichageAuto, TexteParEtat)
{
    constexpr int l = 288000; // six seconds at 48 kHz
    const auto ecoute = fr ("Auto : j'écoute ta piste… laisse la lecture tourner.");
    const auto lance = fr ("Auto : lance la lecture d'un passage où la piste joue (il écoute 6 secondes).");
    const auto cherche = fr ("Auto : je cherche le bon réglage pour cette piste…");
    const auto aide = fr ("Auto : il écoute ta piste 6 secondes et règle le correcteur pour elle (un 2e clic annule).");
    const auto resume = fr ("Voix lead : résonances 55 %.");
    const auto arrete = fr ("Auto arrêté.");

    struct Cas { EtatAuto etat; int ecrits, longueur; juce::String message, bouton, ligne; int genre; };
    // The countdown rounds up. With l / 3 = 96000 samples written, 192000 remain, exactly 4 s; one
    // sample fewer leaves 192001 and shows 5 s. A single missing sample still shows 1 s, and a
    // full capture shows CALCUL… even while the state is Ecoute. While listening or computing, the
    // message is ignored; in the other states it becomes the line, and without one the help text
    // comes back with genre 0.
    const Cas cas[] = {
        { EtatAuto::Ecoute, l / 3, l, {}, fr ("ÉCOUTE… 4 s"), ecoute, 1 },
        { EtatAuto::Ecoute, l / 3 - 1, l, {}, fr ("ÉCOUTE… 5 s"), ecoute, 1 },
        { EtatAuto::Ecoute, 1, l, {}, fr ("ÉCOUTE… 6 s"), ecoute, 1 },
        { EtatAuto::Ecoute, l - 1, l, {}, fr ("ÉCOUTE… 1 s"), ecoute, 1 },
        { EtatAuto::Ecoute, l, l, {}, fr ("CALCUL…"), ecoute, 1 },
        { EtatAuto::Ecoute, 0, l, arrete, fr ("LANCE LA LECTURE…"), lance, 1 },
        { EtatAuto::Ecoute, 0, 0, {}, fr ("LANCE LA LECTURE…"), lance, 1 },
        { EtatAuto::Calcul, l, l, resume, fr ("CALCUL…"), cherche, 1 },
        { EtatAuto::Applique, l, l, resume, "ANNULER L'AUTO", resume, 2 },
        { EtatAuto::Applique, l, l, {}, "ANNULER L'AUTO", aide, 0 },
        { EtatAuto::Repos, 0, 0, {}, "AUTO", aide, 0 },
        { EtatAuto::Repos, l / 2, l, arrete, "AUTO", arrete, 1 },
        { EtatAuto::Echec, 0, l, fr ("Auto : le calcul a échoué."), "AUTO", fr ("Auto : le calcul a échoué."), 1 },
        { EtatAuto::Echec, 0, l, {}, "AUTO", aide, 0 },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (juce::String ((int) c.etat) + " " + juce::String (c.ecrits) + "/" + juce::String (c.longueur));
        const auto a = decrire (c.etat, c.ecrits, c.longueur, c.message);
        EXPECT_EQ (a.bouton, c.bouton);
        EXPECT_EQ (a.ligne, c.ligne);
        EXPECT_EQ (a.genre, c.genre);
        // A length of zero must give a progress of 0, not a division by zero.
        EXPECT_FLOAT_EQ (a.progression, c.longueur > 0 ? (float) c.ecrits / (float) c.longueur : 0.0f);
    }
}

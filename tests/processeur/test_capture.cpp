// The processor's links to the Auto: prepareToPlay sizes the capture, and processBlock hands it
// the dry input first, without allocating.

#include "tests/autoreglage/Essai.h"

#include "processeur/SonadrinProcessor.h"
#include "tests/Allocations.h"

#include <cstdlib>

using namespace quelmor::autoreglage;
using Jeu = juce::AudioChannelSet;

namespace
{
void disposer (SonadrinProcessor& p, const Jeu& jeu)
{
    juce::AudioProcessor::BusesLayout disposition;
    disposition.inputBuses.add (jeu);
    disposition.outputBuses.add (jeu);
    ASSERT_TRUE (p.setBusesLayout (disposition));
}

Auto::Analyse sansEffet()
{
    return [] (const juce::AudioBuffer<float>&, double, const std::atomic<bool>&) { return Resultat {}; };
}

/** Plays `blocs` blocks of the passage through the processor, from position t. */
int jouer (SonadrinProcessor& p, int t, int blocs, int taille = 4800)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < blocs; ++i, t += taille)
    {
        auto b = essai::bloc (p.getTotalNumInputChannels(), t, taille);
        p.processBlock (b, midi);
    }
    return t;
}
} // namespace

TEST (LiensAuto, TailleDeLaCapture)
{
    struct Cas { Jeu jeu; double frequence; int longueur, canaux; };
    const Cas cas[] = {
        { Jeu::stereo(), 48000.0, 288000, 2 },
        { Jeu::stereo(), 44100.0, 264600, 2 },
        { Jeu::mono(), 48000.0, 288000, 1 },
        { Jeu::mono(), 96000.0, 576000, 1 },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.jeu.getDescription() + " " + juce::String (c.frequence));
        SonadrinProcessor p;
        disposer (p, c.jeu);
        EXPECT_EQ (p.autoreglage.lireLongueur(), 0);
        p.prepareToPlay (c.frequence, 512);
        EXPECT_EQ (p.autoreglage.lireLongueur(), c.longueur);
        EXPECT_EQ (p.autoreglage.lireCanaux(), c.canaux);
    }
}

// A capture survives only a preparation that changes neither its rate (by more than 0.5 Hz), nor
// its length, nor its channels.
TEST (LiensAuto, RepreparerGardeOuAnnuleLaCapture)
{
    struct Etape { const char* nom; Jeu jeu; double frequence; bool garde; int longueur, canaux; };
    const Etape etapes[] = {
        { "meme frequence", Jeu::stereo(), 48000.0, true, 288000, 2 },
        { "0,1 Hz de moins", Jeu::stereo(), 47999.9, true, 288000, 2 },
        { "autre frequence", Jeu::stereo(), 44100.0, false, 264600, 2 },
        { "mono", Jeu::mono(), 44100.0, false, 264600, 1 },
    };

    SonadrinProcessor p;
    p.prepareToPlay (48000.0, 4800);
    p.autoreglage.installerAnalyse (sansEffet());
    int t = 0;
    for (const auto& e : etapes)
    {
        SCOPED_TRACE (e.nom);
        auto& a = p.autoreglage;
        if (a.lireEtat() == EtatAuto::Ecoute && ! a.captureEnCours())
            a.clic (p.parametres); // stops the listening that lost its capture
        if (a.lireEtat() != EtatAuto::Ecoute)
            a.clic (p.parametres);
        ASSERT_EQ (a.lireEtat(), EtatAuto::Ecoute);

        t = jouer (p, t, 5);
        const int captes = a.lireEcrits();
        ASSERT_GT (captes, 0);

        disposer (p, e.jeu);
        p.prepareToPlay (e.frequence, 4800);
        EXPECT_EQ (a.captureEnCours(), e.garde);
        EXPECT_EQ (a.lireEcrits(), e.garde ? captes : 0);
        EXPECT_EQ (a.lireLongueur(), e.longueur);
        EXPECT_EQ (a.lireCanaux(), e.canaux);

        t = jouer (p, t, 1);
        EXPECT_EQ (a.lireEcrits(), e.garde ? captes + 4800 : 0);
    }
}

TEST (LiensAuto, EntreeSecheCapteeSansAllocation)
{
    // The counter itself works in this executable.
    compteur::surveiller = true;
    void* volatile essai = std::malloc (16);
    std::free (essai);
    compteur::surveiller = false;
    ASSERT_GE (compteur::allocations, 1);
    compteur::allocations = 0;

    juce::AudioBuffer<float> recu; // written by the worker, read once the result is ready
    SonadrinProcessor p;
    p.autoreglage.installerAnalyse ([&recu] (const juce::AudioBuffer<float>& passage, double, const std::atomic<bool>&)
    {
        recu.makeCopyOf (passage);
        return Resultat {};
    });
    p.prepareToPlay (48000.0, 4800);

    // The first frame after a preparation may still size what the display reads.
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> amorce (2, p.getLatencySamples());
    amorce.clear();
    p.processBlock (amorce, midi);

    p.autoreglage.clic (p.parametres);
    int total = 0;
    for (int t = 0; p.autoreglage.captureEnCours(); t += 4800)
    {
        ASSERT_LT (t, 288000);
        auto b = essai::bloc (2, t, 4800);
        compteur::surveiller = true;
        p.processBlock (b, midi);
        compteur::surveiller = false;
        total += compteur::allocations;
        compteur::allocations = 0;
    }
    EXPECT_EQ (total, 0);

    // A full capture needs no waiting for the clock.
    p.autoreglage.timerCallback();
    ASSERT_EQ (p.autoreglage.lireEtat(), EtatAuto::Calcul);
    ASSERT_TRUE (essai::attendre ([&] { return p.autoreglage.resultatArrive(); }));
    ASSERT_EQ (recu.getNumChannels(), 2);
    essai::verifierPassage (recu, 2, 288000);
}

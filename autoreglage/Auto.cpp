/*
 * Runs the listen, compute, apply and undo cycle as a state machine held in `etat`. A click starts
 * listening, the audio thread fills `capture`, and a timer on the message thread notices that it
 * is full, copies it and starts the worker; a later tick collects the outcome and sets the
 * parameters. `preparer` and `installerAnalyse` must both have run before a click can start
 * anything. The threads meet through the atomics, while `verrou` covers the message and the
 * capture's reallocation against its copy.
 */
#include "autoreglage/Auto.h"

#include "commun/Geste.h"
#include "commun/Texte.h"

#include <algorithm>
#include <cmath>

namespace quelmor::autoreglage
{
namespace
{
constexpr int periodeMs = 100;
constexpr double delaiEcouteMs = 25000.0; // with less than a full capture by then, decide on what is there
constexpr double secondesMinimum = 2.0;
// 0.001 of full scale is −60 dB.
constexpr float seuilSilence = 0.001f;    // peak of a block that is not captured
} // namespace

Auto::Auto (Horloge h) : horloge (std::move (h)) {}

Auto::~Auto()
{
    abandonner();
}

void Auto::abandonner()
{
    // The timer goes first so that no later tick starts another computation. A second call, as
    // from the destructor after an owner's own, finds no thread to join and does nothing more.
    // `abandon` is not lowered again.
    stopTimer();
    abandon = true;
    if (fil.joinable())
        fil.join();
}

void Auto::preparer (double frequenceEch, int nombreCanaux)
{
    const int c = juce::jlimit (1, 2, nombreCanaux);
    // At 44.1 kHz this gives 264600 samples per channel. A rate of 0 gives a length of 0, with
    // which `clic` refuses to start.
    const int l = frequenceEch > 0.0 ? (int) std::ceil (frequenceEch * secondesEcoute) : 0;

    // Hosts re-prepare on their audio thread with nothing changed: that takes no lock. Only this
    // call writes these three, and a host never makes it twice at once.
    if (std::abs (frequenceEch - frequenceEchCapture.load()) <= 0.5 && c == canaux.load() && l == longueur.load())
        return;

    const std::lock_guard<std::mutex> garde (verrou);

    // Blocks are turned away before the buffer changes size, and the count returns to 0 below
    // because samples taken at the earlier rate or layout no longer fit the new one.
    enCapture = false;
    if (l != longueur.load() || c != canaux.load())
    {
        capture.setSize (c, l);
        longueur = l;
        canaux = c;
    }
    frequenceEchCapture = frequenceEch;
    ecrits = 0;
}

void Auto::installerAnalyse (Analyse nouvelle)
{
    analyse = std::move (nouvelle);
}

void Auto::capturer (const juce::AudioBuffer<float>& bloc) noexcept
{
    if (! enCapture.load())
        return;

    const int n = bloc.getNumSamples();
    const int b = bloc.getNumChannels();
    const int debut = ecrits.load();
    const int place = longueur.load() - debut;
    if (n < 1 || b < 1 || place < 1)
        return;

    // Silence does not count towards the passage.
    if (bloc.getMagnitude (0, n) < seuilSilence)
        return;

    // The last block is cut to what still fits: with 100 samples of room, a block of 512 gives its
    // first 100 and the capture then closes itself. The source channel is clamped, so a mono block
    // fills both channels of a stereo capture.
    const int copies = std::min (place, n);
    for (int c = 0; c < capture.getNumChannels(); ++c)
        juce::FloatVectorOperations::copy (capture.getWritePointer (c, debut),
                                           bloc.getReadPointer (std::min (c, b - 1)), copies);

    // The count moves after the copy, so a reader that sees the new value finds those samples
    // already written.
    ecrits = debut + copies;
    if (copies == place)
        enCapture = false;
}

void Auto::clic (juce::AudioProcessorValueTreeState& p)
{
    // Kept for later ticks: `recevoir` and the undo use it after this call has returned, so the
    // parameter tree must still exist then.
    parametres = &p;

    switch (etat.load())
    {
        case EtatAuto::Repos:
        case EtatAuto::Echec:
            if (longueur.load() > 0 && analyse)
            {
                // The count and the clock are reset before `enCapture` rises, because the audio
                // thread may write as soon as it sees the flag.
                ecrits = 0;
                afficher ({});
                debutEcoute = horloge();
                etat = EtatAuto::Ecoute;
                enCapture = true;
                startTimer (periodeMs);
            }
            else
            {
                echouer (fr ("le plugin n'est pas encore prêt : relance la lecture"));
            }
            break;

        case EtatAuto::Ecoute:
            enCapture = false;
            etat = EtatAuto::Repos;
            stopTimer();
            afficher (fr ("Auto arrêté."));
            break;

        case EtatAuto::Calcul:
            break; // the computation cannot be cancelled

        case EtatAuto::Applique:
            // `avant` holds the values read just before the result was applied, so the same
            // routine that applies a result also undoes it.
            appliquer (avant);
            avant.clear();
            etat = EtatAuto::Repos;
            afficher (fr ("Réglages d'avant l'Auto remis."));
            break;
    }
}

void Auto::timerCallback()
{
    switch (etat.load())
    {
        case EtatAuto::Ecoute: ecouter(); break;
        case EtatAuto::Calcul: recevoir(); break;
        default: stopTimer(); break;
    }
}

void Auto::ecouter()
{
    // Goes on once the capture is full or the delay has run out. After 25 s with 3 s captured, the
    // analysis runs on those 3 s.
    if (ecrits.load() < longueur.load() && horloge() - debutEcoute < delaiEcouteMs)
        return;

    enCapture = false;
    // At 48 kHz the passage needs 96000 samples out of a possible 288000; anything shorter ends
    // the run with a message.
    if (copierCapture() < (int) (secondesMinimum * frequenceEchCapture.load()))
    {
        echouer (fr ("je n'ai rien entendu : lance la lecture d'un passage où ta piste joue, puis clique sur Auto"));
        return;
    }

    // Set before the launch: if the thread cannot start, `lancerCalcul` sets `Echec`, and that
    // must remain the last state written.
    etat = EtatAuto::Calcul;
    lancerCalcul();
}

int Auto::copierCapture()
{
    // The worker reads `copie`: never resize it under a running one.
    if (fil.joinable())
        fil.join();

    // Under the lock, so that a preparation cannot reallocate the capture meanwhile.
    const std::lock_guard<std::mutex> garde (verrou);
    // `copie` takes the filled part alone, so the analysis does not see the unused end of the
    // capture.
    const int n = std::min (ecrits.load(), capture.getNumSamples());
    copie.setSize (capture.getNumChannels(), n, false, false, false);
    for (int c = 0; c < capture.getNumChannels(); ++c)
        copie.copyFrom (c, 0, capture.getReadPointer (c), n);
    return n;
}

void Auto::lancerCalcul()
{
    const auto calculEchoue = fr ("le calcul a échoué");
    try
    {
        // The function and the rate are copied into the thread, so a later preparation at another
        // rate does not alter a running computation. `fil` must not be joinable here, since
        // assigning over a joinable std::thread terminates the program; `copierCapture` has joined
        // it.
        fil = std::thread ([this, calcul = analyse, frequenceEch = frequenceEchCapture.load(), calculEchoue]
        {
            // No exception leaves the worker: whatever the analysis throws is a failed computation.
            Resultat r;
            try
            {
                r = calcul (copie, frequenceEch, abandon);
            }
            catch (...)
            {
                r = {};
                r.erreur = calculEchoue;
            }
            resultat = std::move (r);
            resultatPret = true;
        });
    }
    catch (...)
    {
        echouer (calculEchoue);
    }
}

void Auto::recevoir()
{
    if (! resultatPret.load())
        return;

    // The worker raises the flag as its last act, so this wait is short. The flag is lowered
    // afterwards so that the next run starts without an outcome.
    if (fil.joinable())
        fil.join();
    resultatPret = false;

    if (resultat.erreur.isNotEmpty())
    {
        echouer (resultat.erreur);
        return;
    }

    // The undo restores exactly what the result sets, as it was.
    avant.clear();
    // All earlier values are read before the first one is set. Identifiers without a parameter are
    // skipped here and in `appliquer`, so both go through the same parameters.
    if (parametres != nullptr)
        for (const auto& paire : resultat.valeurs)
            if (auto* parametre = parametres->getParameter (paire.first))
                avant.emplace_back (paire.first, geste::lireBrut (*parametre));

    appliquer (resultat.valeurs);
    afficher (resultat.resume);
    etat = EtatAuto::Applique;
    stopTimer();
}

void Auto::appliquer (const Reglages& valeurs)
{
    if (parametres == nullptr)
        return;

    for (const auto& [id, valeur] : valeurs)
        if (auto* parametre = parametres->getParameter (id))
            geste::reglerBrut (*parametre, valeur);
}

void Auto::afficher (const juce::String& texte)
{
    const std::lock_guard<std::mutex> garde (verrou);
    message = texte;
}

void Auto::echouer (const juce::String& texte)
{
    // Shared end of a failed run, whichever step failed. The text comes without prefix or full
    // stop, both added here: "le calcul a échoué" shows as "Auto : le calcul a échoué."
    enCapture = false;
    afficher ("Auto : " + texte + ".");
    etat = EtatAuto::Echec;
    stopTimer();
}

juce::String Auto::lireMessage() const
{
    const std::lock_guard<std::mutex> garde (verrou);
    return message;
}

Affichage Auto::lireAffichage() const
{
    return decrire (etat.load(), ecrits.load(), longueur.load(), lireMessage());
}
} // namespace quelmor::autoreglage

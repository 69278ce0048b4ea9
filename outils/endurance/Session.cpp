/*
 * Plays a looped demo through the processor block by block, as a host would, and disturbs it at
 * fixed moments of audio time. One loop drives everything: between two blocks it asks each
 * deadline whether it is due, and work belonging to the messages thread goes through surMessages,
 * which must not return before that work is done. Each action adds to a single Bilan, from which
 * heap growth is computed once the last Auto has settled. Random choices come from one seeded
 * generator, drawn from in audio-time order.
 */
#include "outils/endurance/Session.h"
#include "outils/rendu/Demo.h"

#include "commun/Texte.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <thread>

namespace quelmor::endurance
{
namespace
{
using autoreglage::EtatAuto;

// The session's rhythm, in seconds of audio.
constexpr double periodeAutomation = 0.5;
// The time between two A/B switches; heap readings follow periodeReleve instead.
constexpr double periodeMemoire = 30.0;
constexpr double periodeSauvegarde = 120.0; // a restore falls halfway between two saves
constexpr double periodeAuto = 300.0;
constexpr double periodeFrequence = 420.0;
constexpr double periodeReleve = 60.0;
constexpr double periodeJournal = 600.0;

// Visited in turn, 420 s each, so a full round takes 28 minutes. Heap growth is only measured at
// rates read in both halves of a session: an hour covers all four, but in ten minutes 44100
// appears only in the second half and isn't compared.
constexpr double frequences[] = { 48000.0, 44100.0, 96000.0, 88200.0 };
constexpr double secondesDemo = 10.0;
// With a save every two minutes, restores reach back from one minute to about fifteen.
constexpr size_t sauvegardesGardees = 8;
// What a computing Auto may take before the session reports it as stuck.
constexpr auto attenteAutoMax = std::chrono::minutes (2);
// Allocator rounding and buffers kept at their largest size; a leak per event would pass it
// within the hour.
constexpr double croissanceTolereeOctets = 1024.0 * 1024.0;

// uordblks leaves out blocks the allocator obtained through mmap, as large buffers usually are, so
// hblkhd is added. The figure covers the whole process, not just the processor.
double tasEnUsage()
{
    const auto m = mallinfo2();
    return (double) (m.uordblks + m.hblkhd);
}

// The second field of statm is the resident size in pages, hence the product. If the file can't be
// opened both numbers stay 0. This value is reported but plays no part in the verdict.
double memoireResidente()
{
    long pages = 0, residentes = 0;
    std::ifstream ("/proc/self/statm") >> pages >> residentes;
    return (double) residentes * (double) sysconf (_SC_PAGESIZE);
}

/** A periodic event in audio time. */
struct Echeance
{
    double periode, prochaine;
    // The next deadline moves by a whole period from the previous one, not from t, so lateness
    // doesn't add up. With 512 samples at 48 kHz, the 0.5 s deadline fires at about 0.501 s and
    // the next is still 1.0 s. One call reports at most one event.
    bool due (double t)
    {
        if (t < prochaine)
            return false;
        prochaine += periode;
        return true;
    }
};

// Meant for a single run: the Bilan, the saves and the generator carry on from where they are and
// are never reset.
class Session
{
public:
    Session (SonadrinProcessor& p, const Options& o, const SurMessages& m) : processeur (p), options (o), surMessages (m),
                                                                           hasard ((unsigned) o.graine)
    {
        for (auto* parametre : processeur.getParameters())
            if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (parametre))
                parametres.push_back (r);
        // Made once, before the first memory reading: only the processor's memory is watched.
        for (const double f : frequences)
            demos[f] = rendu::genererDemo (f, secondesDemo);
    }

    Bilan jouer (const std::function<void (const juce::String&)>& journal)
    {
        const auto debut = std::chrono::steady_clock::now();
        // Must come before the loop: it prepares the processor, picks the source, sizes the block
        // and sets frequenceEch, which is 0 until then and divides the loop's step.
        changerFrequence (0);
        const double total = options.minutes * 60.0;

        // The second value is the first due time: saves start at 60 s and restores at 120 s, Autos
        // at 150 s, and the first reading is taken at 0.
        Echeance automation { periodeAutomation, periodeAutomation }, memoire { periodeMemoire, periodeMemoire },
                 sauvegarde { periodeSauvegarde, periodeSauvegarde / 2.0 },
                 restauration { periodeSauvegarde, periodeSauvegarde }, autoreg { periodeAuto, periodeAuto / 2.0 },
                 frequence { periodeFrequence, periodeFrequence }, releve { periodeReleve, 0.0 },
                 ligne { periodeJournal, periodeJournal };
        int numeroFrequence = 0;

        // The step is worked out after the body, so it uses the rate the block was really played
        // at, even just after a change. Blocks played inside attendreAuto don't advance t, so the
        // deadlines stand still while an Auto listens.
        for (double t = 0.0; t < total; t += bloc.getNumSamples() / frequenceEch)
        {
            if (automation.due (t))
                automatiser();
            if (memoire.due (t))
                basculerMemoire();
            if (sauvegarde.due (t))
                sauvegarder();
            if (restauration.due (t))
                restaurer();
            if (autoreg.due (t))
                lancerAuto();
            if (frequence.due (t))
                changerFrequence (++numeroFrequence);
            if (releve.due (t))
                relever (t);
            if (ligne.due (t))
                journal (juce::String (juce::roundToInt (t / 60.0)) + fr (" min d'audio ; tas ")
                         + juce::String (tasEnUsage() / 1048576.0, 1).replaceCharacter ('.', ',') + fr (" Mo ; Auto : ")
                         + juce::String (bilan.autosAppliques) + fr (" appliqué(s), ") + juce::String (bilan.autosEchoues)
                         + fr (" en échec"));
            jouerBloc();
            bilan.secondesAudio = t;
        }

        // A run launched near the end is still unsettled here; waiting gets its outcome into the
        // Bilan before it is returned.
        attendreAuto();
        bilan.secondesReelles = std::chrono::duration<double> (std::chrono::steady_clock::now() - debut).count();
        mesurerCroissance();
        return bilan;
    }

private:
    void jouerBloc()
    {
        // Copied because processBlock works in place, and the demo has to stay intact for the next
        // pass.
        for (int c = 0; c < bloc.getNumChannels(); ++c)
            bloc.copyFrom (c, 0, *source, c, position, bloc.getNumSamples());
        // Wrapping at the length less one block keeps the next copy inside the source: with 480000
        // samples and blocks of 512, position stays below 479488. The source must therefore be
        // longer than a block.
        position = (position + bloc.getNumSamples()) % (source->getNumSamples() - bloc.getNumSamples());

        processeur.processBlock (bloc, midi);

        for (int c = 0; c < bloc.getNumChannels(); ++c)
            for (int i = 0; i < bloc.getNumSamples(); ++i)
            {
                const float x = bloc.getSample (c, i);
                const auto classe = std::fpclassify (x);
                bilan.echantillonsNonFinis += classe == FP_NAN || classe == FP_INFINITE;
                bilan.echantillonsSousNormaux += classe == FP_SUBNORMAL;
                // Non-finite samples are already counted, and an infinity would hide the real peak
                // for the rest of the session.
                if (std::isfinite (x))
                    bilan.crete = std::max (bilan.crete, std::abs (x));
            }
    }

    // As a host's automation lane: on the audio thread, between two blocks.
    void automatiser()
    {
        auto* p = parametres[hasard() % parametres.size()];
        p->setValueNotifyingHost (std::uniform_real_distribution<float> (0.0f, 1.0f) (hasard));
        ++bilan.automations;
    }

    void basculerMemoire()
    {
        // The two memories are numbered 0 and 1, so subtracting from 1 gives the other one.
        surMessages ([this] { processeur.choisirMemoire (1 - processeur.memoireActive()); });
        ++bilan.basculesMemoire;
    }

    void sauvegarder()
    {
        juce::MemoryBlock etat;
        // Capturing the local by reference is possible only because surMessages waits for the work
        // to finish.
        surMessages ([&] { processeur.getStateInformation (etat); });
        sauvegardes.push_back (std::move (etat));
        if (sauvegardes.size() > sauvegardesGardees)
            sauvegardes.pop_front();
        ++bilan.sauvegardes;
    }

    /** An earlier save back, as a project reopened: saving again must give the same bytes. */
    void restaurer()
    {
        if (sauvegardes.empty())
            return;
        // Any kept save may come back, not just the latest. The reference stays valid because the
        // deque changes only on this thread, which is waiting meanwhile.
        const auto& etat = sauvegardes[hasard() % sauvegardes.size()];
        juce::MemoryBlock relu;
        surMessages ([&] {
            processeur.setStateInformation (etat.getData(), (int) etat.getSize());
            processeur.getStateInformation (relu);
        });
        ++bilan.restaurations;
        bilan.restaurationsDifferentes += relu != etat;
    }

    void lancerAuto()
    {
        // What a click does depends on the Auto's state, so the previous run must be settled, and
        // its outcome counted, before clicking again.
        attendreAuto();
        surMessages ([this] {
            auto& a = processeur.autoreglage;
            if (a.lireEtat() == EtatAuto::Applique)
                a.clic (processeur.parametres); // the first click takes the last result back
            a.clic (processeur.parametres);
        });
        ++bilan.autosLances;
        autoEnCours = true;
    }

    /** The last Auto run's outcome, once its listening and computation are over. */
    void attendreAuto()
    {
        if (! autoEnCours)
            return;
        // One wall-clock limit covers both waits, so time spent listening is taken from what the
        // computation may use.
        const auto limite = std::chrono::steady_clock::now() + attenteAutoMax;
        auto& a = processeur.autoreglage;
        // Its listening needs blocks: the session plays on while it listens.
        while (a.lireEtat() == EtatAuto::Ecoute && std::chrono::steady_clock::now() < limite)
            jouerBloc();
        // No blocks are played during the computation, so audio time stops and the thread merely
        // polls every 5 ms.
        while (a.lireEtat() == EtatAuto::Calcul && std::chrono::steady_clock::now() < limite)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

        const auto etat = a.lireEtat();
        bilan.autosAppliques += etat == EtatAuto::Applique;
        // Anything but an applied result counts as a failure, including a run still listening or
        // computing when the limit passed. Each distinct message is kept once.
        bilan.autosEchoues += etat != EtatAuto::Applique;
        if (etat != EtatAuto::Applique)
            bilan.messagesAuto.addIfNotAlreadyThere (a.lireMessage());
        autoEnCours = false;
    }

    // The number wraps round the table, so 5 gives 44100 again. The processor is released and
    // prepared while this thread waits, so no block can be running at that moment.
    void changerFrequence (int numero)
    {
        const double nouvelle = frequences[(size_t) numero % std::size (frequences)];
        surMessages ([&] {
            processeur.releaseResources();
            processeur.prepareToPlay (nouvelle, options.bloc);
        });
        frequenceEch = nouvelle;
        // The lookup by double is exact because the keys were built from the same table. source
        // points into the map, whose entries don't move.
        source = &demos.at (nouvelle);
        bloc.setSize (source->getNumChannels(), options.bloc);
        position = 0;
        // Number 0 is the initial preparation, not a change.
        bilan.changementsFrequence += numero > 0;
    }

    void relever (double t)
    {
        // An Auto's computation holds its working memory: readings skip it.
        if (processeur.autoreglage.lireEtat() == EtatAuto::Calcul)
            return;
        bilan.memoire.push_back ({ t / 60.0, frequenceEch, tasEnUsage(), memoireResidente() });
    }

    /** The heap follows the sample rate and what the Auto last held, so the second half's peak at
        each rate is compared with the first half's: a leak shows, a working size does not. */
    void mesurerCroissance()
    {
        // In an hour's session, readings before minute 30 go to the first half and the rest to the
        // second; each map keeps the highest heap figure per rate.
        const double milieu = options.minutes / 2.0;
        std::map<double, double> premiere, seconde;
        for (const auto& r : bilan.memoire)
        {
            auto& pics = r.minute < milieu ? premiere : seconde;
            pics[r.frequence] = std::max (pics[r.frequence], r.tas);
        }
        // A rate absent from the first half is skipped. The largest rise over the rates is kept,
        // starting from 0, so a shrinking heap reads as no growth: peaks of 50 then 50.4 MB give
        // 0.4 MB.
        for (const auto& [frequence, pic] : seconde)
            if (const auto avant = premiere.find (frequence); avant != premiere.end())
                bilan.croissanceTas = std::max (bilan.croissanceTas, pic - avant->second);
    }

    SonadrinProcessor& processeur;
    const Options options;
    // Only a reference: the caller's function must outlive the session.
    const SurMessages& surMessages;
    std::mt19937 hasard;
    std::vector<juce::RangedAudioParameter*> parametres;

    std::map<double, juce::AudioBuffer<float>> demos;
    const juce::AudioBuffer<float>* source = nullptr;
    juce::AudioBuffer<float> bloc;
    juce::MidiBuffer midi;
    double frequenceEch = 0.0;
    int position = 0;

    std::deque<juce::MemoryBlock> sauvegardes;
    // True from the clicks that start a run until its outcome is counted, so no run is counted
    // twice.
    bool autoEnCours = false;
    Bilan bilan;
};
} // namespace

bool Bilan::reussi() const noexcept
{
    // Subnormal samples and failed Autos are reported but don't fail the session; growth of
    // exactly the tolerance still passes.
    return echantillonsNonFinis == 0 && restaurationsDifferentes == 0 && croissanceTas <= croissanceTolereeOctets;
}

Bilan jouerSession (SonadrinProcessor& processeur, const Options& options, const SurMessages& surMessages,
                    const std::function<void (const juce::String&)>& journal)
{
    // The temporary Session lives until the end of this statement, and the Bilan is returned by
    // value, so nothing refers to it afterwards.
    return Session (processeur, options, surMessages).jouer (journal);
}
} // namespace quelmor::endurance

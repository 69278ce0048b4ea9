/*
 * Scores a correction setting by running the captured passage through a private engine and
 * comparing its spectrum with the uncorrected one. evaluer() maps x to a setting and asks the memo
 * first; on a miss calculer() chains rendre(), which yields the summed frame spectra, and noter(),
 * which turns them into peak residues and the deepest band loss. Scores depend on the current
 * peaks while renders do not, so changing the peaks empties the memo but leaves finished renders
 * usable.
 */
#include "moteur/Evaluateur.h"

#include "moteur/Correcteur.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace quelmor
{
namespace
{
constexpr int tailleBloc = 512;           // samples per engine call, as a host would send them

constexpr double creuxFrequenceMin = 100.0;    // Hz
constexpr double creuxFrequenceMax = 12000.0;  // Hz
constexpr double creuxPartNyquist = 0.4;       // of the sample rate, below the engine's top bins
constexpr double plancherCreux = 0.001;        // 30 dB under the strongest band
constexpr double ecartEpargne = 0.17666666666666667; // octave around a peak where a cut is its own

/** Fills n samples with the passage repeated from its start. */
void repeter (const float* source, int longueur, float* destination, int n)
{
    // longueur must be positive or the loop never advances; passe() returns early on an empty
    // passage. The last copy is cut to fit: 5 samples into 12 are copied as 5, 5 and 2.
    for (int fait = 0; fait < n; fait += longueur)
        std::copy_n (source, std::min (longueur, n - fait), destination + fait);
}
} // namespace

// The settings, peaks and spared frequencies are held by value; the passage, positions, earlier
// spectrum and analyser are kept as references.
Evaluateur::Evaluateur (const juce::AudioBuffer<float>& passageCapte, double frequence, int repetitionsVoulues,
                        const std::vector<int>& positions, const SpectreCumule& spectreAvant, Analyseur& mesureur,
                        const Consignes& consignes, int resonancesBas, int resonancesHaut,
                        std::vector<Pic> picsAMesurer, std::vector<double> frequencesEpargnees)
    : passage (passageCapte),
      frequenceEch (frequence),
      repetitions (repetitionsVoulues),
      trames (positions),
      avant (spectreAvant),
      analyseur (mesureur),
      modele (consignes),
      resonancesMin (resonancesBas),
      resonancesMax (resonancesHaut),
      picsMesures (std::move (picsAMesurer)),
      epargnees (std::move (frequencesEpargnees))
{
}

Evaluation Evaluateur::evaluer (double x)
{
    const auto reglage = paire (x);
    if (const auto* connue = memorisee (reglage))
        return *connue;

    // Neither stop flag is passed, so passe() cannot give up midway and the result can be
    // dereferenced unchecked.
    auto evaluation = calculer (reglage, analyseur);
    memoriser (reglage, *evaluation);
    return *evaluation;
}

// The pointer leads into the map: other insertions leave it valid, but oublier() invalidates it
// and memoriser() on the same setting overwrites what it shows.
const Evaluation* Evaluateur::memorisee (const PaireReglage& reglage) const
{
    const auto trouvee = memo.find (reglage);
    return trouvee != memo.end() ? &trouvee->second : nullptr;
}

void Evaluateur::memoriser (const PaireReglage& reglage, Evaluation evaluation)
{
    memo.insert_or_assign (reglage, std::move (evaluation));
}

void Evaluateur::changerPics (std::vector<Pic> nouveaux)
{
    picsMesures = std::move (nouveaux);
    oublier();
}

std::optional<Evaluation> Evaluateur::calculer (const PaireReglage& reglage, Analyseur& mesureur,
                                                const std::atomic<bool>* arret) const
{
    const auto apres = rendre (reglage, mesureur, arret);
    if (! apres)
        return std::nullopt;
    return noter (*apres);
}

std::optional<SpectreCumule> Evaluateur::rendre (const PaireReglage& reglage, Analyseur& mesureur,
                                                 const std::atomic<bool>* arret,
                                                 const std::atomic<bool>* abandon) const
{
    // Each call works on its own copy, so parallel renders do not disturb each other; everything
    // but the two searched values comes from modele.
    Consignes consignes = modele;
    consignes.resonances = (float) reglage.resonances;
    consignes.profondeur = (float) reglage.profondeur;

    auto apres = passe (passage, frequenceEch, consignes, repetitions, trames, mesureur, arret, abandon);
    // An interrupted render returns nothing and is not counted.
    if (apres)
        ++compteur;
    return apres;
}

Evaluation Evaluateur::noter (const SpectreCumule& apres) const
{
    Evaluation e;
    double somme = 0.0, poids = 0.0;
    for (const auto& pic : picsMesures)
    {
        const double reste = apres.saillance (pic.frequence);
        e.residus.push_back (reste);
        // Peaks of 8 and 5 dB weigh 6 and 3; if 3 and 4 dB remain, the reduction is (5 × 6 + 1 ×
        // 3) / 9, about 3.7 dB.
        const double u = poidsPic (pic.saillie);
        somme += (pic.saillie - reste) * u;
        poids += u;
    }
    // Peaks under 2 dB have negative weights, so the total can reach zero or less even with peaks
    // listed; the reduction is then 0.
    e.reduction = poids > 0.0 ? somme / poids : 0.0;
    e.pireCreux = pireCreux (avant, apres, epargnees, modele.bas, modele.haut, frequenceEch);
    return e;
}

std::optional<SpectreCumule> Evaluateur::passe (const juce::AudioBuffer<float>& passage, double frequenceEch,
                                                const Consignes& consignes, int repetitions,
                                                const std::vector<int>& trames, Analyseur& analyseur,
                                                const std::atomic<bool>* arret,
                                                const std::atomic<bool>* abandon)
{
    const int canaux = passage.getNumChannels();
    const int longueur = passage.getNumSamples();
    const int na = analyseur.taille();
    std::vector<double> puissances ((size_t) (na / 2 + 1), 0.0);
    const auto spectre = [&] { return SpectreCumule (puissances.data(), (int) puissances.size(), analyseur.largeurBin()); };

    // Nothing to render: the spectrum of silence.
    if (canaux < 1 || longueur < 1)
        return spectre();

    // With fewer than one repetition the frames would lie before the buffer.
    const int r = std::max (1, repetitions);

    // A new engine for each render carries over no averages from another setting.
    auto moteur = std::make_unique<Correcteur> (Correcteur::Usage::horsLigne);
    moteur->preparer (frequenceEch, canaux);
    const int ne = moteur->latence();
    const int traites = moteur->canaux();
    // The extra ne samples let the delayed last repetition come out whole. With 48000 samples, 3
    // repetitions and a latency of 2048, total is 146048 and that repetition starts at 98048.
    const int total = ne + r * longueur;

    juce::AudioBuffer<float> travail (canaux, total);
    if (passage.hasBeenCleared())
        travail.clear();
    else
        for (int c = 0; c < canaux; ++c)
        {
            // Channels the engine leaves alone are delayed by its latency all the same, so that
            // every channel of a measured frame holds the audio of the uncorrected frame.
            const int retard = c < traites ? 0 : ne;
            float* canal = travail.getWritePointer (c);
            std::fill_n (canal, retard, 0.0f);
            repeter (passage.getReadPointer (c), longueur, canal + retard, total - retard);
        }

    // With a single channel both pointers lead to channel 0, so the second one stays valid.
    float* const voies[2] = { travail.getWritePointer (0), travail.getWritePointer (std::min (1, canaux - 1)) };
    const auto leve = [] (const std::atomic<bool>* drapeau) {
        return drapeau != nullptr && drapeau->load (std::memory_order_relaxed);
    };
    // Blocks are corrected in place and in order, since the engine carries its state from one to
    // the next; the last may be shorter than 512 samples.
    for (int debut = 0; debut < total; debut += tailleBloc)
    {
        if (leve (arret) || leve (abandon))
            return std::nullopt;
        float* const bloc[2] = { voies[0] + debut, voies[1] + debut };
        moteur->traiter (bloc, 2, std::min (tailleBloc, total - debut), consignes);
    }
    moteur.reset();

    // The last repetition, where the slow averages have settled, shifted by the latency onto
    // the same audio as the frames at o of the uncorrected passage.
    const int origine = (r - 1) * longueur + ne;
    std::vector<double> trame;
    for (const int o : trames)
    {
        // The last position accepted, longueur - na, ends exactly at the end of travail. A passage
        // shorter than one frame has every position skipped and yields a zero spectrum.
        if (o < 0 || o > longueur - na)
            continue;
        analyseur.spectreTrame (travail, origine + o, trame);
        for (size_t k = 0; k < puissances.size(); ++k)
            puissances[k] += trame[k];
    }
    return spectre();
}

double Evaluateur::pireCreux (const SpectreCumule& avant, const SpectreCumule& apres,
                              const std::vector<double>& epargnees, double bas, double haut,
                              double frequenceEch)
{
    struct Bande { double centre, m, w; };
    std::vector<Bande> bandes;

    // Bands reach a sixth of an octave each side of their centre and step by a third, so they meet
    // without overlap: 1000 Hz covers about 891 to 1122 Hz, where the 1260 Hz band begins.
    const double demiTiers = std::exp2 (1.0 / 6.0);
    const double tiers = std::exp2 (1.0 / 3.0);
    const double sommet = std::min ({ haut, creuxFrequenceMax, creuxPartNyquist * frequenceEch });
    for (double b = std::max (bas, creuxFrequenceMin); b <= sommet; b *= tiers)
    {
        const double debut = b / demiTiers, fin = b * demiTiers;
        bandes.push_back ({ b, avant.somme (debut, fin), apres.somme (debut, fin) });
    }

    double mMax = 0.0;
    for (const auto& bande : bandes)
        mMax = std::max (mMax, bande.m);
    const double plancher = mMax * plancherCreux;

    double sommeW = 0.0, sommeM = 0.0;
    for (const auto& bande : bandes)
        if (bande.m >= plancher)
        {
            sommeW += bande.w;
            sommeM += bande.m;
        }
    // Spared bands still count in this overall change. If the total falls by 2 dB and one band by
    // 5 dB, that band's loss is -3 dB.
    const double global = enDecibels (sommeW) - enDecibels (sommeM);

    // Distance is measured in octaves from the band's centre: a spared 1000 Hz excludes centres
    // between about 885 and 1130 Hz.
    const auto epargnee = [&] (double b) {
        return std::any_of (epargnees.begin(), epargnees.end(),
                            [b] (double f) { return std::abs (std::log2 (b / f)) < ecartEpargne; });
    };

    // Starting from 0 keeps the result from being positive: bands that gained relative to the
    // whole are ignored, and 0 is returned when no band qualifies.
    double resultat = 0.0;
    for (const auto& bande : bandes)
        if (bande.m >= plancher && bande.w > 0.0 && ! epargnee (bande.centre))
            resultat = std::min (resultat, enDecibels (bande.w) - enDecibels (bande.m) - global);
    return resultat;
}
} // namespace quelmor

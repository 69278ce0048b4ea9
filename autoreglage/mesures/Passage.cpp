/*
 * Measures a passage frame by frame to tell where it sounds, what its average spectrum is and how
 * its pitch moves. The first pass finds the loudest frame, which sets the threshold for an active
 * one; the second goes back over the active frames, adds up their spectra and follows the pitch
 * from one to the next. Sums and counts are then divided by the number of active frames, and the
 * pitch lists are reduced to quantiles. A passage too short for one frame, or silent, returns the
 * grid with the default statistics.
 */
#include "autoreglage/mesures/Passage.h"

#include <algorithm>
#include <cmath>

namespace quelmor::autoreglage
{
namespace
{
// Active frames: total power at least this fraction of the loudest frame's (30 dB under it).
constexpr double fractionActive = 0.001;

// Grid: 48 steps per octave from 40 Hz up to the lower of these limits.
constexpr double grilleDebut = 40.0;
constexpr double grillePasParOctave = 48.0;
constexpr double grilleFractionFrequence = 0.3;
constexpr double grilleFin = 16000.0;

// A grid frequency counts as a harmonic within this many octaves of one of the first six.
constexpr int harmoniquesComptees = 6;
constexpr double toleranceHarmonique = 0.06;

// Pitch steps between consecutive voiced frames, cents.
constexpr double sautMaximum = 100.0;
constexpr double sautStable = 1.5;

std::vector<double> construireGrille (double frequenceEch)
{
    // At 48 kHz the limit is 14400 Hz and the grid has 408 entries; above about 53.3 kHz the 16
    // kHz limit takes over.
    const double limite = std::min (grilleFractionFrequence * frequenceEch, grilleFin);
    std::vector<double> grille;
    for (int k = 0;; ++k)
    {
        // Computed from k each time rather than by repeated multiplication, so rounding errors do
        // not build up along the grid.
        const double f = grilleDebut * std::exp2 (k / grillePasParOctave);
        if (f > limite)
            break;
        grille.push_back (f);
    }
    return grille;
}

double sommeDesBins (const std::vector<double>& puissances)
{
    double total = 0.0;
    for (auto p : puissances)
        total += p;
    return total;
}

/** Adds 1 to every grid entry that lies near one of the first harmonics of f0. */
void compterHarmoniques (const std::vector<double>& grille, double f0, std::vector<int>& comptes)
{
    // 0.06 octave is 72 cents: a harmonic at 200 Hz covers about 192 to 208 Hz. f0 must be above 0
    // for the logarithm.
    for (size_t i = 0; i < grille.size(); ++i)
        for (int k = 1; k <= harmoniquesComptees; ++k)
            if (std::abs (std::log2 (grille[i] / (k * f0))) <= toleranceHarmonique)
            {
                ++comptes[i];
                // Leaving at the first match caps a frame's contribution at 1 per entry, so
                // `partHarmonique` cannot exceed 1 even if the tolerance were widened until
                // neighbouring harmonics overlap.
                break;
            }
}

/** Sorts the values and reads the one at index floor(n · numerateur / 10); `siVide` when there are none. */
double quantile (std::vector<double> valeurs, int numerateur, double siVide)
{
    if (valeurs.empty())
        return siVide;
    std::sort (valeurs.begin(), valeurs.end());
    // For the median of 4 values the index is 4 · 5 / 10 = 2, the upper of the two middle ones.
    // `numerateur` must stay below 10, or the index passes the end.
    return valeurs[valeurs.size() * (size_t) numerateur / 10];
}
} // namespace

StatistiquesPassage mesurerPassage (const juce::AudioBuffer<float>& passage, double frequenceEch, Analyseur& analyseur)
{
    StatistiquesPassage stats;
    stats.grille = construireGrille (frequenceEch);
    stats.partHarmonique.assign (stats.grille.size(), 0.0);

    const int n = analyseur.taille();
    const int h = analyseur.pas();
    const int longueur = passage.getNumSamples();
    std::vector<double> spectre;

    std::vector<int> positions;
    std::vector<double> totaux;
    // Whole frames only: samples left after the last one that fits are not measured. This pass
    // keeps just the totals; the spectra are computed again later instead of all being stored.
    for (int position = 0; position + n <= longueur; position += h)
    {
        analyseur.spectreTrame (passage, position, spectre);
        positions.push_back (position);
        totaux.push_back (sommeDesBins (spectre));
    }

    const double energieMax = totaux.empty() ? 0.0 : *std::max_element (totaux.begin(), totaux.end());
    // Written as a negation so that a NaN maximum returns here too.
    if (! (energieMax > 0.0))
        return stats;

    // One sum per bin. The analyser's spectrum must not have more than n / 2 + 1 bins, since its
    // size drives the addition below.
    std::vector<double> sommeSpectres ((size_t) (n / 2 + 1), 0.0);
    std::vector<int> comptesHarmoniques (stats.grille.size(), 0);
    std::vector<double> hauteurs, forces, sauts;
    double hauteurPrecedente = 0.0;
    int positionPrecedente = 0;

    for (size_t i = 0; i < positions.size(); ++i)
    {
        if (totaux[i] < fractionActive * energieMax)
        {
            // Forgets the pitch across a quiet frame, so that the notes on either side do not form
            // a step.
            hauteurPrecedente = 0.0;
            continue;
        }

        const int position = positions[i];
        analyseur.spectreTrame (passage, position, spectre);
        for (size_t k = 0; k < spectre.size(); ++k)
            sommeSpectres[k] += spectre[k];
        stats.trames.push_back (position);

        double force = 0.0;
        const double f0 = analyseur.hauteur (spectre, &force);
        if (f0 > 0.0)
        {
            forces.push_back (force);
            hauteurs.push_back (f0);
            compterHarmoniques (stats.grille, f0, comptesHarmoniques);

            // A step needs two voiced frames exactly one hop apart.
            if (hauteurPrecedente > 0.0 && position - positionPrecedente == h)
            {
                // From 220 to 221 Hz is about 7.9 cents and is kept; from 220 to 247 Hz is about
                // 200, a change of note, and is left out of the step statistics.
                const double saut = std::abs (1200.0 * std::log2 (f0 / hauteurPrecedente));
                if (saut < sautMaximum)
                    sauts.push_back (saut);
            }
        }

        // An active frame without pitch also breaks the chain.
        hauteurPrecedente = f0 > 0.0 ? f0 : 0.0;
        positionPrecedente = position;
    }

    const auto actives = (double) stats.trames.size();
    if (stats.trames.empty())
        return stats;

    // The mean is taken on powers, not on decibels, so loud frames weigh more. The bin width
    // passed below is the rate divided by the frame size.
    for (auto& p : sommeSpectres)
        p /= actives;
    stats.spectreMoyen = SpectreCumule (sommeSpectres.data(), (int) sommeSpectres.size(), frequenceEch / n);

    for (size_t i = 0; i < stats.grille.size(); ++i)
    {
        // An entry matched in 300 of 400 active frames gets 0.75; unvoiced frames count in the
        // divisor.
        stats.partHarmonique[i] = comptesHarmoniques[i] / actives;
        stats.niveauMax = std::max (stats.niveauMax, stats.spectreMoyen.niveau (stats.grille[i]));
    }

    stats.partVoisee = (double) hauteurs.size() / actives;
    // The current value is passed as the fallback, so with no voiced frame each field keeps its
    // default.
    stats.clarteMediane = quantile (forces, 5, stats.clarteMediane);
    stats.hauteurMediane = quantile (hauteurs, 5, stats.hauteurMediane);
    stats.hauteurBasse = quantile (hauteurs, 1, stats.hauteurBasse);
    stats.hauteurHaute = quantile (hauteurs, 9, stats.hauteurHaute);
    stats.sautMedian = quantile (sauts, 5, stats.sautMedian);
    // Without any step `partStable` stays at 1, which `sembleVoix` reads as a held pitch and not
    // as a voice.
    if (! sauts.empty())
    {
        const auto stables = std::count_if (sauts.begin(), sauts.end(), [] (double s) { return s < sautStable; });
        stats.partStable = (double) stables / (double) sauts.size();
    }
    return stats;
}
} // namespace quelmor::autoreglage

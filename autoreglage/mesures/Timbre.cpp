/*
 * Measures how the energy of a passage spreads over six bands, at a rate chosen so that common
 * sample rates are compared alike. `mesurerTimbre` leads: `cadenceAnalyse` settles the rate, up to
 * two channels are copied or resampled, their block loudness decides `valide`, and the mean
 * spectrum of their mid signal feeds the band sums. The two validity flags come from different
 * measurements, so a reader of the profile must check the one it relies on. Nothing is kept
 * between calls.
 */
#include "autoreglage/mesures/Timbre.h"

#include "autoreglage/mesures/Reechantillonneur.h"
#include "autoreglage/mesures/Sonie.h"
#include "moteur/Trame.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace quelmor::autoreglage
{
namespace
{
constexpr double frequenceReference = 48000.0;
constexpr double toleranceFrequence = 0.5; // Hz: closer than this counts as the same rate
constexpr int facteurMaximum = 1024;       // largest L or D of the resampling ratio
constexpr int ordreTrameReference = 12;   // F = 4096 at 48 kHz

constexpr int canauxMaximum = 2;
constexpr double seuilSonie = -70.0; // LUFS: a louder block makes the loudness defined
constexpr double partMinimum = 1e-20;
constexpr double plancherParts = -40.0; // dB

using Canaux = std::vector<std::vector<float>>;

int octavesDe (double frequenceEch, int plusBas, int plusHaut)
{
    // Rounds to the nearest whole octave from 48 kHz: 44100 Hz gives −0.12, hence 0, and 22050 Hz
    // gives −1.12, hence −1. The rate must be positive for the logarithm to be finite.
    return std::clamp ((int) std::lround (std::log2 (frequenceEch / frequenceReference)), plusBas, plusHaut);
}

/** The profile's frame at the analysis rate: 4096 points at 48 kHz, scaled by octaves. */
int ordreTrameTimbre (double frequenceAnalyse)
{
    // Orders run from 10 to 15, that is 1024 to 32768 points. Within `mesurerTimbre` the third
    // octave up is reached only by a high rate that was not resampled, since the resampling
    // targets stop at 192 kHz.
    return ordreTrameReference + octavesDe (frequenceAnalyse, -2, 3);
}

/** The first two channels, at the analysis rate. */
Canaux copieDeTravail (const juce::AudioBuffer<float>& passage, const CadenceAnalyse& cadence)
{
    const int nombre = std::min (passage.getNumChannels(), canauxMaximum);
    const int longueur = passage.getNumSamples();
    const Reechantillonneur reechantillonneur (cadence.interpolation, cadence.decimation);

    Canaux canaux;
    for (int c = 0; c < nombre; ++c)
    {
        const float* x = passage.getReadPointer (c);
        canaux.push_back (cadence.reechantillonnee ? reechantillonneur.traiter (x, longueur)
                                                   : std::vector<float> (x, x + longueur));
    }
    return canaux;
}

/** (left + right) / 2 for two channels, the channel itself for one. */
std::vector<float> signalMilieu (const Canaux& canaux)
{
    if (canaux.size() < 2)
        return canaux.empty() ? std::vector<float>() : canaux[0];

    std::vector<float> milieu (canaux[0].size());
    // Opposite content in the two channels cancels here, so a passage can be loud and still leave
    // the bands without energy.
    for (size_t i = 0; i < milieu.size(); ++i)
        milieu[i] = (canaux[0][i] + canaux[1][i]) * 0.5f;
    return milieu;
}

/** Mean power of bins 0 … F/2 − 1 over half-overlapping frames of F = 2^ordre points with a
    symmetric Hann window; empty when the signal is shorter than one frame. */
std::vector<double> spectreMoyenTrames (const std::vector<float>& x, int ordre)
{
    const Transformee transformee (ordre);
    const int f = transformee.taille();
    const auto fenetre = calculerFenetre<double> (FormeFenetre::hannSymetrique, f);
    std::vector<float> tampon ((size_t) (2 * f));
    std::vector<double> somme ((size_t) (f / 2), 0.0);
    int trames = 0;

    // A tail that does not fill a frame is left out. With F = 4096 and 10000 samples, frames start
    // at 0, 2048 and 4096; the last 1808 samples are not measured.
    for (size_t debut = 0; debut + (size_t) f <= x.size(); debut += (size_t) (f / 2))
    {
        transformerTrame (transformee, fenetre.data(), x.data() + debut, tampon.data());
        ajouterPuissances (tampon.data(), f / 2, somme.data());
        ++trames;
    }

    if (trames == 0)
        return {};
    for (auto& p : somme)
        p /= trames;
    return somme;
}

/** Total mean power of the bins nearest the band's edges; bin 0 never counts. */
double energieBande (const std::vector<double>& spectre, int f, double frequenceEch, double f1, double f2)
{
    // Both ends are inclusive. At 48 kHz with F = 4096, 20 to 60 Hz covers bins 2 to 5 and 60 to
    // 150 Hz covers bins 5 to 13, so the edge bin counts in both bands.
    const int premier = std::max (1, (int) std::floor (f * f1 / frequenceEch + 0.5));
    // The cap keeps k inside the F / 2 stored bins. At 12 kHz with F = 1024 the top band would
    // start at bin 512, past the cap of 511, so its loop does not run and its energy is 0.
    const int dernier = std::min ((int) std::floor (f * f2 / frequenceEch + 0.5), f / 2 - 1);
    double e = 0.0;
    for (int k = premier; k <= dernier; ++k)
        e += spectre[(size_t) k];
    return e;
}

// One block above the threshold is enough. A passage too short for a single block has none, hence
// no defined loudness.
bool aUneSonie (const Canaux& canaux, double frequenceEch)
{
    const auto sonies = sonieDesBlocs (canaux, frequenceEch);
    return std::any_of (sonies.begin(), sonies.end(), [] (double s) { return s > seuilSonie; });
}
} // namespace

CadenceAnalyse cadenceAnalyse (double frequenceEch)
{
    CadenceAnalyse cadence;
    cadence.frequenceEch = frequenceEch;
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (! (frequenceEch > 0.0))
        return cadence;

    const double cible = frequenceReference * std::exp2 (octavesDe (frequenceEch, -2, 2));
    const bool entiere = frequenceEch == std::floor (frequenceEch);
    // L / D is built from integers, so a fractional rate is analysed as it is.
    if (std::abs (frequenceEch - cible) <= toleranceFrequence || ! entiere)
        return cadence;

    const auto cibleEntiere = (long long) cible;
    const auto source = (long long) frequenceEch;
    // For 44100 Hz the target is 48000 and the divisor 300, giving L / D = 160 / 147. For 44101 Hz
    // the divisor is 1, so L would be 48000, over the limit, and the passage keeps its own rate.
    const auto diviseur = std::gcd (cibleEntiere, source);
    const auto l = cibleEntiere / diviseur, d = source / diviseur;
    if (l > facteurMaximum || d > facteurMaximum)
        return cadence;

    cadence.frequenceEch = cible;
    cadence.interpolation = (int) l;
    cadence.decimation = (int) d;
    cadence.reechantillonnee = true;
    return cadence;
}

int tailleTrameTimbre (double frequenceAnalyse)
{
    return 1 << ordreTrameTimbre (frequenceAnalyse);
}

ProfilTimbre mesurerTimbre (const juce::AudioBuffer<float>& passage, double frequenceEch)
{
    ProfilTimbre profil;
    if (! (frequenceEch > 0.0))
        return profil;

    // From here on the measurements must use the rate in `cadence`: the samples may no longer be
    // at `frequenceEch`.
    const auto cadence = cadenceAnalyse (frequenceEch);
    const auto canaux = copieDeTravail (passage, cadence);
    profil.valide = aUneSonie (canaux, cadence.frequenceEch);

    const int ordre = ordreTrameTimbre (cadence.frequenceEch);
    const int f = 1 << ordre;
    const auto spectre = spectreMoyenTrames (signalMilieu (canaux), ordre);
    if (spectre.empty())
        return profil;

    std::array<double, 6> energies {};
    for (size_t i = 0; i < energies.size(); ++i)
        energies[i] = energieBande (spectre, f, cadence.frequenceEch, bandesTimbre[i][0], bandesTimbre[i][1]);
    const double total = std::accumulate (energies.begin(), energies.end(), 0.0);

    profil.bandesValides = total > 0.0;
    if (! profil.bandesValides)
        return profil; // no shares to take of nothing
    // The shares are relative to the sum of the six bands, so half of it reads about −3 dB. The
    // inner floor keeps the logarithm finite for an empty band, which then ends at −40 dB.
    for (size_t i = 0; i < energies.size(); ++i)
        profil.parts[i] = std::max (10.0 * std::log10 (std::max (energies[i] / total, partMinimum)), plancherParts);
    return profil;
}
} // namespace quelmor::autoreglage

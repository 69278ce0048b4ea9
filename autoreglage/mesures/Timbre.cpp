#include "autoreglage/mesures/Timbre.h"

#include "autoreglage/mesures/Reechantillonneur.h"
#include "autoreglage/mesures/Sonie.h"
#include "moteur/Transformee.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace quelmor::autoreglage
{
namespace
{
constexpr double pi = 3.14159265358979323846;

constexpr double frequenceReference = 48000.0;
constexpr double toleranceFrequence = 0.5; // Hz: closer than this counts as the same rate
constexpr int facteurMaximum = 1024;       // largest L or D of the resampling ratio
constexpr int tailleTrameReference = 4096; // F at 48 kHz

constexpr int canauxMaximum = 2;
constexpr double seuilSonie = -70.0; // LUFS: a louder block makes the loudness defined
constexpr double partMinimum = 1e-20;
constexpr double plancherParts = -40.0; // dB

using Canaux = std::vector<std::vector<float>>;

int octavesDe (double frequence, int plusBas, int plusHaut)
{
    return std::clamp ((int) std::lround (std::log2 (frequence / frequenceReference)), plusBas, plusHaut);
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
    for (size_t i = 0; i < milieu.size(); ++i)
        milieu[i] = (canaux[0][i] + canaux[1][i]) * 0.5f;
    return milieu;
}

/** Mean power of bins 0 … F/2 − 1 over half-overlapping frames with a symmetric Hann window;
    empty when the signal is shorter than one frame. */
std::vector<double> spectreMoyenTrames (const std::vector<float>& x, int f)
{
    std::vector<double> fenetre ((size_t) f);
    for (int i = 0; i < f; ++i)
        fenetre[(size_t) i] = 0.5 - 0.5 * std::cos (2.0 * pi * i / (f - 1));

    const Transformee transformee ((int) std::lround (std::log2 ((double) f)));
    std::vector<float> tampon ((size_t) (2 * f));
    std::vector<double> somme ((size_t) (f / 2), 0.0);
    int trames = 0;

    for (size_t debut = 0; debut + (size_t) f <= x.size(); debut += (size_t) (f / 2))
    {
        std::fill (tampon.begin(), tampon.end(), 0.0f);
        for (int i = 0; i < f; ++i)
            tampon[(size_t) i] = (float) (fenetre[(size_t) i] * x[debut + (size_t) i]);
        transformee.avant (tampon.data());
        for (int k = 0; k < f / 2; ++k)
        {
            const double re = tampon[(size_t) (2 * k)], im = tampon[(size_t) (2 * k + 1)];
            somme[(size_t) k] += re * re + im * im;
        }
        ++trames;
    }

    if (trames == 0)
        return {};
    for (auto& p : somme)
        p /= trames;
    return somme;
}

/** Total mean power of the bins nearest the band's edges; bin 0 never counts. */
double energieBande (const std::vector<double>& spectre, int f, double frequence, double f1, double f2)
{
    const int premier = std::max (1, (int) std::floor (f * f1 / frequence + 0.5));
    const int dernier = std::min ((int) std::floor (f * f2 / frequence + 0.5), f / 2 - 1);
    double e = 0.0;
    for (int k = premier; k <= dernier; ++k)
        e += spectre[(size_t) k];
    return e;
}

bool aUneSonie (const Canaux& canaux, double frequence)
{
    const auto sonies = sonieDesBlocs (canaux, frequence);
    return std::any_of (sonies.begin(), sonies.end(), [] (double s) { return s > seuilSonie; });
}
} // namespace

CadenceAnalyse cadenceAnalyse (double frequenceEch)
{
    CadenceAnalyse cadence;
    cadence.frequence = frequenceEch;
    if (! (frequenceEch > 0.0))
        return cadence;

    const double cible = frequenceReference * std::exp2 (octavesDe (frequenceEch, -2, 2));
    const bool entiere = frequenceEch == std::floor (frequenceEch);
    if (std::abs (frequenceEch - cible) <= toleranceFrequence || ! entiere)
        return cadence;

    const auto cibleEntiere = (long long) cible;
    const auto source = (long long) frequenceEch;
    const auto diviseur = std::gcd (cibleEntiere, source);
    const auto l = cibleEntiere / diviseur, d = source / diviseur;
    if (l > facteurMaximum || d > facteurMaximum)
        return cadence;

    cadence.frequence = cible;
    cadence.interpolation = (int) l;
    cadence.decimation = (int) d;
    cadence.reechantillonnee = true;
    return cadence;
}

int tailleTrameTimbre (double frequenceAnalyse)
{
    const int octaves = octavesDe (frequenceAnalyse, -2, 3);
    return octaves >= 0 ? tailleTrameReference << octaves : tailleTrameReference >> -octaves;
}

ProfilTimbre mesurerTimbre (const juce::AudioBuffer<float>& passage, double frequenceEch)
{
    ProfilTimbre profil;
    if (! (frequenceEch > 0.0))
        return profil;

    const auto cadence = cadenceAnalyse (frequenceEch);
    const auto canaux = copieDeTravail (passage, cadence);
    profil.valide = aUneSonie (canaux, cadence.frequence);

    const int f = tailleTrameTimbre (cadence.frequence);
    const auto spectre = spectreMoyenTrames (signalMilieu (canaux), f);
    if (spectre.empty())
        return profil;

    std::array<double, 6> energies {};
    for (size_t i = 0; i < energies.size(); ++i)
        energies[i] = energieBande (spectre, f, cadence.frequence, bandesTimbre[i][0], bandesTimbre[i][1]);
    const double total = std::accumulate (energies.begin(), energies.end(), 0.0);

    profil.bandesValides = total > 0.0;
    if (! profil.bandesValides)
        return profil; // no shares to take of nothing
    for (size_t i = 0; i < energies.size(); ++i)
        profil.parts[i] = std::max (10.0 * std::log10 (std::max (energies[i] / total, partMinimum)), plancherParts);
    return profil;
}
} // namespace quelmor::autoreglage

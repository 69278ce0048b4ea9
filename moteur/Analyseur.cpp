#include "moteur/Analyseur.h"

#include <algorithm>
#include <cmath>

namespace quelmor
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Pitch estimate: lags cover 1000 Hz down to about 70 Hz.
constexpr double frequenceHauteMax = 1000.0;
constexpr double frequenceBasseMin = 70.0;
constexpr double energieMinimum = 1e-20;     // r[0] at or below this: a silent frame
constexpr double correlationMinimum = 0.5;   // below this the frame has no pitch
constexpr double fractionDuMaximum = 0.85;   // first peak this close to the best one wins
constexpr double courbureMinimum = 1e-12;    // flatter peaks are not interpolated

int ordrePour (double frequenceEch)
{
    if (frequenceEch <= 56000.0)
        return 12;
    return frequenceEch <= 112000.0 ? 13 : 14;
}
} // namespace

Analyseur::Analyseur (double frequenceEch)
    : frequence (frequenceEch),
      ordre_ (ordrePour (frequenceEch)),
      n (1 << ordre_),
      transformee (ordre_)
{
    lagMin = (int) (frequence / frequenceHauteMax);
    if (lagMin < 3)
        lagMin = 2;
    lagMax = std::min ((int) (frequence / frequenceBasseMin), n / 2 - 1);

    fenetre.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
        fenetre[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / n));

    // The window's own autocorrelation, to undo its taper on the frame's autocorrelation.
    wac.assign ((size_t) std::max (lagMax + 2, 2), 0.0);
    for (int k = 0; k < (int) wac.size(); ++k)
    {
        double s = 0.0;
        for (int j = 0; j + k < n; ++j)
            s += (double) fenetre[(size_t) j] * (double) fenetre[(size_t) (j + k)];
        wac[(size_t) k] = s;
    }

    brouillon.assign ((size_t) (2 * n), 0.0f);
}

void Analyseur::spectreTrame (const juce::AudioBuffer<float>& tampon, int debut, std::vector<double>& sortie)
{
    const int bins = n / 2 + 1;
    sortie.assign ((size_t) bins, 0.0);
    const int canaux = tampon.getNumChannels();
    if (canaux < 1)
        return;

    for (int c = 0; c < canaux; ++c)
    {
        const float* x = tampon.getReadPointer (c, debut);
        std::fill (brouillon.begin(), brouillon.end(), 0.0f);
        for (int j = 0; j < n; ++j)
            brouillon[(size_t) j] = fenetre[(size_t) j] * x[j];
        transformee.avant (brouillon.data());

        for (int k = 0; k < bins; ++k)
        {
            const double re = brouillon[(size_t) (2 * k)];
            const double im = brouillon[(size_t) (2 * k + 1)];
            sortie[(size_t) k] += re * re + im * im;
        }
    }

    for (auto& p : sortie)
        p /= canaux;
}

double Analyseur::hauteur (const std::vector<double>& puissances, double* force)
{
    const auto ecrireForce = [force] (double valeur) {
        if (force != nullptr)
            *force = valeur;
    };

    // The inverse transform of the power spectrum is the frame's circular autocorrelation.
    std::fill (brouillon.begin(), brouillon.end(), 0.0f);
    const int bins = std::min ((int) puissances.size(), n / 2 + 1);
    for (int k = 0; k < bins; ++k)
        brouillon[(size_t) (2 * k)] = (float) puissances[(size_t) k];
    transformee.inverse (brouillon.data());

    const float* r = brouillon.data();
    const double r0 = r[0];
    if (! (r0 > energieMinimum))
    {
        ecrireForce (0.0);
        return 0.0;
    }

    const auto normalisee = [&] (int k) { return (double) r[k] / (r0 * wac[(size_t) k] / wac[0]); };

    double maximum = lagMin <= lagMax ? normalisee (lagMin) : 0.0;
    for (int k = lagMin + 1; k <= lagMax; ++k)
        maximum = std::max (maximum, normalisee (k));
    ecrireForce (maximum);
    if (maximum < correlationMinimum)
        return 0.0;

    for (int k = lagMin + 1; k < lagMax; ++k)
    {
        const double avant = normalisee (k - 1), ici = normalisee (k), apres = normalisee (k + 1);
        if (ici >= fractionDuMaximum * maximum && ici >= avant && ici >= apres)
        {
            const double d = avant - 2.0 * ici + apres;
            const double delta = std::abs (d) > courbureMinimum ? std::clamp ((avant - apres) * 0.5 / d, -0.5, 0.5) : 0.0;
            return frequence / (k + delta);
        }
    }
    return 0.0;
}
} // namespace quelmor

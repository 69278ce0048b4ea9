#include "moteur/EstimateurHauteur.h"

#include <algorithm>
#include <cmath>

namespace quelmor
{
namespace
{
constexpr double frequenceHauteMax = 1000.0; // Hz, the shortest period searched
constexpr double frequenceBasseMin = 70.0;   // Hz, about the longest
constexpr int decalageMinimum = 2;           // the shortest lag searched, whatever the rate
constexpr double correlationMinimum = 0.5;   // below this the frame has no pitch
constexpr double fractionDuMaximum = 0.85;   // the first peak this close to the best one wins

/** Below energie a frame is silent; below courbure a peak is too flat to interpolate. The float
    computation rounds far more coarsely, so its floors sit higher. */
template <typename T>
struct Planchers;

template <>
struct Planchers<float>
{
    static constexpr float energie = 1e-12f;
    static constexpr float courbure = 1e-9f;
};

template <>
struct Planchers<double>
{
    static constexpr double energie = 1e-20;
    static constexpr double courbure = 1e-12;
};
} // namespace

template <typename T>
void EstimateurHauteur<T>::preparer (double frequenceEch, const std::vector<float>& fenetre)
{
    this->frequenceEch = frequenceEch;
    const int n = (int) fenetre.size();
    lagMin = std::max ((int) (frequenceEch / frequenceHauteMax), decalageMinimum);
    lagMax = std::min ((int) (frequenceEch / frequenceBasseMin), n / 2 - 1);

    // The window tapers the frame's autocorrelation as much as its own: dividing by it undoes that.
    std::vector<double> wac ((size_t) std::max (lagMax + 1, 1), 0.0);
    for (size_t k = 0; k < wac.size(); ++k)
    {
        double s = 0.0;
        for (size_t j = 0; j + k < (size_t) n; ++j)
            s += (double) fenetre[j] * (double) fenetre[j + k];
        wac[k] = s;
    }

    correction.resize (wac.size());
    for (size_t k = 0; k < wac.size(); ++k)
        correction[k] = wac[k] > 0.0 ? static_cast<T> (wac[0] / wac[k]) : T (0);

    autocorrelation.assign ((size_t) (2 * n), 0.0f);
    normalisees.assign (correction.size(), T (0));
}

template <typename T>
double EstimateurHauteur<T>::estimer (const T* puissances, int bins, const Transformee& fft, T* force) noexcept
{
    const auto ecrireForce = [force] (T valeur) {
        if (force != nullptr)
            *force = valeur;
    };

    // The inverse transform of the power spectrum is the frame's circular autocorrelation.
    float* r = autocorrelation.data();
    const int n = fft.taille();
    const int utiles = std::min (bins, n / 2 + 1);
    for (int k = 0; k < utiles; ++k)
    {
        r[2 * k] = static_cast<float> (puissances[k]);
        r[2 * k + 1] = 0.0f;
    }
    std::fill (r + 2 * utiles, r + n + 2, 0.0f);
    // Only lag 0 and the lags searched are read: the transform's scale is applied to those.
    const float echelle = fft.inverseSansEchelle (r);
    const auto decalage = [r, echelle] (int k) { return r[k] * echelle; };

    const T r0 = decalage (0);
    if (! (r0 > Planchers<T>::energie))
    {
        ecrireForce (T (0));
        return 0.0;
    }

    // Each lag's normalised value once, for the maximum and then the peak search.
    const T inverseR0 = T (1) / r0;
    T* __restrict normalisee = normalisees.data();
    const T* __restrict c = correction.data();
    for (int k = lagMin; k <= lagMax; ++k)
        normalisee[k] = decalage (k) * inverseR0 * c[k];

    T maximum = lagMin <= lagMax ? normalisee[lagMin] : T (0);
    for (int k = lagMin + 1; k <= lagMax; ++k)
        maximum = std::max (maximum, normalisee[k]);
    ecrireForce (maximum);
    if (maximum < T (correlationMinimum))
        return 0.0;

    for (int k = lagMin + 1; k < lagMax; ++k)
    {
        const T avant = normalisee[k - 1], ici = normalisee[k], apres = normalisee[k + 1];
        if (ici >= T (fractionDuMaximum) * maximum && ici >= avant && ici >= apres)
        {
            const T d = avant - T (2) * ici + apres;
            const T delta = std::abs (d) > Planchers<T>::courbure ? std::clamp ((avant - apres) * T (0.5) / d, T (-0.5), T (0.5))
                                                                 : T (0);
            return frequenceEch / (static_cast<T> (k) + delta);
        }
    }
    return 0.0;
}

template class EstimateurHauteur<float>;
template class EstimateurHauteur<double>;
} // namespace quelmor

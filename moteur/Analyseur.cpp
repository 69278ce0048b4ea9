/*
 * Averages the bin powers of one audio frame over its channels, then estimates a pitch from them.
 * The constructor builds the window, scratch and estimator that both methods reuse, and hauteur
 * expects powers laid out as spectreTrame writes them.
 */
#include "moteur/Analyseur.h"

#include "moteur/Trame.h"

namespace quelmor
{
// Members initialise in declaration order, so ordre_ is ready before n and transformee use it.
Analyseur::Analyseur (double frequenceEch)
    : frequenceEch (frequenceEch),
      ordre_ (ordreTrame (frequenceEch) + 1),
      n (1 << ordre_),
      transformee (ordre_)
{
    // Computed in double, applied to the float frame in float.
    const auto hann = calculerFenetre<double> (FormeFenetre::hannPeriodique, n);
    fenetre.assign (hann.begin(), hann.end());
    brouillon.assign ((size_t) (2 * n), 0.0f);
    estimateur.preparer (frequenceEch, fenetre);
}

void Analyseur::spectreTrame (const juce::AudioBuffer<float>& tampon, int debut, std::vector<double>& sortie)
{
    const int bins = n / 2 + 1;
    sortie.assign ((size_t) bins, 0.0);
    const int canaux = tampon.getNumChannels();
    // Without channels the zeroed powers stand, and the division below never meets zero.
    if (canaux < 1)
        return;

    for (int c = 0; c < canaux; ++c)
    {
        transformerTrame (transformee, fenetre.data(), tampon.getReadPointer (c, debut), brouillon.data());
        ajouterPuissances (brouillon.data(), bins, sortie.data());
    }

    for (auto& p : sortie)
        p /= canaux;
}

double Analyseur::hauteur (const std::vector<double>& puissances, double* force)
{
    return estimateur.estimer (puissances.data(), (int) puissances.size(), transformee, force);
}
} // namespace quelmor

#include "moteur/Correcteur.h"

#include <algorithm>
#include <cmath>

namespace quelmor
{
namespace
{
constexpr double frequenceParDefaut = 48000.0;
constexpr float deuxPi = 6.283185307179586f;

int ordrePour (double frequence)
{
    if (frequence <= 56000.0)
        return 11;
    return frequence <= 112000.0 ? 12 : 13;
}
} // namespace

Correcteur::Correcteur() = default;
Correcteur::~Correcteur() = default;

void Correcteur::preparer (double frequenceEch, int canauxVoulus)
{
    frequenceEchantillonnage = frequenceEch > 0.0 ? frequenceEch : frequenceParDefaut;
    nombreCanaux = std::clamp (canauxVoulus, 1, 2);

    const int ordre = ordrePour (frequenceEchantillonnage);
    taille = 1 << ordre;
    pas = taille / 4;
    nombreBins = taille / 2 + 1;

    transformee = std::make_unique<Transformee> (ordre);

    fenetre.resize ((size_t) taille);
    for (int i = 0; i < taille; ++i)
        fenetre[(size_t) i] = std::sqrt (0.5f - 0.5f * std::cos (deuxPi * (float) i / (float) taille));

    float recouvrement = 0.0f;
    for (int k = 0; k < 4; ++k)
        recouvrement += fenetre[(size_t) (k * pas)] * fenetre[(size_t) (k * pas)];
    normalisation = 1.0f / recouvrement;

    voies.assign ((size_t) nombreCanaux, {});
    for (auto& v : voies)
    {
        v.analyse.assign ((size_t) taille, 0.0f);
        v.entree.assign ((size_t) pas, 0.0f);
        v.sortie.assign ((size_t) pas, 0.0f);
        v.accumulateur.assign ((size_t) taille, 0.0f);
        v.travail.assign ((size_t) (2 * taille), 0.0f);
        v.retard.assign ((size_t) taille, 0.0f);
    }
    remplissage = 0;
    positionRetard = 0;

    puissance.assign ((size_t) nombreBins, 0.0f);
    gainsLineaires.assign ((size_t) nombreBins, 1.0f);

    const double bw = largeurBin();
    fin.construire (nombreBins, bw, 1.0 / 24.0);
    tiers.construire (nombreBins, bw, 1.0 / 3.0);
    large.construire (nombreBins, bw, 1.5);
    lisseurGain.construire (nombreBins, bw, 1.0 / 12.0);
    sixieme.construire (nombreBins, bw, 1.0 / 6.0);

    a2 = (float) std::exp (-pas / (2.0 * frequenceEchantillonnage));
    a3 = (float) std::exp (-pas / (3.0 * frequenceEchantillonnage));

    prepare = true;
}

void Correcteur::traiter (float* const* canaux, int nombrePointeurs, int nombreEchantillons,
                          const Consignes& consignes) noexcept
{
    if (canaux == nullptr || nombreEchantillons <= 0)
        return;

    const int actives = std::min (nombreCanaux, nombrePointeurs);

    // Without buffers there is nothing to hand out yet: the engine stays silent, as it is
    // for the first N samples after any preparation.
    if (! prepare)
    {
        for (int c = 0; c < actives; ++c)
            if (canaux[c] != nullptr)
                std::fill_n (canaux[c], nombreEchantillons, 0.0f);
        return;
    }

    for (int fait = 0; fait < nombreEchantillons;)
    {
        const int morceau = std::min (nombreEchantillons - fait, pas - remplissage);

        for (int c = 0; c < actives; ++c)
        {
            float* echantillons = canaux[c];
            if (echantillons == nullptr)
                continue;

            auto& v = voies[(size_t) c];
            int position = positionRetard;

            for (int i = 0; i < morceau; ++i)
            {
                const float x = echantillons[fait + i];
                v.entree[(size_t) (remplissage + i)] = x;
                const float y = v.sortie[(size_t) (remplissage + i)];
                const float d = v.retard[(size_t) position];
                v.retard[(size_t) position] = x;
                echantillons[fait + i] = consignes.retrait ? d - y : y;

                if (++position == taille)
                    position = 0;
            }
        }

        positionRetard = (positionRetard + morceau) % taille;
        remplissage += morceau;
        fait += morceau;

        if (remplissage == pas)
        {
            avancerSaut (actives, consignes);
            remplissage = 0;
        }
    }
}

void Correcteur::avancerSaut (int actives, const Consignes& consignes) noexcept
{
    for (int c = 0; c < actives; ++c)
    {
        auto& v = voies[(size_t) c];
        std::copy (v.analyse.begin() + pas, v.analyse.end(), v.analyse.begin());
        std::copy (v.entree.begin(), v.entree.end(), v.analyse.end() - pas);
    }

    trame (consignes);

    for (int c = 0; c < actives; ++c)
    {
        auto& v = voies[(size_t) c];
        std::copy_n (v.accumulateur.begin(), pas, v.sortie.begin());
        std::copy (v.accumulateur.begin() + pas, v.accumulateur.end(), v.accumulateur.begin());
        std::fill (v.accumulateur.end() - pas, v.accumulateur.end(), 0.0f);
    }
}

void Correcteur::trame ([[maybe_unused]] const Consignes& consignes) noexcept
{
    analyser();
    calculerPuissance();
    // Detection and the gain computation come between the power spectrum and the
    // application; until then every bin keeps a gain of 1.
    appliquerEtResynthetiser();
}

void Correcteur::analyser() noexcept
{
    for (auto& v : voies)
    {
        std::fill (v.travail.begin(), v.travail.end(), 0.0f);
        for (int i = 0; i < taille; ++i)
            v.travail[(size_t) i] = v.analyse[(size_t) i] * fenetre[(size_t) i];
        transformee->avant (v.travail.data());
    }
}

void Correcteur::calculerPuissance() noexcept
{
    std::fill (puissance.begin(), puissance.end(), 0.0f);

    for (const auto& v : voies)
        for (int k = 0; k < nombreBins; ++k)
        {
            const float re = v.travail[(size_t) (2 * k)];
            const float im = v.travail[(size_t) (2 * k + 1)];
            puissance[(size_t) k] += re * re + im * im;
        }

    const float parCanal = 1.0f / (float) nombreCanaux;
    for (auto& p : puissance)
        p *= parCanal;
}

void Correcteur::appliquerEtResynthetiser() noexcept
{
    for (auto& v : voies)
    {
        for (int k = 0; k < nombreBins; ++k)
        {
            v.travail[(size_t) (2 * k)] *= gainsLineaires[(size_t) k];
            v.travail[(size_t) (2 * k + 1)] *= gainsLineaires[(size_t) k];
        }

        transformee->inverse (v.travail.data());

        for (int j = 0; j < taille; ++j)
            v.accumulateur[(size_t) j] += fenetre[(size_t) j] * v.travail[(size_t) j] * normalisation;
    }
}
} // namespace quelmor

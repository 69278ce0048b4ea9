#include "moteur/Correcteur.h"

#include "moteur/Approximations.h"
#include "moteur/Trame.h"

#include <algorithm>
#include <cmath>

namespace quelmor
{
namespace
{
constexpr double frequenceParDefaut = 48000.0;
constexpr float spectreVide = -120.0f;   // dB shown before any frame
constexpr float chuteSpectre = 0.28f;    // dB per frame of the displayed peak hold

// Beyond +120 dBFS a sample is garbage; clamping keeps every power finite.
constexpr float echantillonMax = 1.0e6f;

float assaini (float x) noexcept
{
    // x − x is 0 for every finite x, NaN for infinities and NaN.
    const float borne = approximations::borner (x, -echantillonMax, echantillonMax);
    return x - x == 0.0f ? borne : 0.0f;
}

/** One stretch of samples within a hop and within the dry ring: in, out and both delays. */
void echanger (float* __restrict echantillons, float* __restrict entree, const float* __restrict sortie,
               float* __restrict retard, int n, bool retrait) noexcept
{
    if (retrait)
        for (int i = 0; i < n; ++i)
        {
            const float x = assaini (echantillons[i]);
            const float sec = retard[i];
            entree[i] = x;
            retard[i] = x;
            echantillons[i] = sec - sortie[i];
        }
    else
        for (int i = 0; i < n; ++i)
        {
            const float x = assaini (echantillons[i]);
            entree[i] = x;
            retard[i] = x;
            echantillons[i] = sortie[i];
        }
}

/** A non-finite control falls back to its parameter's default. */
Consignes assainies (const Consignes& c) noexcept
{
    const Consignes defaut;
    Consignes r = c;
    const auto garder = [] (float& v, float d) { v = std::isfinite (v) ? v : d; };
    garder (r.resonances, defaut.resonances);
    garder (r.equilibre, defaut.equilibre);
    garder (r.brillance, defaut.brillance);
    garder (r.profondeur, defaut.profondeur);
    garder (r.bas, defaut.bas);
    garder (r.haut, defaut.haut);
    return r;
}
} // namespace

Correcteur::Correcteur (Usage u) : usage (u), passes (&Passes::choisies()) {}
Correcteur::~Correcteur() = default;

void Correcteur::preparer (double frequenceEchVoulue, int canauxVoulus)
{
    frequenceEch = frequenceEchVoulue > 0.0 ? frequenceEchVoulue : frequenceParDefaut;
    nombreCanaux = std::clamp (canauxVoulus, 1, 2);

    const int ordre = ordreTrame (frequenceEch);
    taille = 1 << ordre;
    pas = taille / 4;
    nombreBins = taille / 2 + 1;

    transformee = std::make_unique<Transformee> (ordre);

    fenetre = calculerFenetre<float> (FormeFenetre::racineHannPeriodique, taille);

    float recouvrement = 0.0f;
    for (int k = 0; k < 4; ++k)
        recouvrement += fenetre[(size_t) (k * pas)] * fenetre[(size_t) (k * pas)];
    normalisation = 1.0f / recouvrement;

    voies.assign ((size_t) nombreCanaux, {});
    for (auto& v : voies)
    {
        v.analyse.assign ((size_t) taille, 0.0f);
        v.accumulateur.assign ((size_t) taille, 0.0f);
        v.travail.assign ((size_t) (2 * taille), 0.0f);
        v.retard.assign ((size_t) taille, 0.0f);
    }
    puissance.assign ((size_t) nombreBins, 0.0f);

    a2 = (float) std::exp (-pas / (2.0 * frequenceEch));
    a3 = (float) std::exp (-pas / (3.0 * frequenceEch));
    detecteur.preparer (frequenceEch, taille, fenetre, a2, a3, *passes);
    calculGain.preparer (frequenceEch, taille, a2, *passes);

    reinitialiser();
    prepare = true;
}

void Correcteur::reinitialiser() noexcept
{
    for (auto& v : voies)
    {
        for (auto* tampon : { &v.analyse, &v.accumulateur, &v.travail, &v.retard })
            std::fill (tampon->begin(), tampon->end(), 0.0f);
        v.debut = 0;
    }
    remplissage = 0;
    positionRetard = 0;
    std::fill (puissance.begin(), puissance.end(), 0.0f);
    detecteur.reinitialiser();
    calculGain.reinitialiser();
}

void Correcteur::traiter (float* const* canaux, int nombrePointeurs, int nombreEchantillons,
                          const Consignes& demandees) noexcept
{
    if (canaux == nullptr || nombreEchantillons <= 0)
        return;

    const Consignes consignes = assainies (demandees);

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

            // The output of a sample is what came in exactly N samples earlier, and the dry
            // ring returns that same input, so the removed part d − y is time-aligned.
            auto& v = voies[(size_t) c];
            for (int i = 0, position = positionRetard; i < morceau;)
            {
                const int n = std::min (morceau - i, taille - position);
                echanger (echantillons + fait + i, v.analyse.data() + v.debut + remplissage + i,
                          v.accumulateur.data() + v.debut + remplissage + i, v.retard.data() + position, n,
                          consignes.retrait);
                i += n;
                position = (position + n) % taille;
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
    // The hop just handed out is done with; the hop just collected took the oldest one's place,
    // so each ring now starts one hop further on.
    for (int c = 0; c < actives; ++c)
    {
        auto& v = voies[(size_t) c];
        std::fill_n (v.accumulateur.begin() + v.debut, pas, 0.0f);
        v.debut = (v.debut + pas) % taille;
    }

    trame (consignes);
}

void Correcteur::trame (const Consignes& consignes) noexcept
{
    analyser();
    calculerPuissance();
    detecteur.analyser (puissance.data(), consignes, *transformee);
    calculGain.calculer (puissance.data(), detecteur, consignes);
    appliquerEtResynthetiser();
    if (usage == Usage::tempsReel)
        publier();
}

void Correcteur::analyser() noexcept
{
    for (auto& v : voies)
    {
        // The ring from its start, oldest sample first, wrapping round.
        const int fin = taille - v.debut;
        passes->fenetrer (v.analyse.data() + v.debut, fenetre.data(), fin, v.travail.data());
        passes->fenetrer (v.analyse.data(), fenetre.data() + fin, v.debut, v.travail.data() + fin);
        transformee->avant (v.travail.data());
    }
}

void Correcteur::calculerPuissance() noexcept
{
    const float* spectres[2] = { voies.front().travail.data(), voies.back().travail.data() };
    passes->puissances (spectres, nombreCanaux, nombreBins, puissance.data());
}

void Correcteur::appliquerEtResynthetiser() noexcept
{
    for (auto& v : voies)
    {
        float* t = v.travail.data();
        passes->appliquer (t, calculGain.facteurs(), nombreBins);
        // The transform's 1/N is applied here, to each sample as inverse() would have, in the
        // overlap-add's own pass.
        const float echelleFft = transformee->inverseSansEchelle (t);
        const float echelle = echelleFft * normalisation;
        const int fin = taille - v.debut;
        passes->ajouterFenetre (v.accumulateur.data() + v.debut, fenetre.data(), t, fin, echelle);
        passes->ajouterFenetre (v.accumulateur.data(), fenetre.data() + fin, t + fin, v.debut, echelle);
    }
}

void Correcteur::publier() noexcept
{
    const float* niveaux = detecteur.niveauFin();
    const float* gains = calculGain.gains();
    const auto b = (size_t) nombreBins;

    verrouApercu.prendre();
    apercu.largeurBin = largeurBin();
    apercu.coupeMax = calculGain.coupeMax();
    if (apercu.spectre.size() != b)
    {
        apercu.spectre.assign (b, spectreVide);
        apercu.gains.assign (b, 0.0f);
    }
    passes->maintenir (apercu.spectre.data(), niveaux, nombreBins, chuteSpectre);
    std::copy (gains, gains + b, apercu.gains.begin());
    verrouApercu.rendre();
}

void Correcteur::lireApercu (Apercu& copie)
{
    verrouApercu.prendre();
    copie.spectre = apercu.spectre;
    copie.gains = apercu.gains;
    copie.coupeMax = apercu.coupeMax;
    copie.largeurBin = apercu.largeurBin;
    verrouApercu.rendre();
}
} // namespace quelmor

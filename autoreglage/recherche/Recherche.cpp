#include "autoreglage/recherche/Recherche.h"

#include "autoreglage/recherche/Candidats.h"
#include "autoreglage/recherche/EvaluateurParallele.h"
#include "autoreglage/recherche/Resume.h"
#include "autoreglage/recherche/Zone.h"

#include <algorithm>
#include <cmath>

namespace quelmor::autoreglage
{
namespace
{
// Search points: −1 is the base resonances at 70 % depth, 2 the maximum at 150 %.
constexpr double pointMin = -1.0;
constexpr double pointMax = 2.0;
constexpr double pointBase = 0.0;

constexpr double secondesRendues = 6.0;   // each render covers at least this before its last repetition
constexpr double baisseMinimum = 1.0;     // dB a candidate must lose at the strongest setting to be kept
constexpr double cibleMax = 2.5;          // dB
constexpr double partCible = 0.5;         // of the weighted mean protrusion
constexpr int etapesBissection = 8;
constexpr int niveauxPrevus = 2;          // bisection levels rendered ahead
constexpr double creuxTolere = -4.5;      // dB: deeper collateral dips make the search back off
constexpr double pasRecul = 0.25;
constexpr int reculsPrevus = 2;

std::vector<Pic> pics (const std::vector<Candidat>& candidats)
{
    std::vector<Pic> p;
    for (const auto& c : candidats)
        p.push_back ({ c.frequence, c.saillie });
    return p;
}

std::vector<double> frequences (const std::vector<Candidat>& candidats)
{
    std::vector<double> f;
    for (const auto& c : candidats)
        f.push_back (c.frequence);
    return f;
}

/** Half the weighted mean protrusion, at most 2.5 dB. */
double cibleReduction (const std::vector<Candidat>& gardes)
{
    double somme = 0.0, poids = 0.0;
    for (const auto& c : gardes)
    {
        const double w = poidsPic (c.saillie);
        somme += w * c.saillie;
        poids += w;
    }
    return poids > 0.0 ? std::min (cibleMax, partCible * somme / poids) : 0.0;
}

/** A bisection interval with the reductions at its ends (measured or guessed). */
struct Intervalle
{
    double bas, rBas, haut, rHaut;
    double milieu() const { return 0.5 * (bas + haut); }
};

/** Which way the bisection moves after measuring `r` at the middle: true when the lower end
    moves up. The reduction grows with the point when `croissante`, so below the target the
    search goes stronger; the swapped form goes the other way. */
bool monter (double r, double cible, bool croissante) { return (r < cible) == croissante; }

/** The midpoints the bisection may ask for after that of `iv`, level by level, the branch that a
    straight line between the ends' reductions predicts first. */
std::vector<double> milieuxSuivants (const Intervalle& iv, double cible, bool croissante, int niveaux)
{
    std::vector<double> points;
    std::vector<Intervalle> niveau { iv };
    for (int n = 0; n < niveaux; ++n)
    {
        std::vector<Intervalle> suivant;
        for (const auto& i : niveau)
        {
            const double c = i.milieu(), rc = 0.5 * (i.rBas + i.rHaut);
            const Intervalle dessus { c, rc, i.haut, i.rHaut }, dessous { i.bas, i.rBas, c, rc };
            const bool probable = monter (rc, cible, croissante);
            suivant.push_back (probable ? dessus : dessous);
            suivant.push_back (probable ? dessous : dessus);
        }
        for (const auto& i : suivant)
            points.push_back (i.milieu());
        niveau = std::move (suivant);
    }
    return points;
}

/** The lightest point whose reduction reaches the target, by bisection between the two ends. */
double chercherPoint (EvaluateurParallele& evaluations, double cible)
{
    const double premier = 0.5 * (pointMin + pointMax);
    const double a = evaluations.evaluer (pointMin, { pointMax, premier }).reduction;
    const double b = evaluations.evaluer (pointMax, { premier }).reduction;

    const bool croissante = b >= a;
    if (croissante ? a >= cible : cible >= a)
        return pointMin;
    if (croissante ? cible >= b : b >= cible)
        return pointMax;

    Intervalle iv { pointMin, a, pointMax, b };
    for (int etape = 0; etape < etapesBissection; ++etape)
    {
        const auto ensuite = milieuxSuivants (iv, cible, croissante, std::min (niveauxPrevus, etapesBissection - etape));
        const double c = iv.milieu();
        const double r = evaluations.evaluer (c, ensuite).reduction;
        if (monter (r, cible, croissante))
            iv = { c, r, iv.haut, iv.rHaut };
        else
            iv = { iv.bas, iv.rBas, c, r };
    }
    return iv.milieu();
}

std::vector<double> reculsSuivants (double m)
{
    std::vector<double> points;
    for (int k = 0; k < reculsPrevus && m > pointMin; ++k)
        points.push_back (m = std::max (m - pasRecul, pointMin));
    return points;
}
} // namespace

Resultat choisirReglages (const juce::AudioBuffer<float>& passage, double frequenceEch,
                          const StatistiquesPassage& stats, Analyseur& analyseur, Categorie categorie,
                          float equilibre, float brillance, const OptionsCalcul& options)
{
    const bool voix = estCategorieVoix (categorie);
    const auto bornes = bornesCategorie (categorie);
    const auto zone = choisirZone (stats.spectreMoyen, frequenceEch, categorie);
    const auto candidats = choisirCandidats (stats, zone, frequenceEch, voix);

    Consignes modele;
    modele.equilibre = equilibre;
    modele.brillance = brillance;
    modele.retrait = false;
    modele.mode = ! voix;
    modele.bas = (float) zone.bas;
    modele.haut = (float) zone.haut;

    // Enough repetitions for the engine's slow averages to settle before the measured one.
    const double duree = passage.getNumSamples() / frequenceEch;
    const int repetitions = std::max (1, (int) std::ceil (secondesRendues / duree - 1e-9)) + 1;

    Evaluateur evaluateur (passage, frequenceEch, repetitions, stats.trames, stats.spectreMoyen, analyseur,
                           modele, bornes.resonancesBase, bornes.resonancesMax, pics (candidats),
                           frequences (candidats));
    EvaluateurParallele evaluations (evaluateur, analyseur, frequenceEch, options.fils, options.arret);

    // What does not move even at the strongest setting is a note, not a resonance.
    Issue issue;
    issue.gardes = candidats;
    if (! candidats.empty())
    {
        const auto forte = evaluations.evaluer (pointMax, { pointMin, 0.5 * (pointMin + pointMax) });
        std::vector<Candidat> gardes;
        for (size_t i = 0; i < candidats.size(); ++i)
            if (candidats[i].saillie - forte.residus[i] >= baisseMinimum)
                gardes.push_back (candidats[i]);
        issue.abandonnes = (int) (candidats.size() - gardes.size());
        if (issue.abandonnes > 0)
        {
            issue.gardes = std::move (gardes);
            evaluations.changerPics (pics (issue.gardes));
        }
    }

    double m = issue.gardes.empty() ? pointBase : chercherPoint (evaluations, cibleReduction (issue.gardes));

    // Back off while the correction digs into the rest of the spectrum.
    auto evaluation = evaluations.evaluer (m, reculsSuivants (m));
    while (evaluation.pireCreux < creuxTolere && m > pointMin)
    {
        m = std::max (m - pasRecul, pointMin);
        evaluation = evaluations.evaluer (m, reculsSuivants (m));
    }
    issue.reduction = evaluation.reduction;

    const auto reglage = evaluations.paire (m);
    Resultat resultat;
    resultat.valeurs = { { "mode", voix ? 0.0f : 1.0f },
                         { "resonances", (float) reglage.resonances },
                         { "profondeur", (float) reglage.profondeur },
                         { "bas", (float) zone.bas },
                         { "haut", (float) zone.haut },
                         { "retrait", 0.0f } };
    resultat.resume = ecrireResume (categorie, reglage, zone, issue);
    return resultat;
}
} // namespace quelmor::autoreglage

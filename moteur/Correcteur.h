#pragma once

#include "moteur/Apercu.h"
#include "moteur/Consignes.h"
#include "moteur/Coupe.h"
#include "moteur/Detection.h"
#include "moteur/Passes.h"
#include "moteur/Transformee.h"

#include <memory>
#include <vector>

namespace quelmor
{
/** The real-time resonance engine: an STFT with four-fold overlap that processes audio in place.

    Every completed hop of N/4 samples analyses the last N samples, computes one gain per
    frequency bin, applies it and overlap-adds the result. The output is delayed by exactly N
    samples; a dry copy delayed as much lets it output what it removes instead.

    Real-time rules: traiter() never allocates, waits or takes an operating-system lock.
    Everything is sized in preparer(), which the caller never runs at the same time as
    traiter(); the one exception is the display snapshot, sized on the first frame after N
    changed. The snapshot is the only state shared with another thread, under a spin lock.
*/
class Correcteur
{
public:
    /** Who listens: a host in real time, with an editor reading the snapshot, or an offline
        render that nobody displays, which never fills the snapshot nor takes its lock. */
    enum class Usage
    {
        tempsReel,
        horsLigne
    };

    explicit Correcteur (Usage usage = Usage::tempsReel);
    ~Correcteur();

    Correcteur (const Correcteur&) = delete;
    Correcteur& operator= (const Correcteur&) = delete;

    /** Sizes everything for this rate and channel count (1 or 2) and starts over from silence. */
    void preparer (double frequenceEch, int nombreCanaux);

    /** Starts over from silence exactly as preparer() would, keeping its sizes: no allocation, no
        FFT planning, no lock, for a host that prepares again on its audio thread. */
    void reinitialiser() noexcept;

    /** The passes the next preparation gives the engine; by default Passes::choisies(), the
        fastest this processor runs. */
    void utiliserPasses (const Passes& jeu) noexcept { passes = &jeu; }

    /** Latency in samples after the last preparation: the frame size N. */
    int latence() const noexcept { return taille; }

    /** Processes the first min(prepared channels, nombrePointeurs) channels in place. */
    void traiter (float* const* canaux, int nombrePointeurs, int nombreEchantillons,
                  const Consignes& consignes) noexcept;

    /** Copies the display snapshot; for the editor's timer, any thread but the audio one.
        An offline engine's snapshot stays empty. */
    void lireApercu (Apercu& copie);

    double frequenceEchRetenue() const noexcept { return frequenceEch; }
    int tailleTrame() const noexcept { return taille; }
    int saut() const noexcept { return pas; }
    int bins() const noexcept { return nombreBins; }
    int canaux() const noexcept { return nombreCanaux; }
    double largeurBin() const noexcept { return frequenceEch / taille; }

    /** One-pole coefficients per frame for time constants of 2 s and 3 s. */
    float coefficient2s() const noexcept { return a2; }
    float coefficient3s() const noexcept { return a3; }

    const Detection& detection() const noexcept { return detecteur; }
    const Coupe& coupe() const noexcept { return calculGain; }

private:
    struct Voie
    {
        // Two rings of N samples that turn together, one hop per frame, from debut: nothing moves.
        std::vector<float> analyse;      // the last N input samples, the hop being collected in the oldest's place
        std::vector<float> accumulateur; // overlap-add; its first hop is handed out while the next is collected
        int debut = 0;                   // where both rings start: the oldest sample, the next output
        std::vector<float> travail;      // 2N floats: the frame, then its interleaved bins
        std::vector<float> retard;       // dry delay ring of N samples
    };

    void avancerSaut (int voiesActives, const Consignes& consignes) noexcept;
    void trame (const Consignes& consignes) noexcept;
    void analyser() noexcept;
    void calculerPuissance() noexcept;
    void appliquerEtResynthetiser() noexcept;
    void publier() noexcept;

    const Usage usage;
    const Passes* passes;
    double frequenceEch = 48000.0;
    int taille = 2048, pas = 512, nombreBins = 1025, nombreCanaux = 2;
    bool prepare = false;

    std::unique_ptr<Transformee> transformee;
    std::vector<Voie> voies;
    std::vector<float> fenetre;       // square root of a periodic Hann window
    float normalisation = 0.5f;       // 1 / Σ w[k·hop]² over the four overlapping frames
    int remplissage = 0;              // fill position of the hops, common to the channels
    int positionRetard = 0;           // write position of the dry rings

    std::vector<float> puissance;     // P: mean power over the channels, per bin
    Detection detecteur;
    Coupe calculGain;
    float a2 = 0.0f, a3 = 0.0f;

    VerrouTournant verrouApercu;
    Apercu apercu;
};
} // namespace quelmor

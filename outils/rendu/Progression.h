#pragma once

#include <juce_core/juce_core.h>

#include <iosfwd>
#include <map>
#include <mutex>

namespace quelmor::rendu
{
/** What a render says while it runs, on the error stream. On a terminal, one line that updates:
    the files done of the total, the files in progress with their percentage, the time elapsed
    and left. Elsewhere no control character: a line per finished file. Silent, only errors.
    Called from every worker: each call takes the lock. */
class Progression
{
public:
    Progression (std::ostream& flux, bool terminal, bool silencieux, int fichiers, double secondesAudio);

    void commencer (int indice, const juce::String& nom, double secondesAudio);
    /** `part` of the file `indice` is done. Redraws at most ten times a second. */
    void avancer (int indice, double part);
    /** The file is done: `erreur` empty when it was rendered. */
    void terminer (int indice, const juce::String& erreur);
    /** The file stopped half-way, on an interruption: it is no longer shown. */
    void abandonner (int indice);
    /** Clears the updating line, before a summary. */
    void effacer();

    /** Whether the error stream is a terminal, where a line can be redrawn. */
    static bool erreurEstUnTerminal();
    /** "12 s", "3 min 05 s", "1 h 02 min". */
    static juce::String texteDuree (double secondes);

private:
    struct EnCours
    {
        juce::String nom;
        double secondes = 0.0, part = 0.0;
    };

    void dessiner();
    void ecrireLigne (const juce::String& ligne);

    std::mutex verrou;
    std::ostream& flux;
    const bool terminal, silencieux;
    const int fichiers;
    const double secondesTotal;
    int finis = 0;
    double secondesFinies = 0.0;
    std::map<int, EnCours> enCours;
    const double debut;
    double dernierDessin = 0.0;
    int longueurAffichee = 0;
};
} // namespace quelmor::rendu

#pragma once

#include "outils/chef/Annuaire.h"
#include "outils/chef/Sortie.h"

#include "reseau/Liaison.h"

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace quelmor::chef
{
using reseau::Liaison;

/** The leader: listens for members, reads each on its own thread, keeps the instance table and
    answers the console's questions about it. */
class Chef
{
public:
    explicit Chef (Sortie& sortie);
    ~Chef();

    /** Listens on 127.0.0.1, on the first free port of the six from `base`: that port, or 0
        when none of them is free. */
    int ecouter (int base);

    // The console's answers, in French, errors starting with "Erreur : ".
    juce::String liste() const;
    juce::String voir (const juce::String& instance) const;
    juce::String regler (const juce::String& instance, const juce::String& parametre, double valeur, bool normalise);

    /** Closes every connection and waits for every thread. */
    void arreter();

    /** A member thread that sees nothing for this long looks again whether to stop. */
    static constexpr int attente = 100;
    /** A member that cannot take a frame at once has stopped reading: it is cut off rather than
        allowed to stall the console. */
    static constexpr int delaiEnvoi = 0;
    static constexpr size_t connexionsMaximum = 256;

private:
    struct Lecteur
    {
        std::thread fil;
        std::atomic<bool> fini { false };
    };

    void accueillir();
    void suivre (const std::shared_ptr<Liaison>& liaison);
    /** Acts on one message of the member known under `numero` (0: not introduced yet); returns
        its number from now on. */
    int traiter (int numero, const juce::var& message, const std::shared_ptr<Liaison>& liaison);
    void partir (int numero);

    Sortie& sortie;
    juce::StreamingSocket ecoute;
    std::thread filAccueil;
    std::atomic<bool> arret { false };
    std::list<std::unique_ptr<Lecteur>> lecteurs; // the accepting thread's, until it is joined

    mutable std::mutex verrou; // the table and the members' connections; never held while waiting
    Annuaire annuaire;
    std::map<int, std::shared_ptr<Liaison>> liaisons;

    JUCE_DECLARE_NON_COPYABLE (Chef)
};
} // namespace quelmor::chef

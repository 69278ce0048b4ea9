/*
 * Feeds a sound to the Auto offline, in host-sized blocks, and writes in French what came of it.
 * analyser and regler share ecouter, which plays the reader's samples, moves a private clock
 * forward and waits for the Auto to decide. They differ in the analysis installed beforehand: one
 * describes the captured passage, the other calls the processor's own and keeps its choices. A
 * sound still in memory is first turned into a WAV, so that it passes through a reader too.
 */
#include "outils/rendu/Analyse.h"

#include "outils/Texte.h"
#include "outils/rendu/ReglagesSaisis.h"

#include "autoreglage/mesures/Categorie.h"
#include "autoreglage/mesures/Passage.h"
#include "autoreglage/mesures/Timbre.h"
#include "moteur/Analyseur.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <ostream>
#include <thread>

namespace quelmor::rendu
{
namespace
{
using namespace quelmor::autoreglage;

constexpr int harmoniquesMontrees = 6;

/** A number the French way: a comma before the decimals. */
juce::String nombre (double valeur, int decimales)
{
    // JUCE reads 0 decimals as "as many as needed".
    if (decimales == 0)
        return juce::String (juce::roundToInt (valeur));
    return juce::String (valeur, decimales).replaceCharacter ('.', ',');
}

juce::String pourcentage (double part) { return juce::String (juce::roundToInt (100.0 * part)) + " %"; }

juce::String texteCanaux (int n) { return juce::String (n) + (n > 1 ? " canaux" : " canal"); }

juce::String ouiNon (bool b) { return b ? "oui" : "non"; }

/** Every category by name, also those the Auto's summary leaves unnamed. */
juce::String nomCategorie (Categorie c)
{
    switch (c)
    {
        case Categorie::VoixLead:     return "voix lead";
        case Categorie::Indeterminee: return fr ("indéterminée");
        case Categorie::Bus:          return "bus";
        default:                      return nomAffiche (c);
    }
}

/** The grid frequencies most often found among the first harmonics of the pitch. */
juce::String harmoniques (const StatistiquesPassage& stats)
{
    // Indices are sorted instead of values, because grille and partHarmonique are parallel arrays
    // and each frequency must keep its own share.
    std::vector<size_t> ordre (stats.grille.size());
    for (size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    const auto montrees = std::min (ordre.size(), (size_t) harmoniquesMontrees);
    std::partial_sort (ordre.begin(), ordre.begin() + (long) montrees, ordre.end(),
                       [&] (size_t a, size_t b) { return stats.partHarmonique[a] > stats.partHarmonique[b]; });

    juce::StringArray textes;
    // Shares are in descending order here, so the first zero ends the list: 0.5, 0.2, 0 gives two
    // entries.
    for (size_t i = 0; i < montrees && stats.partHarmonique[ordre[i]] > 0.0; ++i)
        textes.add (nombre (stats.grille[ordre[i]], 0) + " Hz (" + pourcentage (stats.partHarmonique[ordre[i]]) + ")");
    return textes.isEmpty() ? fr ("aucune") : textes.joinIntoString (", ");
}
} // namespace

juce::String decrirePassage (const juce::AudioBuffer<float>& passage, double frequence, const juce::String& piste)
{
    Analyseur analyseur (frequence);
    const auto stats = mesurerPassage (passage, frequence, analyseur);
    const auto profil = mesurerTimbre (passage, frequence);

    juce::String t;
    t << fr ("Passage retenu : ") << nombre (passage.getNumSamples() / frequence, 3) << " s ("
      << passage.getNumSamples() << fr (" échantillons, ") << texteCanaux (passage.getNumChannels()) << ")\n"
      << fr ("Statistiques du passage :\n")
      << fr ("  Trames actives : ") << (int) stats.trames.size() << fr (" (trames de ") << analyseur.taille()
      << fr (" échantillons, pas de ") << analyseur.pas() << ")\n"
      << fr ("  Niveau le plus haut : ") << nombre (stats.niveauMax, 1) << " dB\n"
      << fr ("  Part voisée : ") << pourcentage (stats.partVoisee) << "\n"
      << fr ("  Hauteur : médiane ") << nombre (stats.hauteurMediane, 1) << fr (" Hz, 10e centile ")
      << nombre (stats.hauteurBasse, 1) << fr (" Hz, 90e centile ") << nombre (stats.hauteurHaute, 1) << " Hz\n"
      << fr ("  Clarté médiane : ") << nombre (stats.clarteMediane, 2) << "\n"
      << fr ("  Saut médian : ") << nombre (stats.sautMedian, 1) << fr (" cents ; pas stables : ")
      << pourcentage (stats.partStable) << "\n"
      << fr ("  Harmoniques les plus présentes : ") << harmoniques (stats) << "\n"
      << fr ("Profil de timbre :\n")
      << fr ("  Sonie mesurable : ") << ouiNon (profil.valide) << fr (" ; énergie dans les bandes : ")
      << ouiNon (profil.bandesValides) << "\n";

    // parts and bandesTimbre run in parallel: entry i of the second holds the low and high limits
    // in Hz of the band measured by entry i of the first.
    for (size_t i = 0; i < profil.parts.size(); ++i)
        t << "  " << nombre (bandesTimbre[i][0], 0) << fr (" – ") << nombre (bandesTimbre[i][1], 0) << " Hz : "
          << nombre (profil.parts[i], 1) << " dB\n";

    // Three verdicts end up side by side: from the name, from the sound, and decider's from both.
    // An empty name is not given to classerNom.
    const auto parNom = piste.isEmpty() ? Categorie::Indeterminee : classerNom (piste);
    t << fr ("Catégorie : ") << nomCategorie (decider (piste, stats, profil))
      << " (d'après le nom : " << (piste.isEmpty() ? fr ("aucun nom") : nomCategorie (parNom))
      << fr (" ; d'après le son : ") << nomCategorie (classerSon (profil))
      << fr (" ; voix probable : ") << ouiNon (sembleVoix (stats, profil)) << ")\n";
    return t;
}

namespace
{
/** The Auto in miniature, on a clock of its own that jumps past the waiting time once the input
    ends, so that a file with little sound is judged exactly as a short playback would be. */
struct EcouteHorsLigne
{
    // Declared before ecoute, whose clock reads it. That clock holds this struct's address, so an
    // instance must not be copied or moved; it is passed by reference.
    double maintenant = 0.0;
    Auto ecoute { [this] { return maintenant; } };
};

juce::String guillemets (const juce::String& nom) { return fr ("« ") + nom + fr (" »"); }

/** Plays the input to the Auto in host blocks, from its start, the way a host would, until the
    Auto has heard six seconds of sound or the input ends; then lets it decide. Returns an empty
    string, or the French error message of a failed read. */
juce::String ecouter (EcouteHorsLigne& hors, juce::AudioFormatReader& lecteur,
                      juce::AudioProcessorValueTreeState& parametres, int bloc, const juce::String& nom)
{
    auto& ecoute = hors.ecoute;
    const int canaux = (int) lecteur.numChannels;
    const auto longueur = lecteur.lengthInSamples;
    // The Auto learns the rate and channel count before the click, as the loop below feeds it
    // blocks in just that format.
    ecoute.preparer (lecteur.sampleRate, canaux);
    ecoute.clic (parametres);

    juce::AudioBuffer<float> tampon (canaux, bloc);
    for (juce::int64 position = 0; position < longueur && ecoute.captureEnCours(); position += bloc)
    {
        // The last block may be short: 1000 samples in blocks of 512 give 512, then 488. The
        // minimum is taken in 64 bits, and its result fits an int because bloc does.
        const int n = (int) std::min ((juce::int64) bloc, longueur - position);
        if (! lecteur.read (&tampon, 0, n, position, true, true))
            return fr ("Erreur de lecture dans ") + guillemets (nom) + ".";
        // A view on tampon's channels, without a copy, cut to n samples so that a short last block
        // does not carry the tail of the previous one.
        ecoute.capturer (juce::AudioBuffer<float> (tampon.getArrayOfWritePointers(), canaux, n));
    }

    // The clock has stood at 0 during the whole playback and moves just here, once no more sound
    // will be fed.
    hors.maintenant = 1.0e9;
    // Stands in for the message loop: the timer callback is called by hand until the Auto is
    // neither listening nor computing, and the short sleep leaves CPU time to its worker thread.
    while (ecoute.lireEtat() == EtatAuto::Ecoute || ecoute.lireEtat() == EtatAuto::Calcul)
    {
        ecoute.timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    // Empty means that the sound was played, not that the Auto succeeded: callers still compare
    // lireEtat() with Applique.
    return {};
}

juce::String textePiste (const juce::String& piste)
{
    return piste.isEmpty() ? fr ("aucun nom") : guillemets (piste);
}

/** The processor's own Auto analysis on what `lecteur` holds; the result is applied to the
    processor. */
juce::String regler (SonadrinProcessor& processeur, juce::AudioFormatReader& lecteur, const juce::String& nom,
                     const juce::String& piste, int bloc, std::ostream& journal)
{
    // As a host names the track: the analysis reads it from the processor.
    juce::AudioProcessor::TrackProperties proprietes;
    proprietes.name = piste;
    processeur.updateTrackProperties (proprietes);

    // What the analysis chose, before the parameters clamp it; written by the worker, read once
    // the Auto has joined it.
    Reglages choisis;
    // Declared after choisis, so destroyed first: the analysis installed below writes to choisis
    // by reference, and an early return must not leave it a dead one.
    EcouteHorsLigne hors;
    hors.ecoute.installerAnalyse ([&processeur, &choisis] (const juce::AudioBuffer<float>& passage,
                                                           double frequenceEch, const std::atomic<bool>& arret)
    {
        auto r = processeur.analyserCapture (passage, frequenceEch, arret);
        choisis = r.valeurs;
        return r;
    });

    if (const auto erreur = ecouter (hors, lecteur, processeur.parametres, bloc, nom); erreur.isNotEmpty())
        return erreur;
    // The Auto's own message becomes the error, and regler has written nothing to journal yet.
    if (hors.ecoute.lireEtat() != EtatAuto::Applique)
        return hors.ecoute.lireMessage();

    // decrireReglages receives these identifiers and the processor's parameters, not the chosen
    // values, so the list shows what the parameters hold.
    juce::StringArray identifiants;
    for (const auto& paire : choisis)
        identifiants.add (paire.first);

    journal << (fr ("Auto sur ") + guillemets (nom) + fr (" (piste : ") + textePiste (piste) + ")\n").toStdString()
            << hors.ecoute.lireMessage().toStdString() << "\n"
            << fr ("Réglages choisis par l'Auto :\n").toStdString();
    for (const auto& ligne : decrireReglages (processeur.parametres, identifiants))
        journal << "  " << ligne.toStdString() << "\n";
    return {};
}
} // namespace

juce::String analyser (SonadrinProcessor& processeur, const juce::File& entree, const juce::String& piste,
                       int bloc, std::ostream& journal)
{
    juce::String erreur;
    auto lecteur = ouvrirSon (entree, erreur);
    if (lecteur == nullptr)
        return erreur;

    EcouteHorsLigne hors;
    // Measures instead of choosing: the report travels in resume and comes back through
    // lireMessage(), and no settings are filled in. piste is captured by copy.
    hors.ecoute.installerAnalyse ([piste] (const juce::AudioBuffer<float>& passage, double frequenceEch,
                                           const std::atomic<bool>&)
    {
        Resultat r;
        r.resume = decrirePassage (passage, frequenceEch, piste);
        return r;
    });

    const auto nom = entree.getFullPathName();
    if (const auto e = ecouter (hors, *lecteur, processeur.parametres, bloc, nom); e.isNotEmpty())
        return e;

    const int canaux = (int) lecteur->numChannels;
    // Written before the state is tested, so a failed analysis still leaves this heading on
    // journal. 96000 samples at 48000 Hz give "2,000 s".
    journal << fr ("Analyse de ").toStdString() << guillemets (nom).toStdString() << " ("
            << nombre ((double) lecteur->lengthInSamples / lecteur->sampleRate, 3).toStdString() << " s, "
            << nombre (lecteur->sampleRate, 0).toStdString() << " Hz, " << texteCanaux (canaux).toStdString() << ")\n"
            << fr ("Piste : ").toStdString() << textePiste (piste).toStdString() << "\n";

    if (hors.ecoute.lireEtat() != EtatAuto::Applique)
        return hors.ecoute.lireMessage();

    journal << hors.ecoute.lireMessage().toStdString();
    return {};
}

juce::String reglerAutomatiquement (SonadrinProcessor& processeur, const juce::File& entree,
                                    const juce::String& piste, int bloc, std::ostream& journal)
{
    juce::String erreur;
    auto lecteur = ouvrirSon (entree, erreur);
    if (lecteur == nullptr)
        return erreur;
    return regler (processeur, *lecteur, entree.getFullPathName(), piste, bloc, journal);
}

juce::String reglerAutomatiquement (SonadrinProcessor& processeur, const juce::AudioBuffer<float>& son,
                                    double frequence, int bits, const juce::String& nom,
                                    const juce::String& piste, int bloc, std::ostream& journal)
{
    // The Auto hears the samples as the WAV file written from them will hold them.
    juce::MemoryBlock memoire;
    juce::WavAudioFormat wav;
    {
        // The block ends the writer's life before memoire is read: its destructor completes the
        // WAV header, and the stream's trims memoire to the bytes written.
        auto flux = std::make_unique<juce::MemoryOutputStream> (memoire, false);
        std::unique_ptr<juce::AudioFormatWriter> ecrivain (
            wav.createWriterFor (flux.get(), frequence, (unsigned int) son.getNumChannels(), bits, {}, 0));
        if (ecrivain == nullptr)
            return fr ("Impossible de préparer ") + guillemets (nom) + ".";
        // The writer owns the stream once it has been created; when creation fails, flux still
        // does and frees it. Releasing earlier would leak it in that case.
        flux.release();
        if (! ecrivain->writeFromAudioSampleBuffer (son, 0, son.getNumSamples()))
            return fr ("Impossible de préparer ") + guillemets (nom) + ".";
    }

    // The stream reads memoire in place (false: no copy), so memoire has to outlive lecteur, as
    // the order of declaration ensures. The last argument makes createReaderFor delete the stream
    // on failure.
    std::unique_ptr<juce::AudioFormatReader> lecteur (
        wav.createReaderFor (new juce::MemoryInputStream (memoire, false), true));
    if (lecteur == nullptr)
        return fr ("Impossible de préparer ") + guillemets (nom) + ".";
    return regler (processeur, *lecteur, nom, piste, bloc, journal);
}
std::unique_ptr<juce::AudioFormatReader> ouvrirSon (const juce::File& entree, juce::String& erreur)
{
    if (! entree.existsAsFile())
    {
        erreur = fr ("Fichier d'entrée introuvable : ") + guillemets (entree.getFullPathName()) + ".";
        return nullptr;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> lecteur (formats.createReaderFor (entree));
    // The sample rate is later a divisor and the channel count sizes a buffer, so zero is refused
    // for both. A file without samples passes; the loop in ecouter then feeds nothing.
    if (lecteur == nullptr || lecteur->sampleRate <= 0.0 || lecteur->numChannels < 1)
    {
        erreur = fr ("Impossible de lire ") + guillemets (entree.getFullPathName())
               + fr (" : ce n'est pas un fichier WAV, AIFF ou FLAC lisible.");
        return nullptr;
    }
    // The reader owns its input stream and does not need formats, whose life ends here.
    return lecteur;
}
} // namespace quelmor::rendu

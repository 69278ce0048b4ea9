/*
 * Renders one sound file through the processor offline and writes the result in the input's own
 * format. rendre leads: it opens and checks the input, settles the output's name, sets the
 * processor up as a host would, opens a temporary file, lets traiterTout pump the blocks, then
 * closes the writer and renames the file. Each step reports failure as a French sentence and
 * returns at once, leaving the clean-up to destructors, so the order in which the local objects
 * are declared matters. ecrireWav uses the same temporary file for a buffer already in memory.
 */
#include "outils/rendu/Rendu.h"

#include "outils/rendu/ReglagesSaisis.h"
#include "outils/Texte.h"

#include <cmath>
#include <ostream>

namespace quelmor::rendu
{
namespace
{
juce::String guillemets (const juce::File& f) { return fr ("« ") + f.getFullPathName() + fr (" »"); }

/** The output is written under a temporary name next to it and only takes its real name once
    complete, so a failed render never leaves a truncated file where a good one is expected. */
class SortieProvisoire
{
public:
    // The suffix goes after the full name, "a.wav" becoming "a.wav.partiel", so both names are in
    // one folder and the final step is a rename there.
    explicit SortieProvisoire (const juce::File& f)
        : finale (f), provisoire (f.getFullPathName() + ".partiel") {}

    // Runs on every early return of the caller. A failed rename leaves `validee` false, so the
    // temporary file goes in that case too.
    ~SortieProvisoire()
    {
        if (! validee)
            provisoire.deleteFile();
    }

    /** Opens an empty temporary file, or returns nullptr. */
    std::unique_ptr<juce::FileOutputStream> ouvrir()
    {
        // FileOutputStream opens an existing file at its end, so a file left by an earlier run
        // would be appended to if it were not deleted first.
        provisoire.deleteFile();
        auto flux = std::make_unique<juce::FileOutputStream> (provisoire);
        return flux->openedOk() ? std::move (flux) : nullptr;
    }

    // Call it once the writer is closed: before that the header may be incomplete, and Windows
    // won't rename an open file. A file already bearing the final name is replaced.
    bool valider()
    {
        validee = provisoire.moveFileTo (finale);
        return validee;
    }

private:
    const juce::File finale, provisoire;
    bool validee = false;
};

// A reader knows its format only by name, while writing needs the format object, so the two are
// matched by name. The pointer belongs to `formats`, which must outlive its use; nullptr when no
// name matches.
juce::AudioFormat* formatDe (juce::AudioFormatManager& formats, const juce::AudioFormatReader& lecteur)
{
    for (auto* f : formats)
        if (f->getFormatName() == lecteur.getFormatName())
            return f;
    return nullptr;
}

// Takes the format's first extension, so ".wav" gives "WAV".
juce::String nomCourt (const juce::AudioFormat& format)
{
    return format.getFileExtensions()[0].trimCharactersAtStart (".").toUpperCase();
}

juce::String texteResolution (const juce::AudioFormatReader& lecteur)
{
    return juce::String (lecteur.bitsPerSample) + " bits"
         + (lecteur.usesFloatingPointData ? fr (", virgule flottante") : fr (""));
}

// The writer owns `flux` only if one is returned; on nullptr the stream still belongs to the
// caller. The metadata argument is empty, so tags of the input are not carried over.
std::unique_ptr<juce::AudioFormatWriter> creerEcrivain (juce::AudioFormat& format, juce::OutputStream* flux,
                                                        double frequence, int canaux, int bits)
{
    return std::unique_ptr<juce::AudioFormatWriter> (
        format.createWriterFor (flux, frequence, (unsigned int) canaux, bits, {}, 0));
}

// A whole rate is written without decimals, others with three and a comma: 44100.0 gives "44100",
// 22050.5 gives "22050,500".
juce::String texteFrequence (double hz)
{
    return hz == std::floor (hz) ? juce::String ((juce::int64) hz) : juce::String (hz, 3).replaceCharacter ('.', ',');
}

juce::String texteCanaux (int canaux) { return canaux == 1 ? fr ("mono") : fr ("stéréo"); }

/** Fills in the default output name and checks the output can take the input's format. */
juce::String choisirSortie (const juce::File& entree, const juce::AudioFormat& format, juce::File& sortie)
{
    const auto extensions = format.getFileExtensions();
    // An empty File means that no output was given. The input's own spelling of the extension is
    // kept when the format knows it, so "voix.aif" gives "voix-corrige.aif" and not the format's
    // first extension.
    if (sortie == juce::File())
    {
        const auto ext = extensions.contains (entree.getFileExtension(), true) ? entree.getFileExtension()
                                                                                : extensions[0];
        sortie = entree.getSiblingFile (entree.getFileNameWithoutExtension() + "-corrige" + ext);
    }

    // From here on, a typed name and a default name go through the same checks. The extension has
    // to suit the input's format because no conversion takes place.
    if (! extensions.contains (sortie.getFileExtension(), true))
        return fr ("Le fichier de sortie ") + guillemets (sortie) + fr (" doit porter l'extension ")
             + extensions.joinIntoString (fr (" ou ")) + fr (" : il est écrit au format de l'entrée (")
             + nomCourt (format) + ").";
    // The final rename replaces whatever bears the output's name, which here would be the source
    // itself.
    if (sortie == entree)
        return fr ("Le fichier de sortie doit être différent du fichier d'entrée.");
    if (sortie.isDirectory())
        return fr ("La sortie ") + guillemets (sortie) + fr (" est un dossier.");
    if (! sortie.getParentDirectory().isDirectory())
        return fr ("Le dossier de sortie ") + guillemets (sortie.getParentDirectory()) + fr (" n'existe pas.");
    return {};
}

/** Runs every input sample through the processor in host blocks and writes the aligned result. */
juce::String traiterTout (SonadrinProcessor& processeur, juce::AudioFormatReader& lecteur,
                          juce::AudioFormatWriter& ecrivain, int bloc, int latence, float& coupeFinale,
                          const Suivi& suivi)
{
    const int canaux = (int) lecteur.numChannels;
    // A negative length counts as empty; the loop then only flushes the latency.
    const juce::int64 longueur = juce::jmax ((juce::int64) 0, lecteur.lengthInSamples);

    // L samples of silence after the end push the last input samples out; the first L output
    // samples are the engine's own delay and are dropped, so the output lines up with the input.
    juce::AudioBuffer<float> tampon (canaux, bloc);
    juce::MidiBuffer midi;
    // With 1000 input samples, a latency of 100 and blocks of 512, `total` is 1100 and the blocks
    // are 512, 512 and 76. The first writes 412 samples, the others 512 and 76: 1000 again, as
    // many as were read.
    const juce::int64 total = longueur + latence;

    for (juce::int64 position = 0; position < total;)
    {
        // Looked at once per block, so a stop waits for one block at most. It returns as an error,
        // which makes the caller drop the temporary file.
        if (suivi.arret != nullptr && suivi.arret->load())
            return fr ("Rendu interrompu");

        const int n = (int) juce::jmin ((juce::int64) bloc, total - position);
        // How many samples of this block still come from the input. In the example above: 512,
        // then 488, then 0, where the difference would be negative without the lower limit.
        const int lus = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, longueur - position);

        // The buffer still holds the previous block's output, since processing is done in place.
        // Without this, the part after the input's end would feed old sound to the processor
        // instead of silence.
        tampon.clear();
        if (lus > 0 && ! lecteur.read (&tampon, 0, lus, position, true, true))
            return fr ("Erreur de lecture");

        // A view on the same memory, cut to `n` samples, so that a short last block doesn't
        // process or write the rest of the buffer.
        juce::AudioBuffer<float> vue (tampon.getArrayOfWritePointers(), canaux, n);
        processeur.processBlock (vue, midi);

        // The last frame of the input itself, before the silence that flushes the delay.
        if (position < longueur && position + n >= longueur)
        {
            // The condition holds for a single block, the one containing the last input sample;
            // the second one in the example above. An empty input has none, and `coupeFinale`
            // keeps the caller's value.
            quelmor::Apercu apercu;
            processeur.correcteur.lireApercu (apercu);
            coupeFinale = apercu.coupeMax;
        }

        // The part of this block that is still latency. With a latency of 600 and blocks of 512,
        // the first block has `debut` equal to 512 and writes nothing, and the second drops 88
        // samples and writes 424.
        const int debut = (int) juce::jlimit ((juce::int64) 0, (juce::int64) n, (juce::int64) latence - position);
        if (debut < n && ! ecrivain.writeFromAudioSampleBuffer (vue, debut, n - debut))
            return fr ("Erreur d'écriture");

        // The blocks add up to exactly `total`, flush included, so the last call passes 1.0
        // exactly. A caller can rely on that value to know that the processing is over.
        position += n;
        if (suivi.progression)
            suivi.progression ((double) position / (double) total);
    }
    return {};
}

void ecrireLigne (std::ostream& journal, const juce::String& ligne)
{
    journal << ligne.toStdString() << '\n';
}
/** What is about to be rendered, and with which settings, as the host would show them. */
void annoncer (std::ostream& journal, const juce::File& entree, const juce::AudioFormat& format,
               const juce::AudioFormatReader& lecteur, int bloc, juce::AudioProcessorValueTreeState& parametres)
{
    const int canaux = (int) lecteur.numChannels;
    const auto longueur = lecteur.lengthInSamples;
    // rendre has already refused a rate of zero or less, so the division holds.
    const auto secondes = juce::String ((double) longueur / lecteur.sampleRate, 3).replaceCharacter ('.', ',');

    ecrireLigne (journal, fr ("Entrée : ") + entree.getFullPathName() + " (" + nomCourt (format) + ", "
                              + texteResolution (lecteur) + ")");
    ecrireLigne (journal, fr ("Fréquence d'échantillonnage : ") + texteFrequence (lecteur.sampleRate) + " Hz");
    ecrireLigne (journal, "Canaux : " + juce::String (canaux) + " (" + texteCanaux (canaux) + ")");
    ecrireLigne (journal, fr ("Durée : ") + secondes + " s (" + juce::String (longueur) + fr (" échantillons)"));
    ecrireLigne (journal, "Bloc : " + juce::String (bloc) + fr (" échantillons"));
    ecrireLigne (journal, fr ("Réglages :"));
    for (const auto& ligne : decrireReglages (parametres))
        ecrireLigne (journal, "  " + ligne);
}
} // namespace

// `sortie` is taken by value because choisirSortie may fill it in.
juce::String rendre (SonadrinProcessor& processeur, const juce::File& entree, juce::File sortie,
                     int bloc, std::ostream& journal, const Suivi& suivi)
{
    if (! entree.existsAsFile())
        return fr ("Fichier d'entrée introuvable : ") + guillemets (entree) + ".";

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> lecteur (formats.createReaderFor (entree));
    auto* format = lecteur != nullptr ? formatDe (formats, *lecteur) : nullptr;
    // `format` is null whenever there is no reader, so the test on the left keeps the one on the
    // right from using a null pointer.
    if (format == nullptr || lecteur->sampleRate <= 0.0)
        return fr ("Impossible de lire ") + guillemets (entree)
             + fr (" : ce n'est pas un fichier WAV, AIFF ou FLAC lisible.");

    const int canaux = (int) lecteur->numChannels;
    const double frequence = lecteur->sampleRate;
    const int bits = (int) lecteur->bitsPerSample;

    if (canaux < 1 || canaux > 2)
        return guillemets (entree) + " a " + juce::String (canaux)
             + fr (" canaux : Sonadrin ne traite que des fichiers mono ou stéréo.");

    if (const auto erreur = choisirSortie (entree, *format, sortie); erreur.isNotEmpty())
        return erreur;

    // The host's side of the contract: a bus layout matching the file, then preparation.
    const auto ensemble = canaux == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout disposition;
    disposition.inputBuses.add (ensemble);
    disposition.outputBuses.add (ensemble);
    if (! processeur.setBusesLayout (disposition))
        return fr ("Le processeur refuse la disposition ") + texteCanaux (canaux) + ".";

    processeur.setNonRealtime (true);
    processeur.setRateAndBufferSizeDetails (frequence, bloc);
    processeur.prepareToPlay (frequence, bloc);
    // Read after prepareToPlay, since a processor may set its latency there from the rate and
    // block size it is given.
    const int latence = processeur.getLatencySamples();

    // Declared before the stream and the writer so that it is destroyed after them: on an error
    // the file is closed first, then deleted, as Windows requires.
    SortieProvisoire provisoire (sortie);
    auto flux = provisoire.ouvrir();
    if (flux == nullptr)
        return fr ("Impossible de créer un fichier dans ") + guillemets (sortie.getParentDirectory())
             + fr (" : est-il accessible en écriture ?");

    auto ecrivain = creerEcrivain (*format, flux.get(), frequence, canaux, bits);
    if (ecrivain == nullptr)
        return fr ("Impossible d'écrire un fichier ") + nomCourt (*format) + " en " + juce::String (bits)
             + fr (" bits, ") + texteCanaux (canaux) + fr (", à ") + texteFrequence (frequence) + " Hz.";
    flux.release(); // now owned by the writer

    annoncer (journal, entree, *format, *lecteur, bloc, processeur.parametres);

    // Stays at 0 for an empty input.
    float coupeFinale = 0.0f;
    // traiterTout returns a bare phrase such as "Erreur de lecture"; the two file names are added
    // here.
    if (const auto erreur = traiterTout (processeur, *lecteur, *ecrivain, bloc, latence, coupeFinale, suivi);
        erreur.isNotEmpty())
        return erreur + " : " + guillemets (entree) + fr (" vers ") + guillemets (sortie) + ".";

    processeur.releaseResources();
    ecrivain.reset(); // completes the header and closes the file before it is renamed
    lecteur.reset();

    if (! provisoire.valider())
        return fr ("Impossible d'écrire ") + guillemets (sortie) + ".";

    ecrireLigne (journal, fr ("Coupe la plus profonde de la dernière trame : ")
                              + juce::String (coupeFinale, 1).replaceCharacter ('.', ',') + " dB");
    ecrireLigne (journal, fr ("Latence retirée : ") + juce::String (latence) + fr (" échantillons"));
    ecrireLigne (journal, "Sortie : " + sortie.getFullPathName());
    return {};
}

// Computed from the length and rate the reader announces: 88200 samples at 44100 Hz give 2.0.
// Testing the rate also avoids a division by zero.
double dureeDe (const juce::File& fichier)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> lecteur (formats.createReaderFor (fichier));
    return lecteur != nullptr && lecteur->sampleRate > 0.0 ? (double) lecteur->lengthInSamples / lecteur->sampleRate : 0.0;
}

// Same order as in rendre: temporary file, writer, hand-over of the stream, closing, rename. The
// format is WAV whatever the extension of `fichier`, and its folder must already exist.
juce::String ecrireWav (const juce::AudioBuffer<float>& audio, double frequence, int bits, const juce::File& fichier)
{
    SortieProvisoire provisoire (fichier);
    auto flux = provisoire.ouvrir();
    if (flux == nullptr)
        return fr ("Impossible de créer ") + guillemets (fichier) + ".";

    juce::WavAudioFormat wav;
    auto ecrivain = creerEcrivain (wav, flux.get(), frequence, audio.getNumChannels(), bits);
    if (ecrivain == nullptr)
        return fr ("Impossible d'écrire ") + guillemets (fichier) + ".";
    // The writer now deletes the stream; keeping it here as well would delete it twice.
    flux.release();

    if (! ecrivain->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
        return fr ("Erreur d'écriture de ") + guillemets (fichier) + ".";
    // Completes the header and closes the file, which has to happen before the rename.
    ecrivain.reset();

    if (! provisoire.valider())
        return fr ("Impossible d'écrire ") + guillemets (fichier) + ".";
    return {};
}
} // namespace quelmor::rendu

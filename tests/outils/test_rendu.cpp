/*
 * Runs the renderer as a separate process on sounds written into a fresh folder, then judges it
 * from outside: exit code, output streams, the audio read back and the files left. A test writes
 * its inputs with ecrire, calls lancer, and checks results with lire and ecartMax; etat takes a
 * snapshot of the folder so that stray or altered files show. The fixture is shared by two
 * table-driven suites, one for formats and one for refusals. The batch section also starts the
 * tool in the background, through EnFond, to interrupt it.
 */
#include "commun/Texte.h"
#include "commun/Version.h"
#include "processeur/parametres/Parametres.h"
#include "processeur/SonadrinProcessor.h"
#include "tests/Passages.h"
#include "tests/PortsLibres.h"
#include "tests/TextesDebordants.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using Mots = std::vector<std::string>;

// The engine with nothing to cut is a pure delay: what survives is float and FFT rounding.
constexpr float toleranceDelai = 1.0e-3f;

struct Resultat
{
    int code = -1;
    juce::String sortie, erreurs;
};

// Sound as it goes to a file or comes back from one. ecrire uses the samples, the rate and the
// depth; flottant and format are filled by lire alone and have no effect on writing. The defaults,
// 48 kHz and 24 bits, are what sounds built by hand in the tests get.
struct Son
{
    juce::AudioBuffer<float> audio;
    double frequence = 48000.0;
    int bits = 24;
    bool flottant = false;
    juce::String format;
};

using quelmor::fr;

// Quotes a word for the shell. Inside single quotes only the single quote itself is special, so it
// closes the quotes, adds an escaped one and opens them again: l'or becomes 'l'\''or'.
std::string citer (const std::string& s)
{
    std::string r = "'";
    for (char c : s)
        r += c == '\'' ? std::string ("'\\''") : std::string (1, c);
    return r + "'";
}

juce::File nouveauDossier (const juce::String& prefixe)
{
    // A unique name: CTest runs these tests in several processes at once.
    auto d = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile (prefixe + "-" + juce::Uuid().toString());
    d.createDirectory();
    return d;
}

juce::AudioFormat* formatPour (juce::AudioFormatManager& formats, const juce::File& f)
{
    return formats.findFormatForFileExtension (f.getFileExtension());
}

// Writes a sound in the format its extension calls for. An ASSERT in a helper leaves only the
// helper: the failure is recorded, but the calling test goes on.
void ecrire (const juce::File& f, const Son& son)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    auto* format = formatPour (formats, f);
    ASSERT_NE (format, nullptr) << f.getFullPathName();

    // FileOutputStream appends to a file that exists, so a former one has to go first.
    f.deleteFile();
    ASSERT_TRUE (f.getParentDirectory().createDirectory());
    auto flux = std::make_unique<juce::FileOutputStream> (f);
    ASSERT_TRUE (flux->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> ecrivain (format->createWriterFor (
        flux.get(), son.frequence, (unsigned int) son.audio.getNumChannels(), son.bits, {}, 0));
    ASSERT_NE (ecrivain, nullptr) << f.getFullPathName();
    // The writer owns the stream from here on. Releasing it only after the null check matters:
    // when no writer is made, the stream still belongs to flux, which closes and deletes it.
    flux.release();
    // The writer completes the header when it is destroyed, at the end of this function, so the
    // file is whole once ecrire returns.
    ASSERT_TRUE (ecrivain->writeFromAudioSampleBuffer (son.audio, 0, son.audio.getNumSamples()));
}

std::optional<Son> lire (const juce::File& f)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> lecteur (formats.createReaderFor (f));
    if (lecteur == nullptr)
        return std::nullopt;

    Son son;
    son.audio.setSize ((int) lecteur->numChannels, (int) lecteur->lengthInSamples);
    lecteur->read (&son.audio, 0, son.audio.getNumSamples(), 0, true, true);
    son.frequence = lecteur->sampleRate;
    son.bits = (int) lecteur->bitsPerSample;
    son.flottant = lecteur->usesFloatingPointData;
    son.format = lecteur->getFormatName();
    return son;
}

/** Silence with two clicks per channel, at different places in each channel so a swap shows,
    one right at the start and one right at the end so a misplaced latency cut shows. */
Son clics (int canaux, double frequence, int bits, int longueur)
{
    Son son;
    son.frequence = frequence;
    son.bits = bits;
    son.audio.setSize (canaux, longueur);
    son.audio.clear();
    // Samples 7 and longueur - 3, so 7 and 4797 for 4800 samples. A render that trims one sample
    // too many or too few moves both.
    son.audio.setSample (0, 7, 0.5f);
    son.audio.setSample (0, longueur - 3, -0.25f);
    if (canaux > 1)
    {
        // This click sits at sample 1000, so a stereo sound must be longer than that; the shortest
        // asked for here has 9000 samples.
        son.audio.setSample (1, 1000, 0.75f);
        son.audio.setSample (1, longueur - 500, -0.5f);
    }
    return son;
}

/** A sine in seeded noise: material with some content everywhere. */
Son sinusBruit (int canaux, int longueur)
{
    Son son;
    son.audio.setSize (canaux, longueur);
    // A fixed seed gives the same samples on each call, so two sounds made with the same arguments
    // are identical.
    juce::Random hasard (1234);
    // Each channel turns at its own rate, 0.07 radian per sample times its number: about 535 Hz,
    // then 1070 Hz at 48 kHz. Sine and noise together stay within 0.325, well short of clipping.
    for (int c = 0; c < canaux; ++c)
        for (int i = 0; i < longueur; ++i)
            son.audio.setSample (c, i, 0.3f * std::sin (0.07f * (float) i * (float) (c + 1))
                                           + 0.05f * (hasard.nextFloat() - 0.5f));
    return son;
}

/** A hand-made mono AIFF in 32-bit integers: readable here, but not a depth the AIFF writer
    offers, so rendering it fails once the temporary output exists. */
void ecrireAiff32Bits (const juce::File& f, int longueur)
{
    juce::MemoryOutputStream son;
    son.write ("FORM", 4);
    // FORM counts what follows its size field: the type (4), the COMM header and body (8 + 18),
    // the SSND header (8), its offset and block size (8), then 4 bytes per sample. For 4800
    // samples that is 46 + 19200 = 19246.
    son.writeIntBigEndian (4 + 8 + 18 + 8 + 8 + 4 * longueur);
    son.write ("AIFF", 4);
    son.write ("COMM", 4);
    son.writeIntBigEndian (18);
    son.writeShortBigEndian (1);
    son.writeIntBigEndian (longueur);
    son.writeShortBigEndian (32);
    const unsigned char frequence[10] = { 0x40, 0x0E, 0xBB, 0x80, 0, 0, 0, 0, 0, 0 }; // 48 kHz, 80-bit float
    son.write (frequence, sizeof (frequence));
    son.write ("SSND", 4);
    // The 8 extra bytes are the offset and block size written next, both zero. The data length is
    // a multiple of 4, so no padding byte is needed.
    son.writeIntBigEndian (8 + 4 * longueur);
    son.writeIntBigEndian (0);
    son.writeIntBigEndian (0);
    for (int i = 0; i < longueur; ++i)
        son.writeIntBigEndian (i == 10 ? 1 << 30 : 0);
    ASSERT_TRUE (f.replaceWithData (son.getData(), son.getDataSize()));
}

struct Ecart
{
    float valeur = 0.0f;
    int canal = 0, position = 0;
};

// Finds the largest absolute difference and where it first occurs. A null b stands for silence.
// The loops follow the size of a, so b needs at least as many channels and samples; a test that
// cares about length compares it separately.
Ecart ecartMax (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>* b)
{
    Ecart e;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const float d = std::abs (a.getSample (c, i) - (b != nullptr ? b->getSample (c, i) : 0.0f));
            if (d > e.valeur)
                e = { d, c, i };
        }
    return e;
}

/** Each file (and folder) under `dossier`, with its size and a fingerprint of its contents. */
std::map<juce::String, juce::String> etat (const juce::File& dossier)
{
    // Keys are paths relative to the folder, so two snapshots compare with ==, and size() counts
    // subfolders as well as files.
    std::map<juce::String, juce::String> fichiers;
    for (const auto& f : dossier.findChildFiles (juce::File::findFilesAndDirectories, true))
    {
        juce::MemoryBlock contenu;
        if (f.existsAsFile())
            f.loadFileAsData (contenu);
        // std::hash need only agree with itself within one process, which suffices: both snapshots
        // of a comparison are taken by the same test. It tells a file rewritten with the same size
        // from an untouched one.
        const auto empreinte = std::hash<std::string_view>() (
            std::string_view (static_cast<const char*> (contenu.getData()), contenu.getSize()));
        fichiers[f.getRelativePathFrom (dossier)] =
            f.isDirectory() ? juce::String ("dossier")
                            : juce::String (contenu.getSize()) + " octets " + juce::String::toHexString ((juce::int64) empreinte);
    }
    return fichiers;
}

/** The text the renderer printed after the parameter's name on its settings line. */
juce::String valeurAffichee (const juce::String& journal, const char* identifiant)
{
    // A processor is built just to turn the identifier, which has to be one of its own, into the
    // name displayed. The first line that starts with that name wins, so this suits a journal with
    // one settings block; the Auto prints two, and its test goes through bloc instead.
    SonadrinProcessor p;
    const auto nom = p.parametres.getParameter (identifiant)->getName (100);
    for (const auto& ligne : juce::StringArray::fromLines (journal))
        if (ligne.trimStart().startsWith (nom))
            return ligne.trimStart().substring (nom.length()).trim();
    return "(ligne absente)";
}

// Gives each test an empty folder to run in and another for the tool's two streams. Both go when
// the test ends, even after a failed ASSERT, since GoogleTest still calls TearDown.
class OutilRendu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dossier = nouveauDossier ("sonadrin-rendu-");
        journaux = nouveauDossier ("sonadrin-rendu-journaux-");
    }

    void TearDown() override
    {
        dossier.deleteRecursively();
        journaux.deleteRecursively();
    }

    /** The shell command that runs the tool in `ou` (the test's folder by default), its
        environment preceded by `locale` and by `environnement`. Its streams go to files outside
        that folder, so they never count as something it left behind. */
    std::string commande (const Mots& arguments, const juce::File& ou, const std::string& locale) const
    {
        const auto dans = ou == juce::File() ? dossier : ou;
        // exec makes env take the place of the shell, and env in turn hands its process over to
        // the tool. The status received is therefore the tool's own, and the process EnFond
        // signals is the tool, not a shell around it. The settings before the tool are not quoted:
        // they are shell words NAME=value, each followed by a space.
        std::string c = "cd " + citer (dans.getFullPathName().toStdString()) + " && exec env "
                      + (locale.empty() ? "" : "LC_ALL=" + locale + " ") + environnement + citer (RENDU_EXE);
        for (const auto& a : arguments)
            c += " " + citer (a);
        // The shell empties both files at each run, so the logs read afterwards hold the last run
        // alone.
        return c + " >" + citer (journaux.getChildFile ("sortie.txt").getFullPathName().toStdString()) + " 2>"
             + citer (journaux.getChildFile ("erreurs.txt").getFullPathName().toStdString());
    }

    Resultat lancer (const Mots& arguments, const juce::File& ou = {}, const std::string& locale = {}) const
    {
        const auto sortie = journaux.getChildFile ("sortie.txt");
        const auto erreurs = journaux.getChildFile ("erreurs.txt");
        const int statut = std::system (commande (arguments, ou, locale).c_str());

        Resultat r;
        r.code = WIFEXITED (statut) ? WEXITSTATUS (statut) : -1;
        r.sortie = sortie.loadFileAsString();
        r.erreurs = erreurs.loadFileAsString();
        return r;
    }

    juce::File dossier, journaux;
    std::string environnement; // "NOM=valeur " before the tool
};

//==============================================================================
struct CasFichier
{
    const char* nom;
    const char* extension;
    int canaux;
    double frequence;
    int bits;
    int bloc; // 0: the default
};

void PrintTo (const CasFichier& c, std::ostream* os) { *os << c.nom; }

// Each row is tried on one second of sound. The block lengths aim at edge cases: 333 leaves 48
// samples for the last block of 48000 (144 x 333 = 47952), 1 is the smallest, and 100000 holds the
// whole file in one block.
const CasFichier casFichiers[] = {
    { "WavMono", "wav", 1, 48000.0, 24, 0 },
    { "WavStereo", "wav", 2, 48000.0, 24, 0 },
    { "BlocQuiNeDivisePasLaLongueur", "wav", 2, 48000.0, 24, 333 },
    { "BlocDeUnEchantillon", "wav", 1, 48000.0, 16, 1 },
    { "BlocPlusLongQueLeFichier", "wav", 2, 48000.0, 24, 100000 },
    { "Flottant96kHzLatenceDoublee", "wav", 2, 96000.0, 32, 0 },
    { "Flac", "flac", 2, 44100.0, 16, 512 },
    { "Aiff", "aiff", 1, 44100.0, 24, 256 },
};

class FichierRendu : public OutilRendu, public ::testing::WithParamInterface<CasFichier> {};

TEST_P (FichierRendu, GardeFormatLongueurEtCalageDesClics)
{
    const auto& cas = GetParam();
    const juce::String ext = cas.extension;
    const auto entree = clics (cas.canaux, cas.frequence, cas.bits, (int) cas.frequence);
    ecrire (dossier.getChildFile ("a." + ext), entree);

    // These three at 0 leave the engine nothing to cut, so what comes out should be the input
    // itself, with the engine's delay made up for by the tool.
    Mots arguments { "a." + ext.toStdString(), "b." + ext.toStdString(),
                     "--resonances", "0", "--equilibre", "0", "--brillance", "0" };
    if (cas.bloc > 0)
        arguments.insert (arguments.end(), { "--bloc", std::to_string (cas.bloc) });

    const auto r = lancer (arguments);
    ASSERT_EQ (r.code, 0) << r.erreurs;

    const auto sortie = lire (dossier.getChildFile ("b." + ext));
    ASSERT_TRUE (sortie.has_value());
    EXPECT_EQ (sortie->format, lire (dossier.getChildFile ("a." + ext))->format);
    EXPECT_EQ (sortie->frequence, cas.frequence);
    EXPECT_EQ (sortie->bits, cas.bits);
    EXPECT_EQ (sortie->flottant, cas.bits == 32);
    // Sizes are asserted first because ecartMax indexes the input by the size of the output.
    ASSERT_EQ (sortie->audio.getNumChannels(), cas.canaux);
    ASSERT_EQ (sortie->audio.getNumSamples(), entree.audio.getNumSamples());

    // A result shifted by a single sample would put a click against silence, a difference of at
    // least 0.5 and so far above the tolerance.
    const auto e = ecartMax (sortie->audio, &entree.audio);
    EXPECT_LT (e.valeur, toleranceDelai) << "canal " << e.canal << ", echantillon " << e.position;

    // Nothing else is left next to the result, the temporary file least of all.
    EXPECT_EQ (etat (dossier).size(), 2u);
}

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P (Formats, FichierRendu, ::testing::ValuesIn (casFichiers),
                          [] (const auto& p) { return std::string (p.param.nom); });

//==============================================================================
TEST_F (OutilRendu, LesOptionsSeLisentAvantEntreOuApresLesFichiers)
{
    ecrire (dossier.getChildFile ("a.wav"), sinusBruit (2, 20000));

    // The same settings in three orders. The output's number is the row's index, by which the loop
    // finds it; row 0 serves as the reference, and rows 1 and 2 must match it byte for byte.
    const std::vector<Mots> ordres = {
        { "a.wav", "b0.wav", "--bas", "200", "--mode", "Instrument", "--resonances", "80", "--bloc", "256" },
        { "--bas", "200", "--mode", "Instrument", "--resonances", "80", "--bloc", "256", "a.wav", "b1.wav" },
        { "--bas", "200", "a.wav", "--mode", "Instrument", "b2.wav", "--resonances", "80", "--bloc", "256" },
    };

    for (size_t i = 0; i < ordres.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto r = lancer (ordres[i]);
        ASSERT_EQ (r.code, 0) << r.erreurs;
        EXPECT_EQ (valeurAffichee (r.sortie, quelmor::parametres::bas), "200 Hz");
        EXPECT_EQ (valeurAffichee (r.sortie, quelmor::parametres::mode), "Instrument");
        EXPECT_EQ (valeurAffichee (r.sortie, quelmor::parametres::resonances), "80");
        EXPECT_TRUE (r.sortie.contains (fr ("Bloc : 256 échantillons"))) << r.sortie;
        EXPECT_TRUE (dossier.getChildFile ("b" + juce::String ((int) i) + ".wav")
                         .hasIdenticalContentTo (dossier.getChildFile ("b0.wav")));
    }
}

TEST_F (OutilRendu, ChaqueOptionRegleSonParametreDansSonUnite)
{
    ecrire (dossier.getChildFile ("a.wav"), clics (1, 48000.0, 24, 4800));

    namespace id = quelmor::parametres;
    // Each row goes the whole way from typed text to printed text, so parsing, clamping, rounding
    // and display are checked at once: 10 for profondeur is raised and comes back as "25 %", and
    // 1234 for bas as "1,2 kHz".
    const struct
    {
        const char* identifiant;
        const char* texte;
        const char* affiche;
        const char* locale = ""; // the tool takes the user's locale, as hosts do
    } cas[] = {
        { id::resonances, "40", "40" },
        { id::resonances, "150", "100" },    // clamped by the parameter
        { id::equilibre, "0", "0" },
        { id::brillance, "-20", "-20" },
        { id::brillance, "-20,4", "-20" },   // French decimal comma, snapped to the step
        { id::retrait, "oui", "oui" },
        { id::retrait, "1", "oui" },
        { id::mode, "Instrument", "Instrument" },
        { id::mode, "voix", "Voix" },
        { id::profondeur, "150", "150 %" },
        { id::profondeur, "10", "25 %" },
        { id::bas, "200", "200 Hz" },
        { id::bas, "1234", "1,2 kHz" },
        { id::haut, "8000", "8,0 kHz" },
        { id::haut, "50000", "20 kHz" },
        // A French locale changes no number, read or written.
        { id::bas, "301,5", "302 Hz", "fr_FR.UTF-8" },
        { id::bas, "301.5", "302 Hz", "fr_FR.UTF-8" },
        { id::haut, "4499.9", "4,5 kHz", "fr_FR.UTF-8" },
        { id::profondeur, "150,4", "150 %", "fr_FR.UTF-8" },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (std::string (c.identifiant) + " " + c.texte + " " + c.locale);
        // The same b.wav is rendered for each row: with a single output named on the command line,
        // the tool is expected to replace an existing file. An empty locale adds no LC_ALL, and
        // the tool then inherits the test's own environment.
        const auto r = lancer ({ "a.wav", "b.wav", std::string ("--") + c.identifiant, c.texte }, {}, c.locale);
        ASSERT_EQ (r.code, 0) << r.erreurs;
        EXPECT_EQ (valeurAffichee (r.sortie, c.identifiant), fr (c.affiche)) << r.sortie;
    }
}

TEST_F (OutilRendu, UnNombreDebordantEstRefuseEnFrancais)
{
    ecrire (dossier.getChildFile ("a.wav"), clics (1, 48000.0, 24, 4800));
    // Unlike a number merely out of range, which is clamped and accepted, these texts must be
    // refused with code 2, and the message must quote the text as typed.
    for (const char* id : { quelmor::parametres::resonances, quelmor::parametres::haut })
        for (const char* texte : essai::textesDebordants)
        {
            SCOPED_TRACE (std::string (id) + " " + texte);
            const auto r = lancer ({ "a.wav", "b.wav", std::string ("--") + id, texte });
            EXPECT_EQ (r.code, 2);
            EXPECT_TRUE (r.erreurs.contains (fr ("--") + id + fr (" attend un nombre, pas « ") + texte + fr (" »."))) << r.erreurs;
            EXPECT_FALSE (dossier.getChildFile ("b.wav").exists());
        }
}

TEST_F (OutilRendu, RetraitRendCeQuiEstRetire)
{
    const auto entree = clics (2, 48000.0, 24, 9000);
    ecrire (dossier.getChildFile ("a.wav"), entree);

    const struct
    {
        const char* texte;
        bool retire;
    } cas[] = { { "1", true }, { "oui", true }, { "0", false }, { "non", false } };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.texte);
        const auto r = lancer ({ "a.wav", "b.wav", "--resonances", "0", "--equilibre", "0", "--retrait", c.texte });
        ASSERT_EQ (r.code, 0) << r.erreurs;
        const auto sortie = lire (dossier.getChildFile ("b.wav"));
        ASSERT_TRUE (sortie.has_value());

        // With nothing cut, what is removed is silence and the rest is the input itself.
        const auto e = ecartMax (sortie->audio, c.retire ? nullptr : &entree.audio);
        EXPECT_LT (e.valeur, toleranceDelai) << "canal " << e.canal << ", echantillon " << e.position;
    }
}

TEST_F (OutilRendu, SansSortieEcritACoteDeLEntree)
{
    dossier.getChildFile ("sons").createDirectory();
    ecrire (dossier.getChildFile ("sons/voix.flac"), clics (1, 44100.0, 16, 4410));

    // The run starts in the parent folder, so a result placed by the working directory rather than
    // by the input's path would show: sons/voix.flac has to give sons/voix-corrige.flac.
    const auto r = lancer ({ "sons/voix.flac" });
    ASSERT_EQ (r.code, 0) << r.erreurs;

    const auto sortie = lire (dossier.getChildFile ("sons/voix-corrige.flac"));
    ASSERT_TRUE (sortie.has_value());
    EXPECT_EQ (sortie->format, "FLAC file");
    EXPECT_EQ (etat (dossier).size(), 3u); // sons/, the input, the result
}

//==============================================================================
/** Mean power around `hz` over the whole signal (first channel), from Hann-windowed frames. */
double puissanceVers (const juce::AudioBuffer<float>& audio, double fe, double hz)
{
    // Frames overlap by half. At 48 kHz a frame lasts 171 ms and its bins are 5.9 Hz apart, narrow
    // enough to tell a frequency from harmonics 110 Hz away. The result is not scaled, so only
    // ratios between two calls mean anything.
    constexpr int taille = 8192;
    double somme = 0.0;
    int trames = 0;
    // A last frame that would run past the end is dropped: 96000 samples give 22 frames. Fewer
    // than 8192 samples give none, and the mean is then 0 because the divisor is held at 1.
    for (int debut = 0; debut + taille <= audio.getNumSamples(); debut += taille / 2, ++trames)
    {
        double re = 0.0, im = 0.0;
        for (int i = 0; i < taille; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / taille);
            const double phase = 2.0 * juce::MathConstants<double>::pi * hz * i / fe;
            re += w * audio.getSample (0, debut + i) * std::cos (phase);
            im -= w * audio.getSample (0, debut + i) * std::sin (phase);
        }
        somme += re * re + im * im;
    }
    return somme / juce::jmax (1, trames);
}

TEST_F (OutilRendu, DemoSansEntree)
{
    const auto r = lancer ({ "--bloc", "1024" });
    ASSERT_EQ (r.code, 0) << r.erreurs;

    const auto demo = lire (dossier.getChildFile ("sonadrin-demo.wav"));
    const auto corrige = lire (dossier.getChildFile ("sonadrin-demo-corrige.wav"));
    ASSERT_TRUE (demo.has_value());
    ASSERT_TRUE (corrige.has_value());
    EXPECT_EQ (etat (dossier).size(), 2u);

    EXPECT_EQ (demo->frequence, 48000.0);
    EXPECT_EQ (demo->bits, 24);
    EXPECT_EQ (demo->audio.getNumChannels(), 2);
    EXPECT_GE (demo->audio.getNumSamples(), 48000 * 2);
    EXPECT_EQ (corrige->audio.getNumSamples(), demo->audio.getNumSamples());
    EXPECT_EQ (corrige->audio.getNumChannels(), 2);
    // Guards against a render of the right length that is nearly silent, which the later checks
    // for lower resonances would pass.
    EXPECT_GT (corrige->audio.getMagnitude (0, corrige->audio.getNumSamples()), 0.1f);

    // The resonances it exists to show stand well above the floor between nearby harmonics.
    const struct
    {
        // The floor is measured halfway between two harmonics of 220 Hz: 6.5 x 220 = 1430 Hz lies
        // between 1320 and 1540, and 14.5 x 220 = 3190 Hz between 3080 and 3300.
        double resonance, entreHarmoniques;
    } pics[] = { { 1700.0, 6.5 * 220.0 }, { 3400.0, 14.5 * 220.0 } };
    for (const auto& p : pics)
        EXPECT_GT (puissanceVers (demo->audio, 48000.0, p.resonance),
                   30.0 * puissanceVers (demo->audio, 48000.0, p.entreHarmoniques))
            << p.resonance << " Hz";

    // Through Sonadrin at its defaults, both resonances come out clearly lower, and the report
    // gives the deepest cut of the last frame.
    for (const auto& p : pics)
        EXPECT_LT (puissanceVers (corrige->audio, 48000.0, p.resonance),
                   0.5 * puissanceVers (demo->audio, 48000.0, p.resonance))
            << p.resonance << " Hz";
    const auto coupe = r.sortie.fromFirstOccurrenceOf (
        juce::CharPointer_UTF8 ("Coupe la plus profonde de la dernière trame : "), false, false);
    ASSERT_TRUE (coupe.isNotEmpty()) << r.sortie;
    // The number is printed with a decimal comma, which getFloatValue does not read: "-6,3 dB" is
    // cut to "-6,3", then becomes "-6.3".
    EXPECT_LT (coupe.upToFirstOccurrenceOf (" dB", false, false).replaceCharacter (',', '.').getFloatValue(), -1.0f);

    // Seeded: a second run writes the very same demo.
    const auto ailleurs = nouveauDossier ("sonadrin-rendu-demo-");
    // A second folder, because the demo gets the same name each time. This run leaves the block
    // length at its default where the first set 1024, so the demo must not depend on it either.
    EXPECT_EQ (lancer ({}, ailleurs).code, 0);
    EXPECT_TRUE (ailleurs.getChildFile ("sonadrin-demo.wav").hasIdenticalContentTo (dossier.getChildFile ("sonadrin-demo.wav")));
    ailleurs.deleteRecursively();
}

//==============================================================================
struct CasRefus
{
    const char* nom;
    Mots arguments;
};

void PrintTo (const CasRefus& c, std::ostream* os) { *os << c.nom; }

// The names refer to files the test below lays out: a.wav, trois.wav (three channels), a32.aiff,
// texte.wav (text, not sound), and two folders named like files, dossier.wav and dossier.png.
// Whatever starts with absent is missing on purpose. a.wav lasts 0.1 s, which makes it too short
// for the Auto and for an analysis. The largest size tried is just outside what is allowed: 901
// high, where 1300x900 is accepted further down.
const CasRefus casRefus[] = {
    { "EntreeAbsente", { "absent.wav", "b.wav" } },
    { "EntreeIllisible", { "texte.wav", "b.wav" } },
    { "TroisCanaux", { "trois.wav", "b.wav" } },
    { "ResolutionQueLeFormatNePeutEcrire", { "a32.aiff", "b.aiff" } },
    { "OptionInconnue", { "a.wav", "b.wav", "--foo", "3" } },
    { "TiretSeul", { "-x", "a.wav", "b.wav" } },
    { "ValeurManquante", { "a.wav", "b.wav", "--bas" } },
    { "ValeurNonNumerique", { "a.wav", "b.wav", "--bas", "abc" } },
    { "NombreSuiviDeTexte", { "a.wav", "b.wav", "--profondeur", "150abc" } },
    { "ValeurInfinie", { "a.wav", "b.wav", "--haut", "inf" } },
    { "ChoixInconnu", { "--mode", "Piano", "a.wav", "b.wav" } },
    { "RetraitNiOuiNiNon", { "--retrait", "2", "a.wav", "b.wav" } },
    { "BlocNul", { "--bloc", "0", "a.wav", "b.wav" } },
    { "BlocNegatif", { "--bloc", "-4", "a.wav", "b.wav" } },
    { "BlocNonNumerique", { "--bloc", "abc", "a.wav", "b.wav" } },
    { "BlocFractionnaire", { "--bloc", "12.5", "a.wav", "b.wav" } },
    { "TropDeFichiers", { "a.wav", "b.wav", "c.wav" } },
    { "SortieDansUnDossierAbsent", { "a.wav", "absent/b.wav" } },
    { "SortieEstUnDossier", { "a.wav", "dossier.wav" } },
    { "SortieDAutreFormat", { "a.wav", "b.flac" } },
    { "SortieEgaleEntree", { "a.wav", "a.wav" } },
    { "SansSortieAvecOptionInconnue", { "a.wav", "--foo", "3" } },
    { "DemoAvecChoixInconnu", { "--mode", "Piano" } },
    { "DemoAvecBlocNul", { "--bloc", "0" } },
    { "AnalyseSansFichier", { "--analyse" } },
    { "AnalyseAvecSortie", { "--analyse", "a.wav", "b.wav" } },
    { "AnalyseAvecReglage", { "--analyse", "a.wav", "--profondeur", "150" } },
    { "AnalyseDUnFichierAbsent", { "--analyse", "absent.wav" } },
    { "AnalyseDUnFichierIllisible", { "--analyse", "texte.wav" } },
    { "AnalyseDeTropPeuDeSon", { "--analyse", "a.wav" } },
    { "PisteSansAnalyse", { "a.wav", "--piste", "Voix" } },
    { "AutoEtAnalyse", { "--auto", "--analyse", "a.wav" } },
    { "AutoDUnFichierAbsent", { "--auto", "absent.wav", "b.wav" } },
    { "AutoDUnFichierIllisible", { "--auto", "texte.wav" } },
    { "AutoDeTropPeuDeSon", { "a.wav", "b.wav", "--auto" } },
    { "AutoAvecValeurNonNumerique", { "--auto", "a.wav", "b.wav", "--bas", "abc" } },
    { "AutoSurLaDemoAvecChoixInconnu", { "--auto", "--mode", "Piano" } },
    { "AutoVersUneSortieDAutreFormat", { "--auto", "a.wav", "b.flac" } },
    { "TailleSansCapture", { "--taille", "700x480" } },
    { "CaptureEtAnalyse", { "--capture-editeur", "c.png", "--analyse", "a.wav" } },
    { "CaptureEtAuto", { "--auto", "--capture-editeur", "c.png" } },
    { "CaptureAvecSortie", { "a.wav", "b.wav", "--capture-editeur", "c.png" } },
    { "CaptureAutreQuePng", { "--capture-editeur", "c.jpg" } },
    { "CaptureSansImage", { "--capture-editeur" } },
    { "TailleTropPetite", { "--capture-editeur", "c.png", "--taille", "559x480" } },
    { "TailleTropGrande", { "--capture-editeur", "c.png", "--taille", "1300x901" } },
    { "TailleMalEcrite", { "--capture-editeur", "c.png", "--taille", "700*480" } },
    { "CaptureDUnFichierIllisible", { "texte.wav", "--capture-editeur", "c.png" } },
    { "CaptureDeTroisCanaux", { "trois.wav", "--capture-editeur", "c.png" } },
    { "CaptureDansUnDossierAbsent", { "--capture-editeur", "absent/c.png" } },
    { "CaptureSurUnDossier", { "--capture-editeur", "dossier.png" } },
    // Batches: refused before anything is written.
    { "LotSurSesPropresEntrees", { ".", "--sortie", "." } },
    { "LotVersUnFichier", { "a.wav", "--sortie", "a.wav" } },
    { "LotSansEntree", { "--sortie", "rendus" } },
    { "LotEtAnalyse", { "--analyse", "a.wav", "--sortie", "rendus" } },
    { "LotEtCapture", { "a.wav", "--sortie", "rendus", "--capture-editeur", "c.png" } },
    { "LotSansAucunSon", { "dossier.png", "--sortie", "rendus" } },
    { "DeuxEntreesUneSortie", { "a.wav", "dossier.wav/a.wav", "--sortie", "rendus" } },
    { "JNul", { "-j", "0", "a.wav", "--sortie", "rendus" } },
    { "JSansNombre", { "a.wav", "--sortie", "rendus", "-j" } },
    { "JSansSortie", { "-j", "2", "a.wav", "b.wav" } },
    { "RecursifSansSortie", { "--recursif", "a.wav" } },
    { "EcraserSansSortie", { "--ecraser", "a.wav", "b.wav" } },
};

class RefusRendu : public OutilRendu, public ::testing::WithParamInterface<CasRefus> {};

TEST_P (RefusRendu, MessageCodeNonNulEtRienLaisse)
{
    ecrire (dossier.getChildFile ("a.wav"), clics (1, 48000.0, 24, 4800));
    ecrire (dossier.getChildFile ("trois.wav"), sinusBruit (3, 4800));
    ecrireAiff32Bits (dossier.getChildFile ("a32.aiff"), 4800);
    dossier.getChildFile ("texte.wav").replaceWithText ("ceci n'est pas un son\n");
    dossier.getChildFile ("dossier.wav/garder.txt").create();
    // Same file name as the input at the top, so a batch that takes both would have to write
    // rendus/a.wav twice.
    ecrire (dossier.getChildFile ("dossier.wav/a.wav"), clics (1, 48000.0, 24, 480));
    dossier.getChildFile ("dossier.png/garder.txt").create();
    // Taken once the inputs are laid out and before the tool runs; a file added, removed, renamed
    // or altered after this makes the last check fail.
    const auto avant = etat (dossier);

    // Confirms that the hand-made file reads as 32 bits. Were it unreadable, the tool would still
    // refuse it, but for another reason than the one the row is for.
    ASSERT_EQ (lire (dossier.getChildFile ("a32.aiff"))->bits, 32);

    const auto r = lancer (GetParam().arguments);

    EXPECT_NE (r.code, 0);
    EXPECT_TRUE (r.erreurs.trim().isNotEmpty());
    EXPECT_EQ (etat (dossier), avant) << r.sortie;
}

INSTANTIATE_TEST_SUITE_P (EntreesInvalides, RefusRendu, ::testing::ValuesIn (casRefus),
                          [] (const auto& p) { return std::string (p.param.nom); });

//==============================================================================
TEST_F (OutilRendu, CaptureLaFenetreApresLeSon)
{
    ecrire (dossier.getChildFile ("a.wav"), sinusBruit (1, 48000));
    struct Cas
    {
        Mots arguments;
        const char* image;
        int largeur, hauteur;
    };
    const Cas cas[] { { { "--capture-editeur", "demo.png", "--taille", "1300x900" }, "demo.png", 1300, 900 },
                      { { "a.wav", "--capture-editeur", "mono.png", "--profondeur", "50" }, "mono.png", 700, 480 } };
    for (const auto& c : cas)
    {
        const auto r = lancer (c.arguments);
        ASSERT_EQ (r.code, 0) << r.erreurs;
        const auto fichier = dossier.getChildFile (c.image);
        EXPECT_TRUE (r.sortie.contains (fichier.getFullPathName())) << r.sortie;
        const auto image = juce::ImageFileFormat::loadFrom (fichier);
        ASSERT_TRUE (image.isValid()) << fichier.getFullPathName();
        EXPECT_EQ (image.getWidth(), c.largeur);
        EXPECT_EQ (image.getHeight(), c.hauteur);

        // The display card stands light on the dark picture, with the correction curve drawn in it.
        EXPECT_GT (image.getPixelAt (c.largeur / 2, 85).getBrightness(), 0.85f);
        EXPECT_LT (image.getPixelAt (c.largeur / 2, 10).getBrightness(), 0.5f);
        // Counts reddish pixels, the curve's colour, inside the card. At 700x480 the area searched
        // is 640 by 180 pixels, and more than 350 must match. The threshold follows the width
        // because a curve that crosses the card marks about one pixel per column or more.
        int courbe = 0;
        for (int x = 30; x < c.largeur - 30; ++x)
            for (int y = 80; y < c.hauteur - 220; ++y)
            {
                const auto p = image.getPixelAt (x, y);
                courbe += p.getRed() > 180 && p.getGreen() < 130 && p.getBlue() < 130 ? 1 : 0;
            }
        EXPECT_GT (courbe, c.largeur / 2);
    }
    // Only the pictures: nothing rendered.
    EXPECT_EQ (etat (dossier).size(), 3u);
}

//==============================================================================
TEST_F (OutilRendu, AnalyseCeQueLAutoEntend)
{
    // A second of silence, then nine of a steady 220 Hz tone: the Auto keeps six seconds of sound.
    Son son;
    son.audio.setSize (2, 10 * 48000);
    son.audio.clear();
    for (int c = 0; c < 2; ++c)
        for (int i = 48000; i < son.audio.getNumSamples(); ++i)
            son.audio.setSample (c, i, 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / 48000.0));
    ecrire (dossier.getChildFile ("la.wav"), son);
    const auto avant = etat (dossier);

    const struct { const char* piste; const char* categorie; } cas[] = {
        { nullptr, "indéterminée" },
        { "Voix", "voix lead" },       // a recognised name the sound does not overrule
        { "Kick", "indéterminée" },    // a kick with no low end is judged by its sound
    };
    for (const auto& c : cas)
    {
        Mots arguments { "--analyse", "la.wav" };
        if (c.piste != nullptr)
            arguments.insert (arguments.end(), { "--piste", c.piste });
        const auto r = lancer (arguments);
        ASSERT_EQ (r.code, 0) << r.erreurs;
        // Six seconds at 48 kHz make 288000 samples, out of nine seconds of tone. In the pitch
        // check below, the comma after 220 lets the decimals vary.
        EXPECT_TRUE (r.sortie.contains (fr ("Passage retenu : 6,000 s (288000 échantillons, 2 canaux)"))) << r.sortie;
        EXPECT_TRUE (r.sortie.contains (fr ("Part voisée : 100 %"))) << r.sortie;
        EXPECT_TRUE (r.sortie.contains (fr ("Hauteur : médiane 220,"))) << r.sortie;
        EXPECT_TRUE (r.sortie.contains (fr ("Catégorie : ") + fr (c.categorie) + " (")) << r.sortie;
    }
    EXPECT_EQ (etat (dossier), avant); // nothing written
}

//==============================================================================
/** The lines of the block that starts after the line `titre`, indented, without their indent. */
juce::StringArray bloc (const juce::String& journal, const juce::String& titre)
{
    // The test for the end comes first and the title last, so the title line is not kept and the
    // first line without indent closes the block: "Réglages :", "  A 1", "  B 2", "Bloc" gives "A
    // 1" and "B 2". The title must be the whole line. The result is empty if it is never met.
    juce::StringArray lignes;
    bool dedans = false;
    for (const auto& ligne : juce::StringArray::fromLines (journal))
    {
        if (dedans && ! ligne.startsWith ("  "))
            break;
        if (dedans)
            lignes.add (ligne.trim());
        dedans = dedans || ligne == titre;
    }
    return lignes;
}

// The Auto listens to the file, says what it chose, and the render uses exactly that, except
// for what the command line sets, before or after --auto.
TEST_F (OutilRendu, AutoChoisitPuisRend)
{
    Son son;
    son.audio = essai::signalResonant (48000.0, 3.0, { 2500.0 }, 1);
    ecrire (dossier.getChildFile ("a.wav"), son);

    const struct { const char* nom; Mots arguments; const char* resonances; } cas[] = {
        { "seul", { "--auto", "a.wav", "b.wav" }, nullptr },
        { "reglage apres", { "--auto", "a.wav", "b.wav", "--resonances", "33" }, "33" },
        { "reglage avant", { "--resonances", "33", "a.wav", "--auto", "b.wav" }, "33" },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        // Otherwise the result of the row before could pass for this one's.
        dossier.getChildFile ("b.wav").deleteFile();
        const auto r = lancer (c.arguments);
        ASSERT_EQ (r.code, 0) << r.erreurs;

        const auto sortie = lire (dossier.getChildFile ("b.wav"));
        ASSERT_TRUE (sortie.has_value());
        EXPECT_EQ (sortie->audio.getNumSamples(), son.audio.getNumSamples());
        EXPECT_EQ (etat (dossier).size(), 2u);

        // The summary right after the line that names the input.
        const auto lignes = juce::StringArray::fromLines (r.sortie);
        const int tete = lignes.indexOf (fr ("Auto sur « ") + dossier.getChildFile ("a.wav").getFullPathName()
                                         + fr (" » (piste : aucun nom)"));
        ASSERT_GE (tete, 0) << r.sortie;
        const auto resume = lignes[tete + 1];
        EXPECT_TRUE (resume.startsWith ("Instrument") || resume.startsWith ("Voix")) << resume;
        EXPECT_TRUE (resume.contains (fr (" : Résonances "))) << resume;

        // The six values the Auto chose, each as the render then shows it unless typed.
        const auto choisis = bloc (r.sortie, fr ("Réglages choisis par l'Auto :"));
        const auto rendus = bloc (r.sortie, fr ("Réglages :"));
        // The Auto sets six of the eight settings shown for the render; the loop below runs over
        // those six.
        ASSERT_EQ (choisis.size(), 6) << r.sortie;
        ASSERT_EQ (rendus.size(), 8) << r.sortie;
        SonadrinProcessor p;
        for (const auto* id : { quelmor::parametres::mode, quelmor::parametres::resonances,
                                quelmor::parametres::profondeur, quelmor::parametres::bas,
                                quelmor::parametres::haut, quelmor::parametres::retrait })
        {
            const auto nom = p.parametres.getParameter (id)->getName (100);
            const auto ligne = [&] (const juce::StringArray& l) {
                for (const auto& x : l)
                    if (x.startsWith (nom))
                        return x.substring (nom.length()).trim();
                return juce::String ("(absente)");
            };
            // A typed value wins over the Auto's: with --resonances 33 the render block must show
            // 33, whatever the Auto chose.
            const bool tape = c.resonances != nullptr && juce::String (id) == quelmor::parametres::resonances;
            EXPECT_NE (ligne (choisis), "(absente)") << id;
            EXPECT_EQ (ligne (rendus), tape ? juce::String (c.resonances) : ligne (choisis)) << id;
        }
        EXPECT_EQ (r.sortie.contains (fr ("ils l'emportent sur l'Auto : --resonances")), c.resonances != nullptr)
            << r.sortie;
    }
}

// With no input, the Auto works on the demo, for the track name given.
TEST_F (OutilRendu, AutoSurLaDemo)
{
    const auto r = lancer ({ "--auto", "--piste", "Choeurs" });
    ASSERT_EQ (r.code, 0) << r.erreurs;
    // The match runs over the line break, so the summary has to come right after the line with the
    // track name.
    EXPECT_TRUE (r.sortie.contains (fr (" » (piste : « Choeurs »)\nVoix (chœurs) : Résonances "))) << r.sortie;
    EXPECT_EQ (bloc (r.sortie, fr ("Réglages choisis par l'Auto :")).size(), 6) << r.sortie;
    EXPECT_TRUE (lire (dossier.getChildFile ("sonadrin-demo-corrige.wav")).has_value());
    EXPECT_EQ (etat (dossier).size(), 2u);
}

TEST_F (OutilRendu, VersionDuProjet)
{
    const auto r = lancer ({ "--version" });
    EXPECT_EQ (r.code, 0);
    EXPECT_EQ (r.sortie, juce::String ("sonadrin-rendu (Sonadrin, de Quelmor) version ") + quelmor::version + "\n");
    EXPECT_TRUE (etat (dossier).empty());
}

TEST_F (OutilRendu, AideListeChaqueOption)
{
    for (const char* option : { "--aide", "--help", "-h" })
    {
        SCOPED_TRACE (option);
        const auto r = lancer ({ option });
        EXPECT_EQ (r.code, 0);
        EXPECT_TRUE (r.erreurs.isEmpty()) << r.erreurs;
        // The list comes from the parameters themselves: one added there without a help line fails
        // here. The space after the name keeps it from matching a longer option that starts the
        // same.
        for (auto* id : quelmor::parametres::ordre)
            EXPECT_TRUE (r.sortie.contains ("--" + juce::String (id) + " ")) << id;
        for (const char* autre : { "--bloc ", "--analyse", "--auto", "--piste ", "--sortie DOSSIER", "--recursif", "-j N",
                                   "--ecraser", "--silencieux", "130" })
            EXPECT_TRUE (r.sortie.contains (autre)) << autre;
        EXPECT_TRUE (etat (dossier).empty());
    }
}
//==============================================================================
// Batches

/** The renderer running in the background, its streams in the test's log files, until it ends
    or is sent a signal, as a user at a terminal would send Ctrl+C. */
class EnFond
{
public:
    explicit EnFond (const std::string& commande)
    {
        const char* args[] { "/bin/sh", "-c", commande.c_str(), nullptr };
        lance = posix_spawn (&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*> (args), environ) == 0;
    }

    ~EnFond()
    {
        // -2 means attendre has not collected the child. Killing and reaping it here, when a
        // failed ASSERT leaves the test early, stops it from writing into folders that TearDown is
        // about to delete; this relies on the object being local to the test body.
        if (lance && code == -2)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool lance = false;

    /** Waits for the end: the exit status, -1 when a signal ended it. */
    int attendre()
    {
        int statut = 0;
        // Collects the child, after which the system may reuse the pid: interrompre has to come
        // before. A further call finds nothing to wait for and returns the stored code.
        if (waitpid (pid, &statut, 0) == pid)
            code = WIFEXITED (statut) ? WEXITSTATUS (statut) : -1;
        return code;
    }

    // Reaches the tool itself, because commande uses exec. Call it only after a successful start:
    // with pid still 0, kill would signal the test's own process group.
    void interrompre() { kill (pid, SIGINT); }

private:
    pid_t pid = 0;
    int code = -2;
};

/** The files of `dossier` whose name ends with `fin`. */
juce::Array<juce::File> finissantPar (const juce::File& dossier, const juce::String& fin)
{
    juce::Array<juce::File> r;
    for (const auto& f : dossier.findChildFiles (juce::File::findFiles, true))
        if (f.getFileName().endsWith (fin))
            r.add (f);
    return r;
}

TEST_F (OutilRendu, LotRendChaqueFichierEtSignaleCeQuiEchoue)
{
    // A tree of takes: good files at two levels, a broken one, one already rendered, a text file,
    // a temporary file a killed run left, and the output folder inside the input folder.
    const auto prises = dossier.getChildFile ("prises");
    const auto rendus = prises.getChildFile ("rendus");
    ecrire (prises.getChildFile ("voix.wav"), clics (1, 48000.0, 24, 24000));
    ecrire (prises.getChildFile ("sous/guitare.aiff"), clics (2, 44100.0, 16, 22050));
    ecrire (prises.getChildFile ("deja.wav"), clics (1, 48000.0, 16, 4800));
    prises.getChildFile ("casse.wav").replaceWithText ("ceci n'est pas un son\n");
    prises.getChildFile ("notes.txt").replaceWithText ("à garder\n");
    ASSERT_TRUE (rendus.createDirectory());
    // Text in a .wav: if it is still there after the first run, the file was left alone, and if it
    // reads as sound after --ecraser, it was replaced.
    rendus.getChildFile ("deja.wav").replaceWithText ("rendu la veille\n");
    rendus.getChildFile ("voix.wav.partiel").replaceWithText ("laissé par un rendu tué\n");
    // Were the output folder searched for inputs, this sound would come out under rendus/rendus,
    // and the count of files rendered would rise.
    ecrire (rendus.getChildFile ("ne-pas-lire.wav"), clics (1, 48000.0, 16, 4800));

    const auto r = lancer ({ "prises", "--recursif", "--sortie", "prises/rendus", "-j", "2" });

    // One failed file gives 1 for the whole batch, yet the others are still rendered, each at the
    // same relative path: sous/guitare.aiff keeps its subfolder.
    EXPECT_EQ (r.code, 1) << r.erreurs;
    EXPECT_TRUE (r.erreurs.contains (fr ("échec de « casse.wav » : Impossible de lire"))) << r.erreurs;
    const auto voix = lire (rendus.getChildFile ("voix.wav"));
    ASSERT_TRUE (voix.has_value());
    EXPECT_EQ (voix->audio.getNumSamples(), 24000);
    const auto guitare = lire (rendus.getChildFile ("sous/guitare.aiff"));
    ASSERT_TRUE (guitare.has_value()) << r.erreurs;
    EXPECT_EQ (guitare->audio.getNumChannels(), 2);
    EXPECT_EQ (guitare->format, lire (prises.getChildFile ("sous/guitare.aiff"))->format);
    EXPECT_EQ (rendus.getChildFile ("deja.wav").loadFileAsString().trim(), "rendu la veille");
    EXPECT_FALSE (rendus.getChildFile ("rendus").exists());
    EXPECT_FALSE (rendus.getChildFile ("casse.wav").exists());
    EXPECT_TRUE (finissantPar (dossier, ".partiel").isEmpty());
    // Not a terminal: a line per finished file, no control character.
    EXPECT_TRUE (r.erreurs.contains (fr ("] voix.wav : rendu"))) << r.erreurs;
    EXPECT_FALSE (r.erreurs.containsAnyOf ("\r\x1b"));
    // voix.wav and sous/guitare.aiff are rendered, deja.wav is left, casse.wav fails. notes.txt is
    // not counted.
    EXPECT_TRUE (r.sortie.contains (fr ("Rendus : 2 · déjà là, laissés : 1 · en échec : 1"))) << r.sortie;
    EXPECT_TRUE (r.sortie.contains (fr ("fois le temps réel"))) << r.sortie;

    // Again with --ecraser: the day-old output is replaced; --silencieux prints only the failure.
    const auto encore = lancer ({ "prises", "--recursif", "--sortie", "prises/rendus", "--ecraser", "--silencieux" });
    EXPECT_EQ (encore.code, 1);
    EXPECT_TRUE (lire (rendus.getChildFile ("deja.wav")).has_value());
    EXPECT_TRUE (encore.sortie.isEmpty()) << encore.sortie;
    EXPECT_EQ (juce::StringArray::fromLines (encore.erreurs.trim()).size(), 1) << encore.erreurs;

    // Everything rendered or already there: success.
    prises.getChildFile ("casse.wav").deleteFile();
    EXPECT_EQ (lancer ({ "prises", "--recursif", "--sortie", "prises/rendus" }).code, 0);
}

TEST_F (OutilRendu, LotAvecLAutoPareilAUnOuDeuxTravailleurs)
{
    // Each file heard by its own Auto, named after the file: the same outputs however many run.
    const char* const noms[] { "voix-lead.wav", "basse.wav", "choeurs.wav" };
    for (int i = 0; i < 3; ++i)
    {
        Son son;
        son.audio = essai::signalResonant (48000.0, 3.0, { 900.0 + 1300.0 * i }, 1);
        ecrire (dossier.getChildFile (juce::String ("entrees/") + noms[i]), son);
    }
    for (const char* j : { "1", "2" })
        ASSERT_EQ (lancer ({ "--auto", "entrees", "--sortie", std::string ("j") + j, "-j", j }).code, 0);

    for (const char* nom : noms)
    {
        SCOPED_TRACE (nom);
        const auto un = lire (dossier.getChildFile ("j1").getChildFile (nom));
        const auto deux = lire (dossier.getChildFile ("j2").getChildFile (nom));
        ASSERT_TRUE (un.has_value() && deux.has_value());
        // No tolerance: how the files are shared out between workers must not change a single
        // sample.
        EXPECT_EQ (ecartMax (un->audio, &deux->audio).valeur, 0.0f);
    }
}

TEST_F (OutilRendu, InterrompuIlNeLaisseQueDesSortiesCompletes)
{
    // Six files of 30 s, rendered one at a time, leave work still to do when the signal arrives;
    // fewer or shorter ones could all be finished before it.
    constexpr int fichiers = 6, longueur = 48000 * 30;
    for (int i = 0; i < fichiers; ++i)
        ecrire (dossier.getChildFile ("entrees/prise" + juce::String (i) + ".wav"), sinusBruit (1, longueur));

    EnFond rendu (commande ({ "entrees", "--sortie", "rendus", "-j", "1" }, {}, {}));
    ASSERT_TRUE (rendu.lance);
    // Once the first file is done (its line is written), Ctrl+C.
    const auto erreurs = journaux.getChildFile ("erreurs.txt");
    // Waits at most about 6000 x 10 ms, one minute, for the first progress line. Polling the log
    // works because the shell sends the stream straight to that file.
    for (int i = 0; i < 6000 && ! erreurs.loadFileAsString().contains ("[1/"); ++i)
        juce::Thread::sleep (10);
    ASSERT_TRUE (erreurs.loadFileAsString().contains ("[1/")) << erreurs.loadFileAsString();
    rendu.interrompre();

    // 130 is 128 + 2, the number of SIGINT. The tool has to catch the signal and exit by itself:
    // had the signal killed it, attendre would give -1.
    EXPECT_EQ (rendu.attendre(), 130) << erreurs.loadFileAsString();
    EXPECT_TRUE (finissantPar (dossier, ".partiel").isEmpty());
    const auto sorties = dossier.getChildFile ("rendus").findChildFiles (juce::File::findFiles, false);
    // At least one, since its line was seen before the signal; fewer than six, or the signal
    // stopped nothing.
    EXPECT_GE (sorties.size(), 1);
    EXPECT_LT (sorties.size(), fichiers);
    for (const auto& f : sorties)
    {
        const auto son = lire (f);
        ASSERT_TRUE (son.has_value()) << f.getFullPathName();
        EXPECT_EQ (son->audio.getNumSamples(), longueur) << f.getFullPathName();
    }
}

TEST_F (OutilRendu, UnRenduHorsLigneNeRejointPasLeReseau)
{
    // A leader listening where the renderer's members would look for it hears no greeting.
    const int base = essai::choisirPortsLibres (6);
    ASSERT_GT (base, 0);
    juce::StreamingSocket chef;
    ASSERT_TRUE (chef.createListener (base, "127.0.0.1"));
    environnement = "QUELMOR_PORT_ESSAI=" + std::to_string (base) + " ";

    ecrire (dossier.getChildFile ("a.wav"), sinusBruit (2, 48000 * 20));
    const Mots rendus[] { { "a.wav", "b.wav" }, { "a.wav", "--sortie", "lot" }, { "--analyse", "a.wav" } };
    for (const auto& arguments : rendus)
    {
        SCOPED_TRACE (arguments.back());
        const auto r = lancer (arguments);
        EXPECT_EQ (r.code, 0) << r.erreurs;
        // Asked without waiting: the tool has ended by now, and a connection it had made would
        // still be queued on the listening socket.
        EXPECT_EQ (chef.waitUntilReady (true, 0), 0) << "un membre s'est présenté au chef";
    }
}
} // namespace

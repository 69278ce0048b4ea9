/*
 * Drives the processor the way a host does and compares the results with worked-out values:
 * parameters first, then bus layouts, latency, audio blocks and the network helpers. Parameters
 * are set through their normalised value and read back as the raw plain value, which is also what
 * lireConsignes reads. The audio tests set three controls to zero, which leaves a pure delay, so
 * the expected output is the input shifted by the latency. The parameter tables build a new
 * processor for each row, while the latency test keeps a single one because its count depends on
 * the rates already prepared.
 */
#include "processeur/parametres/Parametres.h"
#include "processeur/ServicesReseau.h"
#include "processeur/SonadrinProcessor.h"

#include <gtest/gtest.h>

namespace parametres = quelmor::parametres;

namespace
{
/** Sets a plain value the way a host does: through the normalised value. */
void regler (SonadrinProcessor& p, const char* id, float valeurPlaine)
{
    // An ASSERT in a helper leaves only the helper: with an unknown id the test is marked failed,
    // yet its body goes on after the call.
    auto* parametre = p.parametres.getParameter (id);
    ASSERT_NE (parametre, nullptr) << id;
    // convertTo0to1 first brings the plain value to a legal one, so values outside the range can
    // be passed here too.
    parametre->setValueNotifyingHost (parametre->convertTo0to1 (valeurPlaine));
}

void reglerNormalise (SonadrinProcessor& p, const char* id, float normalise)
{
    p.parametres.getParameter (id)->setValueNotifyingHost (normalise);
}

// The value tree keeps this atomic in plain units (Hz, percent), not as the 0 to 1 value the host
// sees.
float brut (SonadrinProcessor& p, const char* id) { return p.parametres.getRawParameterValue (id)->load(); }

juce::String texte (SonadrinProcessor& p, const char* id) { return p.parametres.getParameter (id)->getCurrentValueAsText(); }
} // namespace

TEST (Parametres, OrdreEtIdentifiants)
{
    SonadrinProcessor p;
    const auto& liste = p.getParameters();
    // This has to stop the test on a mismatch, because the loop below indexes eight entries.
    ASSERT_EQ (liste.size(), 8);
    for (int i = 0; i < 8; ++i)
    {
        auto* avecId = dynamic_cast<juce::AudioProcessorParameterWithID*> (liste[i]);
        ASSERT_NE (avecId, nullptr);
        // The position matters as much as the id: ListeDesParametres below picks its entries by
        // index.
        EXPECT_EQ (avecId->getParameterID(), parametres::ordre[i]);
        EXPECT_TRUE (avecId->isAutomatable());
    }
}

TEST (Parametres, ValeursNormaliseesVersValeursLegales)
{
    struct Cas { const char* id; float normalise; float attendu; };
    // Both frequencies map exponentially, so equal steps of the normalised value are equal ratios.
    // The result is then rounded to a legal step: 316.2 becomes 316.
    const Cas cas[] = {
        { parametres::bas, 0.5f, 316.0f },     // 20 · 250^0.5 = 316.2
        { parametres::haut, 0.5f, 4470.0f },   // 1000 · 20^0.5 = 4472.1, to a multiple of 10
        { parametres::bas, 0.0f, 20.0f },
        { parametres::bas, 1.0f, 5000.0f },
        { parametres::haut, 1.0f, 20000.0f },
        { parametres::bas, -0.5f, 20.0f },     // clamped before mapping
        { parametres::haut, 1.5f, 20000.0f },
        { parametres::brillance, 0.0f, -100.0f },
        { parametres::profondeur, 0.0f, 25.0f },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.normalise));
        SonadrinProcessor p;
        reglerNormalise (p, c.id, c.normalise);
        EXPECT_FLOAT_EQ (brut (p, c.id), c.attendu);
    }
}

TEST (Parametres, ValeursPlainesRenduesLegalesEtLeurTexte)
{
    struct Cas { const char* id; float valeur; float attendu; const char* texte; };
    // Rounding comes before the text: 999.6 becomes 1000 and so reads in kHz, while 999.4 becomes
    // 999 and stays in Hz. 12345 lies halfway between two multiples of 10 and goes up to 12350.
    const Cas cas[] = {
        { parametres::bas, 999.6f, 1000.0f, "1,0 kHz" },
        { parametres::bas, 999.4f, 999.0f, "999 Hz" },
        { parametres::bas, 10.0f, 20.0f, "20 Hz" },
        { parametres::haut, 12345.0f, 12350.0f, "12,35 kHz" },
        { parametres::haut, 25000.0f, 20000.0f, "20 kHz" },
        { parametres::haut, 1500.0f, 1500.0f, "1,5 kHz" },
        { parametres::resonances, 59.6f, 60.0f, "60" },
        { parametres::brillance, -100.0f, -100.0f, "-100" },
        { parametres::profondeur, 150.0f, 150.0f, "150" },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.valeur));
        SonadrinProcessor p;
        regler (p, c.id, c.valeur);
        EXPECT_FLOAT_EQ (brut (p, c.id), c.attendu);
        EXPECT_EQ (texte (p, c.id), juce::String::fromUTF8 (c.texte));
    }

    SonadrinProcessor p;
    // The limit must apply before the logarithm: log(10/20) / log(250) would give about -0.13
    // instead of exactly 0.
    EXPECT_EQ (p.parametres.getParameter (parametres::bas)->convertTo0to1 (10.0f), 0.0f);
}

TEST (Parametres, TexteDeFrequence)
{
    // Three formats meet here: whole Hz below 1 kHz, one decimal below 10 kHz, kept even when it
    // is zero ("1,0"), and from 10 kHz two decimals that vanish for a whole number ("10 kHz").
    // 1050 checks that a half rounds up.
    const std::pair<float, const char*> cas[] = {
        { 20.0f, "20 Hz" },      { 999.4f, "999 Hz" },    { 316.2f, "316 Hz" },
        { 1000.0f, "1,0 kHz" },  { 1050.0f, "1,1 kHz" },  { 4470.0f, "4,5 kHz" },
        { 9940.0f, "9,9 kHz" },  { 10000.0f, "10 kHz" },  { 12340.0f, "12,34 kHz" },
        { 20000.0f, "20 kHz" },
    };
    for (auto [hz, attendu] : cas)
        EXPECT_EQ (parametres::texteFrequence (hz), attendu) << hz;
}

TEST (Parametres, ChaqueTexteDeFrequenceSeRelit)
{
    // Every legal value of both zone edges (1 Hz steps below 1 kHz, 10 Hz steps above) reads
    // back within what its text shows: 0.1 kHz below 10 kHz, exactly elsewhere.
    for (float hz = 20.0f; hz <= 20000.0f; hz += hz < 1000.0f ? 1.0f : 10.0f)
    {
        // One decimal of a kHz is a step of 100 Hz, so reading back is off by at most half of it:
        // 4470 shows as 4,5 and returns 4500, off by 30, and 1050 returns 1100, off by the full
        // 50.
        const float ecart = hz >= 1000.0f && hz < 10000.0f ? 50.0f : 0.0f;
        ASSERT_NEAR (parametres::lireFrequence (parametres::texteFrequence (hz)), hz, ecart) << hz;
    }
}

TEST (Processeur, DispositionsDeBus)
{
    using Jeu = juce::AudioChannelSet;
    struct Cas { Jeu entree, sortie; bool accepte; };
    // Matching input and output is not enough: LCR to LCR and disabled to disabled are refused,
    // leaving only mono to mono and stereo to stereo.
    const Cas cas[] = {
        { Jeu::mono(), Jeu::mono(), true },
        { Jeu::stereo(), Jeu::stereo(), true },
        { Jeu::mono(), Jeu::stereo(), false },
        { Jeu::stereo(), Jeu::mono(), false },
        { Jeu::createLCR(), Jeu::createLCR(), false },
        { Jeu::disabled(), Jeu::stereo(), false },
        { Jeu::disabled(), Jeu::disabled(), false },
    };

    // One processor serves every row, since the check only asks about a layout and does not apply
    // it.
    SonadrinProcessor p;
    for (const auto& c : cas)
    {
        juce::AudioProcessor::BusesLayout disposition;
        disposition.inputBuses.add (c.entree);
        disposition.outputBuses.add (c.sortie);
        EXPECT_EQ (p.checkBusesLayoutSupported (disposition), c.accepte)
            << c.entree.getDescription() << " -> " << c.sortie.getDescription();
    }
}

TEST (Processeur, LatenceAnnonceeUneFoisParChangement)
{
    struct Ecoute : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override
        {
            // The same callback also reports other kinds of change, so only those flagged as
            // latency are counted.
            annonces += d.latencyChanged ? 1 : 0;
        }
        int annonces = 0;
    };

    struct Etape { double frequence; int latence; int annonces; };
    // The count is cumulative. Going from 44100 to 48000 keeps 2048 samples and announces nothing;
    // 96000 doubles the latency and adds one; preparing 192000 twice adds only one.
    const Etape etapes[] = { { 44100, 2048, 0 }, { 48000, 2048, 0 }, { 48000, 2048, 0 },
                             { 96000, 4096, 1 }, { 192000, 8192, 2 }, { 192000, 8192, 2 },
                             { 44100, 2048, 3 } };

    SonadrinProcessor p;
    EXPECT_EQ (p.getLatencySamples(), 2048); // already right for the usual rates
    Ecoute ecoute;
    p.addListener (&ecoute);
    for (const auto& e : etapes)
    {
        p.prepareToPlay (e.frequence, 512);
        EXPECT_EQ (p.getLatencySamples(), e.latence) << e.frequence;
        EXPECT_EQ (ecoute.annonces, e.annonces) << e.frequence;
    }
    // The listener is declared after the processor and is destroyed before it, so it has to be
    // detached first.
    p.removeListener (&ecoute);
}

TEST (Processeur, ConsignesLuesDesValeursBrutes)
{
    // The six continuous controls get different values, so two fields swapped in lireConsignes
    // would show.
    SonadrinProcessor p;
    regler (p, parametres::resonances, 40.0f);
    regler (p, parametres::equilibre, 10.0f);
    regler (p, parametres::brillance, -20.0f);
    regler (p, parametres::profondeur, 150.0f);
    regler (p, parametres::bas, 200.0f);
    regler (p, parametres::haut, 8000.0f);
    reglerNormalise (p, parametres::mode, 1.0f);
    reglerNormalise (p, parametres::retrait, 1.0f);

    auto c = p.lireConsignes();
    EXPECT_EQ (c.resonances, 40.0f);
    EXPECT_EQ (c.equilibre, 10.0f);
    EXPECT_EQ (c.brillance, -20.0f);
    EXPECT_EQ (c.profondeur, 150.0f);
    EXPECT_EQ (c.bas, 200.0f);
    EXPECT_EQ (c.haut, 8000.0f);
    EXPECT_TRUE (c.mode);
    EXPECT_TRUE (c.retrait);

    // Exactly one half counts as off.
    p.parametres.getRawParameterValue (parametres::retrait)->store (0.5f);
    // Storing into the atomic bypasses the parameter's own mapping, so it is lireConsignes that
    // has to decide what 0.5 means.
    p.parametres.getRawParameterValue (parametres::mode)->store (0.5f);
    c = p.lireConsignes();
    EXPECT_FALSE (c.retrait);
    EXPECT_FALSE (c.mode);
}

namespace
{
// Each test gets a new processor and MIDI buffer. The static overload prepares a second processor
// in the same way, for use as a reference.
struct ProcesseurPrepare : ::testing::Test
{
    // Neutral controls, so that the processor is a pure delay.
    static void preparer (SonadrinProcessor& q, const juce::AudioChannelSet& jeu)
    {
        juce::AudioProcessor::BusesLayout disposition;
        disposition.inputBuses.add (jeu);
        disposition.outputBuses.add (jeu);
        // The layout comes before prepareToPlay, which prepares for the channels in force at that
        // moment.
        ASSERT_TRUE (q.setBusesLayout (disposition));
        regler (q, parametres::resonances, 0.0f);
        regler (q, parametres::equilibre, 0.0f);
        regler (q, parametres::brillance, 0.0f);
        q.prepareToPlay (48000.0, 512);
    }

    void preparer (const juce::AudioChannelSet& jeu) { preparer (p, jeu); }

    static juce::AudioBuffer<float> bruit (int canaux, int n)
    {
        // The fixed seed makes every call return the same noise for the same size. The channels
        // still differ, because the generator runs on from one to the next.
        juce::Random hasard (42);
        juce::AudioBuffer<float> b (canaux, n);
        for (int c = 0; c < canaux; ++c)
            for (int i = 0; i < n; ++i)
                b.setSample (c, i, hasard.nextFloat() - 0.5f);
        return b;
    }

    SonadrinProcessor p;
    juce::MidiBuffer midi;
};
} // namespace

TEST_F (ProcesseurPrepare, SortieEgaleEntreeRetardeeDeLaLatence)
{
    preparer (juce::AudioChannelSet::stereo());
    const int latence = p.getLatencySamples();
    // 4096 samples are twice the latency of 2048: the first half of the output must be silent and
    // the second half must repeat the first half of the input.
    const auto entree = bruit (2, 8 * 512);
    auto sortie = entree;

    for (int debut = 0; debut < sortie.getNumSamples(); debut += 512)
    {
        // The block refers to the memory of sortie, so processing happens in place and the whole
        // result ends up there.
        juce::AudioBuffer<float> bloc (sortie.getArrayOfWritePointers(), 2, debut, 512);
        p.processBlock (bloc, midi);
    }

    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < sortie.getNumSamples(); ++t)
            ASSERT_NEAR (sortie.getSample (c, t), t < latence ? 0.0f : entree.getSample (c, t - latence), 1e-5f)
                << c << " " << t;
}

TEST_F (ProcesseurPrepare, CanalEnTropEfface)
{
    preparer (juce::AudioChannelSet::mono());
    // Two channels of noise enter a mono processor, so a second channel left alone would be
    // plainly audible. The single block is also eight times the 512 samples announced in preparer.
    auto bloc = bruit (2, 4096);
    const auto entree = bloc;
    p.processBlock (bloc, midi);

    for (int t = 0; t < 4096; ++t)
    {
        ASSERT_EQ (bloc.getSample (1, t), 0.0f) << t;
        ASSERT_NEAR (bloc.getSample (0, t), t < 2048 ? 0.0f : entree.getSample (0, t - 2048), 1e-5f) << t;
    }
}

TEST_F (ProcesseurPrepare, BlocsVidesEtMidiIntacts)
{
    preparer (juce::AudioChannelSet::stereo());
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);

    // A block of 0 samples in the middle of the stream changes nothing.
    auto a = bruit (2, 3000);
    auto attendu = a;
    {
        SonadrinProcessor reference;
        preparer (reference, juce::AudioChannelSet::stereo());
        juce::MidiBuffer m;
        // The reference takes the 3000 samples in one block while p gets 1000, 0 and 2000.
        // Equality is exact, so the result may not depend on how the stream is cut.
        reference.processBlock (attendu, m);
    }

    juce::AudioBuffer<float> vide (2, 0);
    juce::AudioBuffer<float> premier (a.getArrayOfWritePointers(), 2, 0, 1000);
    juce::AudioBuffer<float> second (a.getArrayOfWritePointers(), 2, 1000, 2000);
    p.processBlock (premier, midi);
    p.processBlock (vide, midi);
    p.processBlock (second, midi);

    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 3000; ++t)
            ASSERT_EQ (a.getSample (c, t), attendu.getSample (c, t));

    ASSERT_EQ (midi.getNumEvents(), 1);
    // The same MIDI buffer went through all three calls, so its event must still be there at its
    // original position.
    const auto evenement = *midi.begin();
    EXPECT_EQ (evenement.samplePosition, 3);
    EXPECT_TRUE (evenement.getMessage().isNoteOn());

    juce::AudioBuffer<float> sansCanal (0, 64);
    p.processBlock (sansCanal, midi); // no channel at all: nothing to do, no crash
}

TEST (ServicesReseau, ListeDesParametres)
{
    SonadrinProcessor p;
    regler (p, parametres::bas, 316.0f);
    const auto liste = quelmor::services::listeParametres (p);
    ASSERT_EQ (liste.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (liste[i]["id"].toString(), parametres::ordre[i]);

    const auto& profondeur = liste[5];
    EXPECT_EQ (profondeur["nom"].toString(), "Profondeur");
    EXPECT_EQ (profondeur["texte"].toString(), "100 %");
    EXPECT_FLOAT_EQ ((float) profondeur["brut"], 100.0f);
    // The range runs from 25 to 300, so the default of 100 sits at (100 - 25) / (300 - 25), about
    // 0.27.
    EXPECT_NEAR ((float) profondeur["valeur"], 75.0f / 275.0f, 1e-6f);
    EXPECT_EQ ((int) profondeur["pas"], p.parametres.getParameter (parametres::profondeur)->getNumSteps());

    EXPECT_FLOAT_EQ ((float) liste[6]["brut"], 316.0f);
    EXPECT_EQ (liste[6]["texte"].toString(), "316 Hz");
    EXPECT_EQ (liste[4]["texte"].toString(), "Voix");
    EXPECT_EQ (liste[0]["nom"].toString(), juce::String::fromUTF8 ("Résonances"));
}

TEST (ServicesReseau, ReglagesBrutsEtNormalises)
{
    struct Cas { bool brut; const char* id; float valeur; float attendu; };
    // Values beyond the range stop at its ends: a raw 500 and a normalised 2 both give 300. An
    // unknown id and a NaN must change nothing.
    const Cas cas[] = {
        { true, parametres::profondeur, 500.0f, 300.0f },
        { true, parametres::bas, 999.6f, 1000.0f },
        { true, parametres::haut, -3.0f, 1000.0f },
        { false, parametres::profondeur, 2.0f, 300.0f },
        { false, parametres::resonances, -1.0f, 0.0f },
        { false, parametres::mode, 1.0f, 1.0f },
        { true, "inconnu", 1.0f, 60.0f },
        { true, parametres::resonances, std::nanf (""), 60.0f },
    };
    for (const auto& c : cas)
    {
        SonadrinProcessor p;
        if (c.brut)
            quelmor::services::reglerBrut (p.parametres, c.id, c.valeur);
        else
            quelmor::services::reglerNormalise (p.parametres, c.id, c.valeur);
        // The unknown id has no value to read, and NaN has no legal result, so both rows check
        // that resonances still holds its default of 60.
        const char* lu = juce::String (c.id) == "inconnu" || std::isnan (c.valeur) ? parametres::resonances : c.id;
        EXPECT_FLOAT_EQ (p.parametres.getRawParameterValue (lu)->load(), c.attendu) << c.id << " " << c.valeur;
    }
}

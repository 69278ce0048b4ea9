// The audio thread must never allocate. While a block is processed on this thread, every
// allocation is counted (tests/Allocations.h).

#include "processeur/parametres/Parametres.h"
#include "processeur/SonadrinProcessor.h"
#include "tests/Allocations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using compteur::allocations;
using compteur::surveiller;

TEST (TempsReel, AucuneAllocationPendantLeTraitement)
{
    // The counter itself works.
    surveiller = true;
    // The volatile pointer keeps the compiler from dropping the unused malloc and free pair, which
    // could leave the counter at zero.
    void* volatile essai = std::malloc (16);
    std::free (essai);
    delete new int (1);
    surveiller = false;
    ASSERT_GE (allocations, 1);
    // Switching the watch off does not clear the count, so each reader resets it before the next
    // measurement.
    allocations = 0;

    for (double frequence : { 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (frequence);
        SonadrinProcessor p;
        p.prepareToPlay (frequence, 1024);

        juce::MidiBuffer midi;
        juce::Random hasard (9);
        // The lengths surround 512 and include an empty block. Seven lengths against eight
        // parameters give 56 different pairings, and 300 blocks run through them all more than
        // five times.
        const int longueurs[] = { 1, 511, 512, 513, 1024, 0, 37 };

        // The first frame after a preparation may still size what the display reads.
        juce::AudioBuffer<float> tampon (2, p.getLatencySamples());
        tampon.clear();
        // A whole latency of silence passes unwatched, so that first frame is over before counting
        // starts.
        p.processBlock (tampon, midi);

        int total = 0;
        for (int bloc = 0; bloc < 300; ++bloc)
        {
            // Automation between blocks, as a host sends it.
            auto* parametre = p.getParameters()[bloc % 8];
            // The change happens while the watch is off, so whatever the parameter's listeners
            // allocate is not charged to processBlock.
            parametre->setValueNotifyingHost (hasard.nextFloat());

            const int n = longueurs[(std::size_t) bloc % std::size (longueurs)];
            // The last argument keeps the existing memory when it is large enough, as it is here:
            // at least 2048 samples against 1024 at most.
            tampon.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    tampon.setSample (c, i, hasard.nextFloat() - 0.5f);

            // The watch encloses processBlock alone, because filling the buffer and the test
            // macros may allocate.
            surveiller = true;
            p.processBlock (tampon, midi);
            surveiller = false;
            total += allocations;
            allocations = 0;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (std::isfinite (tampon.getSample (c, i)));
        }
        EXPECT_EQ (total, 0);
    }
}

// A host may prepare again on its audio thread with nothing changed: the engine then only starts
// over, allocating nothing, and plays on exactly as a fresh processor would.
TEST (TempsReel, UneNouvellePreparationIdentiqueNAlloueRien)
{
    struct Cas { double frequence; int canaux; };
    for (const Cas c : { Cas { 48000.0, 2 }, Cas { 96000.0, 1 } })
    {
        SCOPED_TRACE (c.frequence);
        const auto disposition = c.canaux == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        const auto nouveau = [&] {
            auto p = std::make_unique<SonadrinProcessor>();
            // The layout must be set before preparing, or the mono case would be prepared for the
            // default channels.
            p->setBusesLayout ({ { disposition }, { disposition } });
            p->prepareToPlay (c.frequence, 512);
            return p;
        };
        const auto jouer = [] (SonadrinProcessor& p, juce::AudioBuffer<float>& son) {
            juce::MidiBuffer midi;
            for (int debut = 0; debut < son.getNumSamples(); debut += 512)
            {
                juce::AudioBuffer<float> bloc (son.getArrayOfWritePointers(), son.getNumChannels(), debut,
                                               std::min (512, son.getNumSamples() - debut));
                p.processBlock (bloc, midi);
            }
        };
        juce::Random hasard (4);
        const auto bruit = [&] {
            // 24576 samples span twelve latencies at 48 kHz and six at 96 kHz, long enough to
            // compare well past the initial silence.
            juce::AudioBuffer<float> b (c.canaux, 3 * 8192);
            for (int k = 0; k < c.canaux; ++k)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (k, i, hasard.nextFloat() - 0.5f);
            return b;
        };

        auto p = nouveau();
        auto oublie = bruit();
        // This fills the engine with a past. Anything left of it after the second preparation
        // would leak into sortie and break the comparison.
        jouer (*p, oublie);

        surveiller = true;
        p->prepareToPlay (c.frequence, 512);
        surveiller = false;
        EXPECT_EQ (allocations, 0);
        allocations = 0;

        const auto suite = bruit();
        auto sortie = suite, attendue = suite;
        jouer (*p, sortie);
        // The fresh processor gets the same input, so it shows what an engine without a past
        // plays.
        jouer (*nouveau(), attendue);
        // Comparing bytes is stricter than comparing floats: even 0 and -0 count as different.
        for (int k = 0; k < c.canaux; ++k)
            EXPECT_EQ (std::memcmp (sortie.getReadPointer (k), attendue.getReadPointer (k),
                                    sizeof (float) * (size_t) suite.getNumSamples()), 0) << "canal " << k;
    }
}

// The fuzz target over its seed corpus and a few thousand mutations of it, in the ordinary build.

#include "tests/processeur/fuzz/CibleEtat.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <random>

TEST (CibleEtat, CorpusEtMutations)
{
    const juce::File dossier (SONADRIN_CORPUS_ETAT);
    const auto fichiers = dossier.findChildFiles (juce::File::findFiles, false);
    ASSERT_GE (fichiers.size(), 4) << dossier.getFullPathName();

    std::mt19937 hasard (1);
    for (const auto& f : fichiers)
    {
        juce::MemoryBlock bloc;
        ASSERT_TRUE (f.loadFileAsData (bloc));
        std::vector<std::uint8_t> octets ((const std::uint8_t*) bloc.getData(),
                                          (const std::uint8_t*) bloc.getData() + bloc.getSize());
        EXPECT_TRUE (essayerEtat (octets.data(), octets.size())) << f.getFileName();

        // Flipped, cut and shifted bytes, as a fuzzer's first moves would make them.
        for (int i = 0; i < 300 && ! octets.empty(); ++i)
        {
            auto mute = octets;
            switch (i % 3)
            {
                case 0: mute[hasard() % mute.size()] ^= (std::uint8_t) (1u << (hasard() % 8)); break;
                case 1: mute.resize (hasard() % mute.size() + 1); break;
                default: mute[1 + hasard() % (mute.size() - 1 > 0 ? mute.size() - 1 : 1) % mute.size()] = (std::uint8_t) hasard(); break;
            }
            ASSERT_TRUE (essayerEtat (mute.data(), mute.size())) << f.getFileName() << " mutation " << i;
        }
    }
}

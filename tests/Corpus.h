#pragma once

// A fuzz target in the ordinary build: each seed of its corpus, then a few hundred mutations of
// it, as a fuzzer's first moves would make them (a flipped bit, a cut, a byte replaced or
// repeated).

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <random>
#include <vector>

namespace essai
{
template <typename Cible>
void rejouerCorpus (const char* dossier, Cible&& essayer, int mutations = 300)
{
    const auto fichiers = juce::File (dossier).findChildFiles (juce::File::findFiles, false);
    ASSERT_GE (fichiers.size(), 4) << dossier;

    std::mt19937 hasard (1);
    for (const auto& f : fichiers)
    {
        juce::MemoryBlock bloc;
        ASSERT_TRUE (f.loadFileAsData (bloc));
        const std::vector<std::uint8_t> octets ((const std::uint8_t*) bloc.getData(),
                                                (const std::uint8_t*) bloc.getData() + bloc.getSize());
        EXPECT_TRUE (essayer (octets.data(), octets.size())) << f.getFileName();

        for (int i = 0; i < mutations && ! octets.empty(); ++i)
        {
            auto mute = octets;
            const auto ou = hasard() % mute.size();
            switch (i % 4)
            {
                case 0: mute[ou] ^= (std::uint8_t) (1u << (hasard() % 8)); break;
                case 1: mute.resize (ou + 1); break;
                case 2: mute[ou] = (std::uint8_t) hasard(); break;
                default: mute.insert (mute.begin() + (long) ou, hasard() % 16, mute[ou]); break;
            }
            ASSERT_TRUE (essayer (mute.data(), mute.size())) << f.getFileName() << " mutation " << i;
        }
    }
}
} // namespace essai

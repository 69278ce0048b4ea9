// The engine's sound, kept: renders of the reference signals compared with stored excerpts.
// A change of sound regenerates them (SONADRIN_REGENERER_REFERENCES=1) and says so in its commit.

#include "moteur/Correcteur.h"
#include "tests/Signaux.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double duree = 3.0;      // s of each signal
constexpr int bloc = 512;          // host block size
constexpr int longueurExtrait = 2048;
constexpr double ecartMaximal = -100.0; // dB, error energy against the reference's
constexpr double ecartEntrePasses = -120.0; // dB, between the two sets of passes

struct Reglage
{
    const char* nom;
    quelmor::Consignes consignes;
};

quelmor::Consignes consignes (float resonances, float equilibre, float brillance, bool retrait, bool mode,
                              float profondeur, float bas, float haut)
{
    return { resonances, equilibre, brillance, retrait, mode, profondeur, bas, haut };
}

const Reglage reglages[] = {
    { "defaut", {} },
    { "instrument", consignes (90.0f, 30.0f, 40.0f, false, true, 200.0f, 150.0f, 9000.0f) },
    { "voix-sombre", consignes (35.0f, 80.0f, -60.0f, false, false, 60.0f, 300.0f, 16000.0f) },
    { "retrait", consignes (60.0f, 60.0f, 0.0f, true, true, 100.0f, 20.0f, 20000.0f) },
};

struct Rendu
{
    const essai::SignalDeReference* signal;
    const Reglage* reglage;
    double frequenceEch;

    juce::String nom() const
    {
        return juce::String ("moteur-") + signal->nom + "-" + reglage->nom + "-" + juce::String ((int) frequenceEch) + ".f32";
    }
};

/** Every setting at 44.1 kHz, the first two at 96 kHz (a larger frame). */
std::vector<Rendu> rendus()
{
    std::vector<Rendu> liste;
    for (const auto& s : essai::signauxDeReference)
    {
        for (const auto& r : reglages)
            liste.push_back ({ &s, &r, 44100.0 });
        for (size_t k = 0; k < 2; ++k)
            liste.push_back ({ &s, &reglages[k], 96000.0 });
    }
    return liste;
}

/** The middle of the first channel and the end of the last: what the stored file holds. */
std::vector<float> rendre (const Rendu& r, const quelmor::Passes& passes = quelmor::Passes::choisies())
{
    auto son = r.signal->generer (r.frequenceEch, duree);
    quelmor::Correcteur correcteur;
    correcteur.utiliserPasses (passes);
    correcteur.preparer (r.frequenceEch, son.getNumChannels());

    for (int debut = 0; debut < son.getNumSamples(); debut += bloc)
    {
        const int n = juce::jmin (bloc, son.getNumSamples() - debut);
        juce::AudioBuffer<float> morceau (son.getArrayOfWritePointers(), son.getNumChannels(), debut, n);
        correcteur.traiter (morceau.getArrayOfWritePointers(), son.getNumChannels(), n, r.reglage->consignes);
    }

    const int fin = son.getNumSamples();
    std::vector<float> extrait (son.getReadPointer (0) + fin / 2, son.getReadPointer (0) + fin / 2 + longueurExtrait);
    const auto* dernier = son.getReadPointer (son.getNumChannels() - 1);
    extrait.insert (extrait.end(), dernier + fin - longueurExtrait, dernier + fin);
    return extrait;
}

/** The energy of the difference against the reference's, in dB. */
double ecartDb (const float* reference, const std::vector<float>& sortie)
{
    double energie = 0.0, erreur = 0.0;
    for (size_t i = 0; i < sortie.size(); ++i)
    {
        energie += (double) reference[i] * reference[i];
        erreur += ((double) sortie[i] - reference[i]) * ((double) sortie[i] - reference[i]);
    }
    EXPECT_GT (energie, 0.0) << "une référence muette ne garde rien";
    return 10.0 * std::log10 (erreur / energie + 1.0e-300);
}

class ReferencesMoteur : public ::testing::TestWithParam<Rendu>
{
};

TEST_P (ReferencesMoteur, SortieInchangee)
{
    const auto& r = GetParam();
    const auto sortie = rendre (r);
    const auto fichier = essai::dossierReferences().getChildFile (r.nom());

    if (essai::regenererReferences())
    {
        // Little-endian floats, as every platform this builds on stores them.
        ASSERT_TRUE (fichier.replaceWithData (sortie.data(), sortie.size() * sizeof (float))) << fichier.getFullPathName();
        return;
    }

    juce::MemoryBlock stocke;
    ASSERT_TRUE (fichier.loadFileAsData (stocke)) << "référence absente : " << fichier.getFullPathName();
    ASSERT_EQ (stocke.getSize(), sortie.size() * sizeof (float)) << fichier.getFullPathName();

    EXPECT_LE (ecartDb (static_cast<const float*> (stocke.getData()), sortie), ecartMaximal) << r.nom();
}

// The passes this processor runs (AVX2 and FMA where it has them) against those for any
// processor: the same sound, within rounding.
TEST_P (ReferencesMoteur, PassesChoisiesCommeLesPortables)
{
    const auto& r = GetParam();
    const auto portable = rendre (r, quelmor::Passes::portables());
    const auto choisie = rendre (r, quelmor::Passes::choisies());
    EXPECT_LE (ecartDb (portable.data(), choisie), ecartEntrePasses) << r.nom() << ", " << quelmor::Passes::choisies().nom;
}

INSTANTIATE_TEST_SUITE_P (Rendus, ReferencesMoteur, ::testing::ValuesIn (rendus()),
                          [] (const auto& p) { return p.param.nom().dropLastCharacters (4).replaceCharacter ('-', '_').toStdString(); });
} // namespace

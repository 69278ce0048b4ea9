/*
 * Runs the sonadrin-fond tool as a child process and checks its exit code, its messages and the
 * picture it draws. Each test gets a fresh folder from the fixture, passes paths inside it to the
 * tool through lancer, then looks at what the folder holds, which shows files written or left
 * behind. The last test compares the drawn picture with the one at FOND_JPG, byte for byte.
 */
#include "commun/Texte.h"

#include <gtest/gtest.h>

namespace
{
using quelmor::fr;

struct Execution
{
    // Stays -1, which no test here expects, when the tool could not be started.
    int code = -1;
    juce::String texte; // the stream asked for
};

Execution lancer (juce::StringArray arguments, int flux)
{
    arguments.insert (0, FOND_EXE);
    juce::ChildProcess outil;
    if (! outil.start (arguments, flux))
        return {};
    Execution e;
    // Read the stream to its end before waiting: a child that fills the pipe would block for good
    // if nobody read it.
    e.texte = outil.readAllProcessOutput();
    outil.waitForProcessToFinish (-1);
    e.code = (int) outil.getExitCode();
    return e;
}

class OutilFond : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A unique name: CTest runs these tests in several processes at once.
        dossier = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("sonadrin-fond-" + juce::Uuid().toString());
        // A failed ASSERT here makes GoogleTest skip the test body.
        ASSERT_TRUE (dossier.createDirectory());
    }

    void TearDown() override { dossier.deleteRecursively(); }

    juce::String dans (const char* nom) const { return dossier.getChildFile (nom).getFullPathName(); }

    juce::File dossier;
};
} // namespace

TEST_F (OutilFond, RefuseUneMauvaiseLigneDeCommandeSansRienEcrire)
{
    struct Cas
    {
        juce::StringArray arguments;
        const char* message;
    };
    // Messages that end in an open quote are compared as prefixes, since the path that follows
    // changes with the unique folder.
    const Cas cas[] {
        { {}, "Il manque le fichier à écrire." },
        { { dans ("a.jpg"), dans ("b.jpg") }, "Argument inattendu : « " },
        { { "--qualite", dans ("a.jpg") }, "Option inconnue : « --qualite »." },
        { { dans ("a.png") }, "Le fichier doit finir par .jpg ou .jpeg, pas « " },
    };
    for (const auto& c : cas)
    {
        const auto e = lancer (c.arguments, juce::ChildProcess::wantStdErr);
        const auto ligne = c.arguments.joinIntoString (" ");
        EXPECT_EQ (e.code, 2) << ligne;
        EXPECT_TRUE (e.texte.startsWith (fr ("sonadrin-fond : ") + fr (c.message))) << ligne << "\n" << e.texte;
        EXPECT_TRUE (e.texte.contains (fr ("Voir « sonadrin-fond --aide »."))) << ligne;
        EXPECT_EQ (dossier.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << ligne;
    }

    // A well-formed command whose folder is absent ends with 1, against 2 for a refused command
    // line.
    const auto e = lancer ({ dossier.getChildFile ("absent").getChildFile ("a.jpg").getFullPathName() },
                           juce::ChildProcess::wantStdErr);
    EXPECT_EQ (e.code, 1);
    EXPECT_TRUE (e.texte.contains (fr ("dossier introuvable"))) << e.texte;
}

TEST_F (OutilFond, DonneSonAideEnFrancais)
{
    for (const char* option : { "--aide", "--help", "-h" })
    {
        const auto e = lancer ({ option }, juce::ChildProcess::wantStdOut);
        EXPECT_EQ (e.code, 0) << option;
        EXPECT_TRUE (e.texte.contains (fr ("Usage : sonadrin-fond FICHIER.jpg"))) << option << "\n" << e.texte;
    }
}

TEST_F (OutilFond, DessineLImageDuDepot)
{
    const auto sortie = dossier.getChildFile ("fond.jpg");
    const auto e = lancer ({ sortie.getFullPathName() }, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (e.code, 0) << e.texte;

    // Drawn again, to the byte: a change to the drawing without scripts/fond.sh shows here.
    juce::MemoryBlock dessinee, depot;
    ASSERT_TRUE (sortie.loadFileAsData (dessinee));
    ASSERT_TRUE (juce::File (FOND_JPG).loadFileAsData (depot)) << FOND_JPG;
    EXPECT_TRUE (dessinee == depot) << "editeur/ressources/fond.jpg n'est plus ce que dessine sonadrin-fond : scripts/fond.sh la redessine.";
    // The one entry allowed is fond.jpg itself.
    EXPECT_EQ (dossier.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "un fichier temporaire est resté";
}

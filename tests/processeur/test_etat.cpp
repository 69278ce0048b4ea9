// The saved state's bytes and the A/B memories.

#include "processeur/parametres/Parametres.h"
#include "processeur/SonadrinProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace parametres = quelmor::parametres;

namespace
{
// Values are normalised to 0..1 and printed with six decimals, not in the parameters' own units: a
// depth of 100 on a range of 25 to 300 gives (100 - 25) / (300 - 25) = 0.272727. "retrait" is
// missing on purpose, since the A/B texts never carry it.
const juce::String texteParDefaut =
    "resonances=0.600000;equilibre=0.600000;brillance=0.500000;profondeur=0.272727;"
    "bas=0.000000;haut=1.000000;mode=0.000000";

// Takes a value in the parameter's own units and goes through the host-notifying path, as an edit
// in a host would. The id must exist: the pointer is used unchecked.
void regler (SonadrinProcessor& p, const char* id, float plaine)
{
    auto* parametre = p.parametres.getParameter (id);
    parametre->setValueNotifyingHost (parametre->convertTo0to1 (plaine));
}

// Reads the parameter's value in its own units, not in 0..1, so the tests compare it directly with
// figures such as 316 or 20000.
float brut (const SonadrinProcessor& p, const char* id) { return p.parametres.getRawParameterValue (id)->load(); }

juce::MemoryBlock sauver (SonadrinProcessor& p)
{
    juce::MemoryBlock bloc;
    p.getStateInformation (bloc);
    return bloc;
}

/** The framework's wrapper around any text, with the length field given. */
juce::MemoryBlock envelopper (const juce::String& texte, int longueur)
{
    // Layout: four bytes of magic number and four of length, both little-endian, then the text and
    // one zero byte, so 9 bytes more than the text. `longueur` is written as given and may
    // contradict the text, which is how the tests build wrong headers.
    juce::MemoryBlock bloc;
    juce::MemoryOutputStream flux (bloc, false);
    flux.writeInt (0x21324356);
    flux.writeInt (longueur);
    flux.write (texte.toRawUTF8(), texte.getNumBytesAsUTF8());
    flux.writeByte (0);
    // The stream reserves more than it writes; flushing trims the block to the bytes written, and
    // the callers take getSize() as the exact length.
    flux.flush();
    return bloc;
}

// The length counts UTF-8 bytes, not characters: an "é" counts for two.
juce::MemoryBlock envelopper (const juce::String& texte) { return envelopper (texte, (int) texte.getNumBytesAsUTF8()); }

std::unique_ptr<juce::XmlElement> xmlDe (const juce::MemoryBlock& bloc)
{
    // Skips the 8 header bytes and leaves out the final zero, hence 8 + 1 = 9. The block must hold
    // at least 9 bytes; text that does not parse gives a null pointer.
    return juce::parseXML (juce::String::fromUTF8 ((const char*) bloc.getData() + 8, (int) bloc.getSize() - 9));
}

/** Every parameter in range, as a host and the engine expect. */
void verifierBornes (SonadrinProcessor& p)
{
    for (auto* parametre : p.getParameters())
    {
        // The list holds the general parameter type; the id and the range in plain units exist
        // only on the ranged one.
        auto* r = dynamic_cast<juce::RangedAudioParameter*> (parametre);
        ASSERT_NE (r, nullptr);
        const float v = brut (p, r->paramID.toRawUTF8());
        // A fatal assertion in a helper leaves only the helper: the calling test goes on with its
        // next case.
        ASSERT_TRUE (std::isfinite (v)) << r->paramID;
        ASSERT_GE (v, r->getNormalisableRange().start) << r->paramID;
        ASSERT_LE (v, r->getNormalisableRange().end) << r->paramID;
        ASSERT_GE (parametre->getValue(), 0.0f);
        ASSERT_LE (parametre->getValue(), 1.0f);
    }
}
} // namespace

// Pins the saved format byte by byte, because sessions already stored by a host depend on it. The
// bytes are read by hand here rather than through setStateInformation, which would accept a change
// made on both the writing and the reading side.
TEST (EtatSauve, DispositionDesOctetsDUneNouvelleInstance)
{
    SonadrinProcessor p;
    const auto bloc = sauver (p);
    const auto* octets = static_cast<const juce::uint8*> (bloc.getData());

    // Must come first and be fatal: the subtractions of 9 below are unsigned and would wrap around
    // on a shorter block.
    ASSERT_GT (bloc.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (octets), 0x21324356u);
    EXPECT_EQ (octets[0], 0x56);
    // The length field covers the text alone, neither the 8 header bytes nor the final zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (octets + 4), (juce::uint32) bloc.getSize() - 9);
    EXPECT_EQ (octets[bloc.getSize() - 1], 0);

    const juce::String texte = juce::String::fromUTF8 ((const char*) octets + 8, (int) bloc.getSize() - 9);
    EXPECT_TRUE (texte.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << texte;

    const auto xml = xmlDe (bloc);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SONADRIN");
    // One child for each parameter, "retrait" included: the session state keeps it although the
    // A/B texts do not.
    EXPECT_EQ (xml->getNumChildElements(), 8);
    for (const char* id : parametres::ordre)
        EXPECT_NE (xml->getChildByAttribute ("id", id), nullptr) << id;
    // These attributes appear only once a memory has been used; a new instance reads as memory A
    // without them.
    for (const char* attribut : { "ab", "abA", "abB" })
        EXPECT_FALSE (xml->hasAttribute (attribut)) << attribut;
}

TEST (EtatSauve, AllerRetourDesParametresEtDesMemoires)
{
    SonadrinProcessor a;
    // Moves to B before the edits, so that the active index to restore is not the default 0 and
    // "abA" already holds a text.
    a.choisirMemoire (1);
    regler (a, parametres::resonances, 30.0f);
    regler (a, parametres::bas, 316.0f);
    regler (a, parametres::haut, 12350.0f);
    regler (a, parametres::profondeur, 180.0f);
    a.parametres.getParameter (parametres::mode)->setValueNotifyingHost (1.0f);
    a.parametres.getParameter (parametres::retrait)->setValueNotifyingHost (1.0f);
    // Overwrites the default text kept in "abA" with the values just set, so the memory to restore
    // differs from a new instance's.
    a.copierVersAutreMemoire();
    const auto bloc = sauver (a);

    SonadrinProcessor b;
    b.setStateInformation (bloc.getData(), (int) bloc.getSize());
    // Exact equality is meant: the values written as XML text must read back to the same floats.
    for (const char* id : parametres::ordre)
        EXPECT_EQ (brut (b, id), brut (a, id)) << id;
    EXPECT_EQ (b.memoireActive(), 1);
    // A property missing on one side reads as an empty text, so this also catches a memory lost or
    // invented by the round trip.
    for (const char* propriete : { "ab", "abA", "abB" })
        EXPECT_EQ (b.parametres.state.getProperty (propriete).toString(),
                   a.parametres.state.getProperty (propriete).toString()) << propriete;
}

// A block refused for any reason must leave the processor as it was, with neither its parameters
// nor its state tree partly replaced.
TEST (EtatSauve, DonneesIgnorees)
{
    SonadrinProcessor neuf;
    const auto xmlValide = xmlDe (sauver (neuf))->toString();
    auto xmlAutreRacine = xmlValide.replace ("<SONADRIN", "<AUTRE").replace ("</SONADRIN>", "</AUTRE>");

    struct Cas { const char* nom; juce::MemoryBlock bloc; };
    // Seven bytes: the magic number is right, but the header's 8 bytes are not all there.
    juce::MemoryBlock court ("\x56\x43\x32\x21\x05\x00\x00", 7);
    auto pasUtf8 = envelopper ("<SONADRIN><PARAM id=\"resonances\" value=\"3\"/></SONADRIN>");
    // Replaces the fourth character of the text, the "N" of the root's name, with 0xff, a byte
    // that UTF-8 never uses.
    static_cast<unsigned char*> (pasUtf8.getData())[8 + 3] = 0xff;
    // An overlong form of "~": JUCE's own check lets it through, its strings then miscount it.
    auto tropLong = envelopper ("<SONADRIN abA=\"resonances=0.1XXX\"><PARAM id=\"resonances\" value=\"3\"/></SONADRIN>");
    auto* octetsTropLong = static_cast<unsigned char*> (tropLong.getData());
    // The text is pure ASCII up to there, so a character index is also a byte index; 8 skips the
    // header.
    const int x = (int) juce::String ((const char*) octetsTropLong + 8).indexOf ("XXX") + 8;
    // Three bytes replace three, so the length field stays true. Decoded without the overlong
    // check, they give 0 * 4096 + 1 * 64 + 62 = 126, the code of "~", which UTF-8 must write as a
    // single byte.
    octetsTropLong[x] = 0xE0, octetsTropLong[x + 1] = 0x81, octetsTropLong[x + 2] = 0xBE;
    auto autreMagique = envelopper (xmlValide);
    static_cast<char*> (autreMagique.getData())[0] = 0x57;
    const Cas cas[] = {
        { "vide", {} },
        { "trop court", court },
        { "autre nombre magique", autreMagique },
        { "longueur nulle", envelopper (xmlValide, 0) },
        { "longueur negative", envelopper (xmlValide, -5) },
        { "autre racine", envelopper (xmlAutreRacine) },
        { "xml mal forme", envelopper ("<SONADRIN><PARAM id=\"resonances\" value=\"10\"") },
        { "pas du xml", envelopper ("resonances=0.1") },
        { "entite inconnue", envelopper ("<SONADRIN>PA<.0&;/><PARAM id=\"resonances\" value=\"3\"/></SONADRIN>") },
        { "esperluette nue", envelopper ("<SONADRIN abA=\"a&b\"><PARAM id=\"resonances\" value=\"3\"/></SONADRIN>") },
        { "pas de l'UTF-8", pasUtf8 },
        { "UTF-8 trop long", tropLong },
        { "instruction dans un element", envelopper ("<?xml version=\"1.0\"?><SONADRIN>\r\r<?x?>.0<PARAM id=\"resonances\" value=\"3\"/></SONADRIN>") },
    };

    for (const auto& c : cas)
    {
        SonadrinProcessor p;
        // 12 is neither the default, 60, which the valid text carries, nor the 3 or 10 of the
        // other texts: a reset and a partial read would both show.
        regler (p, parametres::resonances, 12.0f);
        // Set straight on the tree, without going through choisirMemoire, so that a replaced tree
        // would be noticed by its lost "ab".
        p.parametres.state.setProperty ("ab", 1, nullptr);
        p.setStateInformation (c.bloc.getData(), (int) c.bloc.getSize());
        EXPECT_EQ (brut (p, parametres::resonances), 12.0f) << c.nom;
        EXPECT_EQ (p.memoireActive(), 1) << c.nom;
    }
}

// Here the block is accepted, and its content is repaired value by value: what is absent or not
// finite takes the default, what is out of range is clamped, and what falls between two steps is
// rounded to a legal value (999.6 gives 1000).
TEST (EtatSauve, LectureTolerante)
{
    struct Cas { const char* nom; const char* xml; const char* id; float attendu; };
    const Cas cas[] = {
        { "racine en minuscules", "<sonadrin><PARAM id=\"resonances\" value=\"33\"/></sonadrin>", parametres::resonances, 33.0f },
        { "haut absent reprend 20000", "<SONADRIN><PARAM id=\"resonances\" value=\"33\"/></SONADRIN>", parametres::haut, 20000.0f },
        { "parametre absent reprend son defaut", "<SONADRIN/>", parametres::equilibre, 60.0f },
        { "valeur hors plage bornee", "<SONADRIN><PARAM id=\"bas\" value=\"1e9\"/></SONADRIN>", parametres::bas, 5000.0f },
        { "valeur non numerique lue 0", "<SONADRIN><PARAM id=\"brillance\" value=\"abc\"/></SONADRIN>", parametres::brillance, 0.0f },
        { "valeur nan reprend le defaut", "<SONADRIN><PARAM id=\"profondeur\" value=\"nan\"/></SONADRIN>", parametres::profondeur, 100.0f },
        { "valeur infinie reprend le defaut", "<SONADRIN><PARAM id=\"haut\" value=\"1e999\"/></SONADRIN>", parametres::haut, 20000.0f },
        // JUCE's number reader would overflow its integers on this exponent.
        { "exposant illisible reprend le defaut", "<SONADRIN><PARAM id=\"haut\" value=\"1e99801086800\"/></SONADRIN>", parametres::haut, 20000.0f },
        { "id inconnu ignore", "<SONADRIN><PARAM id=\"inconnu\" value=\"3\"/><PARAM id=\"bas\" value=\"999.6\"/></SONADRIN>", parametres::bas, 1000.0f },
        // The framework applies every child carrying an id, of any tag, the last one winning.
        { "doublon nan apres une valeur", "<SONADRIN><PARAM id=\"profondeur\" value=\"150\"/><PARAM id=\"profondeur\" value=\"nan\"/></SONADRIN>", parametres::profondeur, 100.0f },
        { "doublon valide, le dernier compte", "<SONADRIN><PARAM id=\"profondeur\" value=\"150\"/><PARAM id=\"profondeur\" value=\"200\"/></SONADRIN>", parametres::profondeur, 200.0f },
        { "autre balise nan apres une valeur", "<SONADRIN><PARAM id=\"bas\" value=\"300\"/><AUTRE id=\"bas\" value=\"nan\"/></SONADRIN>", parametres::bas, 300.0f },
        { "autre balise seule ignoree", "<SONADRIN><AUTRE id=\"haut\" value=\"5000\"/></SONADRIN>", parametres::haut, 20000.0f },
    };

    for (const auto& c : cas)
    {
        SonadrinProcessor p;
        // Away from its default of 20000, so that the cases expecting 20000 prove a return to the
        // default and not a value left untouched.
        regler (p, parametres::haut, 5000.0f);
        const auto bloc = envelopper (c.xml);
        p.setStateInformation (bloc.getData(), (int) bloc.getSize());
        EXPECT_EQ (brut (p, c.id), c.attendu) << c.nom;
        verifierBornes (p);
    }

    // XML's own entities still read as they should.
    {
        SonadrinProcessor p;
        // The same "é" written in decimal (233) and in hexadecimal (E9): both must come out as the
        // bytes c3 a9.
        const auto bloc = envelopper ("<SONADRIN abA=\"a&amp;b&#233;&#xE9;&lt;\"/>");
        p.setStateInformation (bloc.getData(), (int) bloc.getSize());
        EXPECT_EQ (p.parametres.state.getProperty ("abA").toString(), juce::String::fromUTF8 ("a&b\xc3\xa9\xc3\xa9<"));
    }

    // A length beyond the data is cut to the data.
    SonadrinProcessor p;
    const auto bloc = envelopper ("<SONADRIN><PARAM id=\"equilibre\" value=\"7\"/></SONADRIN>", 100000);
    // One byte less also withholds the final zero: the text then ends with the data, and reading
    // must stop there without a terminator.
    p.setStateInformation (bloc.getData(), (int) bloc.getSize() - 1);
    EXPECT_EQ (brut (p, parametres::equilibre), 7.0f);
}

TEST (Memoires, TexteParDefautEtPremierPassageAB)
{
    SonadrinProcessor p;
    EXPECT_EQ (p.instantane(), texteParDefaut);
    EXPECT_EQ (p.memoireActive(), 0);

    // Leaving A stores the live values in "abA"; B has no text yet, so the parameters stay as they
    // are.
    p.choisirMemoire (1);
    EXPECT_EQ (p.parametres.state.getProperty ("abA").toString(), texteParDefaut);
    EXPECT_EQ (p.memoireActive(), 1);
    EXPECT_EQ (brut (p, parametres::resonances), 60.0f); // B starts as a copy of A

    regler (p, parametres::resonances, 30.0f);
    // Each switch first stores the memory being left, here B with its 30, then applies the other
    // one, which brings back 60.
    p.choisirMemoire (0);
    EXPECT_TRUE (p.parametres.state.getProperty ("abB").toString().contains ("resonances=0.300000"));
    EXPECT_EQ (brut (p, parametres::resonances), 60.0f);
    EXPECT_EQ (p.memoireActive(), 0);

    p.choisirMemoire (7); // any non-zero index means B
    EXPECT_EQ (brut (p, parametres::resonances), 30.0f);
    EXPECT_EQ (p.memoireActive(), 1);
}

// Choosing the active memory must return before storing anything: no property is created, and the
// edit in progress stays.
TEST (Memoires, ChoisirLaMemoireActiveNeFaitRien)
{
    SonadrinProcessor p;
    regler (p, parametres::equilibre, 20.0f);
    p.choisirMemoire (0);
    EXPECT_FALSE (p.parametres.state.hasProperty ("abA"));
    EXPECT_FALSE (p.parametres.state.hasProperty ("ab"));
    EXPECT_EQ (brut (p, parametres::equilibre), 20.0f);
}

TEST (Memoires, CopierPuisBasculerGardeLesValeurs)
{
    SonadrinProcessor p;
    regler (p, parametres::resonances, 45.0f);
    regler (p, parametres::bas, 250.0f);
    p.parametres.getParameter (parametres::mode)->setValueNotifyingHost (1.0f);
    p.copierVersAutreMemoire();
    EXPECT_EQ (p.memoireActive(), 0);
    // Copying from A writes B's text alone; A lives in the parameters until the first switch
    // stores it.
    EXPECT_FALSE (p.parametres.state.hasProperty ("abA"));

    const auto avant = p.instantane();
    p.choisirMemoire (1);
    // B now has its own text, so this switch really reads it back, unlike a first switch without a
    // copy.
    EXPECT_EQ (p.instantane(), avant);
    EXPECT_EQ (brut (p, parametres::bas), 250.0f);
}

// The switch is tried in both directions, each time with "retrait" changed after the target memory
// was stored: a text that carried it would bring the old value back.
TEST (Memoires, RetraitJamaisTouche)
{
    SonadrinProcessor p;
    p.copierVersAutreMemoire();
    p.parametres.getParameter (parametres::retrait)->setValueNotifyingHost (1.0f);
    p.choisirMemoire (1);
    EXPECT_EQ (brut (p, parametres::retrait), 1.0f);
    p.parametres.getParameter (parametres::retrait)->setValueNotifyingHost (0.0f);
    p.choisirMemoire (0);
    EXPECT_EQ (brut (p, parametres::retrait), 0.0f);
    EXPECT_FALSE (p.instantane().contains ("retrait"));
}

TEST (Memoires, LesSixDecimalesRendentLesValeursLegales)
{
    // Six decimals are finer than the legal steps: every stored value comes back the same.
    for (float bas : { 20.0f, 316.0f, 999.0f, 1000.0f, 2470.0f, 5000.0f })
        for (float haut : { 1000.0f, 4470.0f, 12350.0f, 20000.0f })
        {
            SonadrinProcessor p;
            regler (p, parametres::bas, bas);
            regler (p, parametres::haut, haut);
            regler (p, parametres::profondeur, 100.0f);
            const auto texte = p.instantane();

            SonadrinProcessor q;
            // Starts from values absent from the texts, so that finding the expected ones proves
            // they were applied.
            regler (q, parametres::bas, 700.0f);
            regler (q, parametres::profondeur, 250.0f);
            q.appliquerInstantane (texte);
            EXPECT_EQ (brut (q, parametres::bas), bas) << texte;
            EXPECT_EQ (brut (q, parametres::haut), haut) << texte;
            EXPECT_EQ (brut (q, parametres::profondeur), 100.0f) << texte;
        }
}

// Unlike the saved state, where an unreadable value takes the default, a snapshot reads it as 0,
// the bottom of the range. An entry without "=" or with an unknown id is skipped, and the ones
// after it still apply.
TEST (Memoires, TextesAbimes)
{
    struct Cas { const char* texte; const char* id; float attendu; };
    const Cas cas[] = {
        { "", parametres::resonances, 50.0f },
        { "resonances", parametres::resonances, 50.0f },          // no "=": nothing to apply
        { "resonances=", parametres::resonances, 0.0f },          // not a number reads as 0
        { "resonances=abc", parametres::resonances, 0.0f },
        { "resonances=nan", parametres::resonances, 0.0f },
        { "resonances=1e30", parametres::resonances, 100.0f },    // clamped to the range
        { "resonances=1e99801086800", parametres::resonances, 0.0f }, // an exponent JUCE would overflow on
        { "resonances=-4", parametres::resonances, 0.0f },
        { "inconnu=0.5;resonances=0.25", parametres::resonances, 25.0f },
        { ";;;resonances=0.75;;", parametres::resonances, 75.0f },
        { "resonances=0.1;resonances=0.9", parametres::resonances, 90.0f }, // text order
        { "bas=0.5", parametres::bas, 316.0f },
        { "resonances=0,250000", parametres::resonances, 25.0f },  // written under a French locale
    };
    for (const auto& c : cas)
    {
        SonadrinProcessor p;
        // 50 tells an entry that was skipped (still 50) from one that was read as 0.
        regler (p, parametres::resonances, 50.0f);
        p.appliquerInstantane (c.texte);
        EXPECT_EQ (brut (p, c.id), c.attendu) << c.texte;
        verifierBornes (p);
    }

    // Ten thousand entries, half of them with unknown ids and the others setting "bas" again and
    // again between 0 and 6 * 0.13 = 0.78: a long text must be read to its end and leave legal
    // values.
    juce::String enorme;
    for (int i = 0; i < 5000; ++i)
        enorme << "bas=" << (i % 7) * 0.13 << ";x" << i << "=1;";
    SonadrinProcessor p;
    p.appliquerInstantane (enorme);
    verifierBornes (p);
}

// A host records automation between the start and the end of a gesture, so each parameter applied
// from a text needs its own pair around its change.
TEST (Memoires, UnGesteParParametre)
{
    struct Ecoute : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changements; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++debuts; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++fins; }
        int debuts = 0, fins = 0, changements = 0;
    };
    SonadrinProcessor p;
    Ecoute ecoute;
    p.addListener (&ecoute);
    // Each of the three known values differs from its default, so each one causes a change; the
    // unknown id must cause no call at all.
    p.appliquerInstantane ("resonances=0.1;equilibre=0.2;inconnu=3;mode=1.0");
    // `ecoute` is destroyed before `p`, which must not keep a pointer to it.
    p.removeListener (&ecoute);
    EXPECT_EQ (ecoute.debuts, 3);
    EXPECT_EQ (ecoute.fins, 3);
    EXPECT_EQ (ecoute.changements, 3);
}

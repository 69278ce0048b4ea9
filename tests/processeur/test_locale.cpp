// Every number the plug-in writes or reads in a text, under a French host's locale.

#include "processeur/parametres/Parametres.h"
#include "processeur/ServicesReseau.h"
#include "processeur/SonadrinProcessor.h"
#include "reseau/Messages.h"
#include "tests/LocaleFrancaise.h"

#include <functional>

namespace parametres = quelmor::parametres;

namespace
{
/** Plain values whose normalised forms are all fractions below one, the case a comma broke. */
const std::pair<const char*, float> reglage[] = {
    { parametres::resonances, 33.0f }, { parametres::equilibre, 47.0f }, { parametres::brillance, -20.0f },
    { parametres::profondeur, 150.0f }, { parametres::bas, 316.0f },     { parametres::haut, 4470.0f },
    { parametres::mode, 1.0f },
};

// Goes the way a host does: setValueNotifyingHost takes a value from 0 to 1, so each plain value
// is converted first. 33 for resonances becomes 0.33, a fraction that a text has to carry with its
// decimal separator.
void regler (SonadrinProcessor& p)
{
    for (const auto& [id, plaine] : reglage)
    {
        auto* parametre = p.parametres.getParameter (id);
        parametre->setValueNotifyingHost (parametre->convertTo0to1 (plaine));
    }
}

// Compares the plain values exactly, with no tolerance: a fraction cut at its separator, or one
// that comes back slightly off, fails here.
void verifier (const SonadrinProcessor& p)
{
    for (const auto& [id, plaine] : reglage)
        EXPECT_EQ (p.parametres.getRawParameterValue (id)->load(), plaine) << id;
}

using Locale = essai::LocaleFrancaise;

TEST_F (Locale, AucunNombreNeChangeSousUneLocaleFrancaise)
{
    const struct
    {
        const char* nom;
        // Each case builds its own processors, so none depends on the one before. A failed ASSERT
        // inside a lambda leaves only that lambda, and the remaining cases still run.
        std::function<void()> essai;
    } cas[] = {
        { "memoires A, B puis A", [] {
             SonadrinProcessor p;
             regler (p);
             // The snapshot holds normalised values with six decimals and a point, whatever the
             // locale: 33 is written 0.330000.
             EXPECT_TRUE (p.instantane().startsWith ("resonances=0.330000;equilibre=0.470000;")) << p.instantane();
             p.choisirMemoire (1);
             p.choisirMemoire (0);
             verifier (p);
         } },
        { "etat sauve puis rendu", [] {
             // Two instances, so that cible can only match the settings by reading them from the
             // saved block.
             SonadrinProcessor source, cible;
             regler (source);
             juce::MemoryBlock etat;
             source.getStateInformation (etat);
             cible.setStateInformation (etat.getData(), (int) etat.getSize());
             verifier (cible);
         } },
        { "etat sans haut ni bas", [] {
             SonadrinProcessor p;
             // Moves the parameters first: otherwise a value left untouched could not be told from
             // one reset to its default.
             regler (p);
             const juce::String xml ("<SONADRIN><PARAM id=\"resonances\" value=\"33\"/></SONADRIN>");
             juce::MemoryOutputStream etat;
             // Built by hand in the layout of JUCE's copyXmlToBinary: two little-endian ints, the
             // second being the text's length in bytes without the closing zero, then the text and
             // that zero.
             etat.writeInt (0x21324356);
             etat.writeInt ((int) xml.getNumBytesAsUTF8());
             etat << xml;
             etat.writeByte (0);
             p.setStateInformation (etat.getData(), (int) etat.getDataSize());
             // Parameters missing from the state take their defaults and do not keep what regler
             // set: 4470 gives way to 20000, 316 to 20 and 150 to 100.
             EXPECT_EQ (p.parametres.getRawParameterValue (parametres::haut)->load(), 20000.0f);
             EXPECT_EQ (p.parametres.getRawParameterValue (parametres::bas)->load(), 20.0f);
             EXPECT_EQ (p.parametres.getRawParameterValue (parametres::profondeur)->load(), 100.0f);
         } },
        { "message parametres", [] {
             SonadrinProcessor p;
             regler (p);
             const auto texte = quelmor::reseau::enTexte (quelmor::reseau::parametres (quelmor::services::listeParametres (p)));
             const auto lu = quelmor::reseau::lire ({ texte.toRawUTF8(), texte.getNumBytesAsUTF8() });
             const auto* liste = lu["parametres"].getArray();
             ASSERT_NE (liste, nullptr) << texte;
             // One entry more than reglage sets, so the loop also covers a parameter that regler
             // left alone.
             ASSERT_EQ (liste->size(), 8) << texte;
             for (const auto& entree : *liste)
             {
                 const auto* parametre = p.parametres.getParameter (entree["id"].toString());
                 ASSERT_NE (parametre, nullptr) << texte;
                 EXPECT_FLOAT_EQ ((float) entree["valeur"], parametre->getValue()) << texte;
                 EXPECT_FLOAT_EQ ((float) entree["brut"], p.parametres.getRawParameterValue (entree["id"].toString())->load()) << texte;
             }
         } },
        { "texte et saisie des frequences", [] {
             SonadrinProcessor p;
             auto* haut = p.parametres.getParameter (parametres::haut);
             EXPECT_EQ (parametres::texteFrequence (12345.0f), "12,345 kHz");
             // Display text is rounded, so it cannot stand in for the value: 4470 Hz shows as 4,5
             // kHz, which reads back as 4500.
             EXPECT_EQ (parametres::texteFrequence (4470.0f), "4,5 kHz");
             EXPECT_EQ (parametres::texteFrequence (1500.0f), "1,5 kHz");
             // Typed text is accepted with a point or a comma; a parser stopping at the separator
             // would give 4000.
             EXPECT_FLOAT_EQ (haut->convertFrom0to1 (haut->getValueForText ("4.5 kHz")), 4500.0f);
             EXPECT_FLOAT_EQ (haut->convertFrom0to1 (haut->getValueForText ("4,5 kHz")), 4500.0f);
         } },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        c.essai();
    }
}
} // namespace

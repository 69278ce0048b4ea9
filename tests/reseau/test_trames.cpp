/*
 * Feeds byte streams to a Decodeur in pieces of chosen sizes, then compares the payloads it yields
 * and the state it ends in. The streams come from the essai helper trame, which can also put a
 * false magic or length in the 8-byte header. A last test goes the other way: reseau::trame builds
 * the frame, and its header and payload are examined separately.
 */
#include "reseau/Messages.h"
#include "reseau/Trames.h"

#include "TramesALaMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reseau = quelmor::reseau;

using essai::lire32;
using essai::magie;
using essai::maximum;
using essai::trame;
using Etat = reseau::Decodeur::Etat;

TEST (Decodeur, DecoupeLeFluxQuelQueSoitLeDecoupage)
{
    const auto a = trame (R"({"type":"piste","piste":"a"})");
    const auto b = trame (R"({"type":"parametres","parametres":[]})");
    const std::string gros (maximum, 'x');
    const auto enteteTropLong = trame ("", magie, maximum + 1); // a header claiming one byte too many

    // morceau is the number of bytes given to each ajouter, and fin is what the last extraire must
    // return. Empty frames yield no payload, and a payload completed before a fault is still
    // delivered.
    const struct
    {
        const char* nom;
        std::string flux;
        size_t morceau;
        std::vector<std::string> charges;
        Etat fin;
    } cas[] = {
        { "UneTrame", a, 4096, { a.substr (8) }, Etat::incomplet },
        { "OctetParOctet", a + b, 1, { a.substr (8), b.substr (8) }, Etat::incomplet },
        { "DeuxDUnCoup", a + b, 4096, { a.substr (8), b.substr (8) }, Etat::incomplet },
        { "CoupeeAuMilieuDeLEntete", a + b.substr (0, 5), 3, { a.substr (8) }, Etat::incomplet },
        { "VideSautee", trame ("") + trame ("") + a, 7, { a.substr (8) }, Etat::incomplet },
        { "TailleMaximum", trame (gros), 65536, { gros }, Etat::incomplet },
        { "UnOctetDeTrop", enteteTropLong + "xyz", 4096, {}, Etat::tropLongue },
        { "LongueurEnorme", trame ("x", magie, 0xFFFFFFFFu), 4096, {}, Etat::tropLongue },
        { "PasNotreProtocole", "GET / HTTP/1.1\r\n\r\n", 4096, {}, Etat::magieFausse },
        { "MagieGrosBoutiste", trame ("{}", 0x4C455551), 4096, {}, Etat::magieFausse },
        { "BonneTramePuisMauvaise", a + trame ("{}", magie + 1) + b, 4096, { a.substr (8) }, Etat::magieFausse },
    };

    for (const auto& c : cas)
    {
        SCOPED_TRACE (c.nom);
        reseau::Decodeur decodeur;
        std::vector<std::string> charges;
        Etat etat = Etat::incomplet;
        // substr shortens the last piece: in CoupeeAuMilieuDeLEntete, 36 + 5 bytes go in as
        // thirteen pieces of 3 and one of 2.
        for (size_t i = 0; i < c.flux.size(); i += c.morceau)
        {
            const auto morceau = c.flux.substr (i, c.morceau);
            decodeur.ajouter (morceau.data(), morceau.size());
            juce::MemoryBlock charge;
            // One piece can complete several frames while extraire hands out one per call, so it
            // is called until it returns another state, which etat keeps.
            while ((etat = decodeur.extraire (charge)) == Etat::charge)
                charges.push_back (charge.toString().toStdString());
        }
        EXPECT_EQ (charges, c.charges);
        EXPECT_EQ (etat, c.fin);

        // A fault is final: a good frame after it is not believed.
        if (c.fin != Etat::incomplet)
        {
            decodeur.ajouter (a.data(), a.size());
            juce::MemoryBlock charge;
            EXPECT_EQ (decodeur.extraire (charge), c.fin);
        }
    }
}

TEST (Decodeur, TrameEmiseParLeChef)
{
    juce::DynamicObject::Ptr o (new juce::DynamicObject());
    o->setProperty ("type", "regler");
    o->setProperty ("parametre", "profondeur");
    o->setProperty ("brut", 150.5);

    const auto t = reseau::trame (juce::var (o.get()));
    const std::string octets (static_cast<const char*> (t.getData()), t.getSize());
    ASSERT_GE (octets.size(), 8u);
    EXPECT_EQ (octets.substr (0, 4), "LEUQ");
    // The length counts the payload alone, without the 8 header bytes.
    EXPECT_EQ (lire32 (octets.data() + 4), octets.size() - 8);

    const auto message = reseau::lire (juce::MemoryBlock (octets.data() + 8, octets.size() - 8));
    EXPECT_EQ (message["type"].toString(), "regler");
    EXPECT_EQ ((double) message["brut"], 150.5);
    // The search covers the header too, so a payload of 266 bytes would fail here: its length
    // contains the byte 10, which is '\n'.
    EXPECT_EQ (octets.find ('\n'), std::string::npos);
}

// Recognising the track: the name rules in their order, the sound's verdict and how the two meet.

#include "autoreglage/mesures/Categorie.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace quelmor::autoreglage
{
// Readable failures: the category's name rather than its bytes.
void PrintTo (Categorie c, std::ostream* os)
{
    // The category's value is the index, so the names must stay in the order of the enum.
    static const char* const noms[] = { "Kick", "CaisseClaire", "CharleyPercus", "Basse", "Sub808",
                                        "VoixLead", "Choeurs", "InstrumentSolo", "AccordsNappes",
                                        "Effets", "Batterie", "Indeterminee", "Bus" };
    *os << noms[(int) c];
}
} // namespace quelmor::autoreglage

using namespace quelmor::autoreglage;

namespace
{
using C = Categorie;

// One row of the name table. The test also derives from attendue what estBus must answer.
struct CasNom
{
    // Accented letters are written as byte escapes, so the row does not depend on how the compiler
    // reads the source file.
    const char* nom; // UTF-8 bytes
    Categorie attendue;
};

// One or more names per rule, in the rules' order; the pairs that two rules could claim show
// which rule comes first.
const CasNom casNoms[] = {
    // Buses, by substring anywhere or by prefix.
    { "Master", C::Bus },
    { "Drum Bus", C::Bus },
    { "FX Bus", C::Bus },
    { "Output 2", C::Bus },
    { "Kick/Snare", C::Bus },
    { "Stereo Out", C::Bus },
    { "ST OUT", C::Bus },
    { "Somme", C::Bus },
    { "Consumer Vox", C::Bus },
    { "Faux Kick", C::Bus },
    { "Stack Gtr", C::Bus },
    { "Subgroup", C::Bus },
    { "Out 1", C::Bus },
    { "Out1", C::Bus },
    { "GRP Keys", C::Bus },
    { "Out", C::Indeterminee },
    { "Outro", C::Indeterminee },

    { "Kick In", C::Kick },
    { "KCK", C::Kick },
    { "Kic 2", C::Kick },
    { "Kick Snare", C::Kick },
    { "Kick Bass", C::Kick },
    { "BD 1", C::Kick },
    { "Big BD", C::Indeterminee },

    { "Snare Top", C::CaisseClaire },
    { "SNR", C::CaisseClaire },
    { "Clap", C::CaisseClaire },
    { "Clp 2", C::CaisseClaire },
    { "Snap", C::CaisseClaire },

    { "Rimshot", C::CaisseClaire },
    { "Perc Rim", C::CaisseClaire },
    { "2rim", C::CaisseClaire },
    { "\xC3\xA9rim", C::CaisseClaire }, // "érim": a byte of é is not a letter
    { "Trim", C::Indeterminee },
    { "Trim Strings", C::AccordsNappes },
    { "Trim Rim", C::CaisseClaire },

    { "SN 01", C::CaisseClaire },

    { "Kit", C::Batterie },
    { "Drum Loop", C::Batterie },
    { "DRM", C::Batterie },
    { "Batterie", C::Batterie },
    { "Break", C::Batterie },
    { "Bass Drum", C::Batterie },
    { "Loop Hat", C::Batterie },

    { "HH", C::CharleyPercus },
    { "H-H", C::CharleyPercus },
    { "Hi-Hat", C::CharleyPercus },
    { "Cymbals", C::CharleyPercus },
    { "Ride", C::CharleyPercus },
    { "Crash", C::CharleyPercus },
    { "Shaker", C::CharleyPercus },
    { "Shk", C::CharleyPercus },
    { "Tambourine", C::CharleyPercus },
    { "Perc 2", C::CharleyPercus },
    { "Congas", C::CharleyPercus },
    { "Bongo", C::CharleyPercus },
    { "Toms", C::CharleyPercus },
    { "808 Hat", C::CharleyPercus },

    { "Sub Bass", C::Sub808 },
    { "808", C::Sub808 },

    { "Synth Bass", C::Basse },
    { "BSS DI", C::Basse },
    { "Bass Vox", C::Basse },

    { "Backing Vocals", C::Choeurs },
    { "Choir", C::Choeurs },
    { "Choeurs", C::Choeurs },
    { "Ch\xC5\x93ur", C::Choeurs },      // "Chœur"
    { "CH\xC5\x92UR", C::Indeterminee }, // "CHŒUR": the capital Œ is not lowered
    { "BVOX", C::Choeurs },
    { "BGV", C::Choeurs },
    { "Adlib", C::Choeurs },
    { "Ad Lib", C::Choeurs },
    { "Harmony", C::Choeurs },

    { "Lead Vox", C::VoixLead },
    { "Voc", C::VoixLead },
    { "Voix", C::VoixLead },
    { "Chant", C::VoixLead },
    { "Rap", C::VoixLead },
    { "Vox FX", C::VoixLead },

    { "Ambience", C::Effets },
    { "FX", C::Effets },
    { "Riser", C::Effets },
    { "Sweep", C::Effets },
    { "Impact", C::Effets },
    { "Noise", C::Effets },
    { "Uplift", C::Effets },
    { "Downlift", C::Effets },
    { "Whoosh", C::Effets },
    { "Atmo", C::Effets },
    { "FX Pad", C::Effets },

    { "Strings", C::AccordsNappes },
    { "Pad", C::AccordsNappes },
    { "Violin", C::AccordsNappes },
    { "Viola", C::AccordsNappes },
    { "Cello", C::AccordsNappes },
    { "Chords", C::AccordsNappes },
    { "Piano", C::AccordsNappes },
    { "PNO", C::AccordsNappes },
    { "Keys", C::AccordsNappes },
    { "Organ", C::AccordsNappes },
    { "Orgue", C::AccordsNappes },
    { "Harp", C::AccordsNappes },
    { "GLSP", C::AccordsNappes },
    { "Glock", C::AccordsNappes },
    { "Bells", C::AccordsNappes },
    { "Orch Hit", C::AccordsNappes },
    { "Rhodes", C::AccordsNappes },
    { "Piano Lead", C::AccordsNappes },

    { "Lead Synth", C::InstrumentSolo },
    { "Trmpt", C::InstrumentSolo },
    { "Trumpet", C::InstrumentSolo },
    { "TRP", C::InstrumentSolo },
    { "Sax", C::InstrumentSolo },
    { "Flute", C::InstrumentSolo },
    { "FlSolo", C::InstrumentSolo },
    { "Solo", C::InstrumentSolo },
    { "GTR", C::InstrumentSolo },
    { "Guitar", C::InstrumentSolo },
    { "Pluck", C::InstrumentSolo },
    { "Brass", C::InstrumentSolo },
    { "BRS", C::InstrumentSolo },
    { "Horn", C::InstrumentSolo },
    { "TBN", C::InstrumentSolo },
    { "Trombone", C::InstrumentSolo },
    { "Melody", C::InstrumentSolo },
    { "Arp", C::InstrumentSolo },

    { "Audio 1", C::Indeterminee },
    { "", C::Indeterminee },
};

// Builds a profile from its six band shares, lowest band first: index 0 is the sub, 1 is 60-150
// Hz, 4 the presence and 5 the highs. The two flags are separate because the functions under test
// do not ask for the same ones: classerSon is content with bandesValides, while decider
// contradicts a name only when both are true.
ProfilTimbre profil (std::array<double, 6> parts, bool valide = true, bool bandesValides = true)
{
    ProfilTimbre p;
    p.valide = valide;
    p.bandesValides = bandesValides;
    p.parts = parts;
    return p;
}

// Profiles whose sound says one thing plainly (shares in dB, 20 Hz … 14 kHz).
const auto grave = profil ({ -1, -8, -20, -30, -40, -40 });     // sub
// The sub stays under its -3 dB threshold and the second band passes its own of -4 dB, so
// classerSon answers Basse.
const auto rond = profil ({ -20, -1, -10, -20, -40, -40 });     // bass
// Presence at -2 and highs at -3 pass their thresholds of -5 and -8 dB; either one would be enough
// for CharleyPercus.
const auto brillant = profil ({ -30, -30, -20, -10, -2, -3 });  // hi-hat
// Its energy sits in the fourth band, which leads to no category, so classerSon answers
// Indeterminee. The sub at -40 does not stand in the way of a voice either, which leaves the
// outcome to the name or the statistics.
const auto medium = profil ({ -40, -40, -20, 0, -20, -40 });    // neither low nor bright

// Five doubles in a row: the compiler will not notice two of them swapped, so keep to the order
// voiced share, pitch, clarity, jump, stable share.
StatistiquesPassage statistiques (double partVoisee, double hauteur, double clarte, double saut, double partStable)
{
    StatistiquesPassage s;
    s.partVoisee = partVoisee;
    s.hauteurMediane = hauteur;
    s.clarteMediane = clarte;
    s.sautMedian = saut;
    s.partStable = partStable;
    return s;
}

// Meets each condition of sembleVoix with some margin: 0.9 voiced for 0.5 required, pitch 200
// between 75 and 1000, clarity 0.95 for 0.88, jump 20 for 5, stable share 0.05 for at most 0.2.
// The voice test below starts from it and moves the values to their limits.
const auto voix = statistiques (0.9, 200.0, 0.95, 20.0, 0.05);
// Voiced, clear and in range like a voice; only the jump of 0.5 and the stable share of 0.95 tell
// it apart.
const auto synthe = statistiques (1.0, 220.0, 0.99, 0.5, 0.95); // steady pitch, perfectly periodic
// A voiced share of 0.1 rules out a voice and lets a bright sound count as a hi-hat.
const auto bruit = statistiques (0.1, 0.0, 0.0, 0.0, 1.0);
// Clarity 0.5 is its only failing condition. Its voiced share of 0.8 still keeps an unnamed bright
// sound from being called a hi-hat.
const auto voiseSansVoix = statistiques (0.8, 300.0, 0.5, 20.0, 0.05); // pitched but not clear enough
} // namespace

// Checks the table row by row. Where two rules could claim a name, the expected category records
// which one wins: "Bass Drum" is Batterie and not Basse, "Kick Snare" is Kick, yet "Kick/Snare" is
// Bus. Moving a rule in classerNom should therefore show here.
TEST (Categorie, ClasserNomSuitLaPremiereRegle)
{
    for (const auto& cas : casNoms)
    {
        // Decoded explicitly, since JUCE's constructor from a plain char pointer expects ASCII
        // only.
        const auto nom = juce::String::fromUTF8 (cas.nom);
        SCOPED_TRACE (cas.nom);
        EXPECT_EQ (classerNom (nom), cas.attendue);
        // Each row that is not a bus also checks that estBus answers false.
        EXPECT_EQ (estBus (nom), cas.attendue == C::Bus);
    }
}

// Compares one name byte by byte, because of its œ, and one as plain text.
TEST (Categorie, NomsAffiches)
{
    EXPECT_STREQ (nomAffiche (C::Choeurs).toRawUTF8(), "ch\xC5\x93urs");
    EXPECT_EQ (nomAffiche (C::CharleyPercus), "charley / percus");
    // These three have no name to show, so whoever displays a category must expect an empty text.
    for (auto c : { C::VoixLead, C::Indeterminee, C::Bus })
        EXPECT_TRUE (nomAffiche (c).isEmpty()) << nomAffiche (c);
}

// Places a profile on each threshold and then 0.1 dB above it: the limits are strict, so a share
// exactly at -4, -5 or -8 dB does not count. Two rows put low and bright bands together to fix the
// order: with the sub at -2 and the presence and highs at 0, the answer is Sub808, because the low
// end is looked at first.
TEST (Categorie, ClasserSonAuxSeuils)
{
    const struct
    {
        const char* quoi;
        // Bands that a row is not about stay at -40 dB, far under every threshold used here. A 0
        // in the fourth band gives the profile a loudest band that decides nothing.
        ProfilTimbre profil;
        Categorie attendue;
    } cas[] = {
        { "bandes vides", profil ({ 0, -40, -40, -40, -40, -40 }, true, false), C::Indeterminee },
        { "rien ne ressort", profil ({ -40, -40, -40, 0, -40, -40 }), C::Indeterminee },
        { "sub au-dessus de -3", profil ({ -2.9, -40, -40, -40, -40, -40 }), C::Sub808 },
        { "sub a -3: basse", profil ({ -3, -40, -40, -40, -40, -40 }), C::Basse },
        { "graves a -4", profil ({ -4, -4, -40, 0, -40, -40 }), C::Indeterminee },
        { "60-150 au-dessus de -4", profil ({ -40, -3.9, -40, -40, -40, -40 }), C::Basse },
        { "aigus a -8", profil ({ -40, -40, -40, 0, -40, -8 }), C::Indeterminee },
        { "aigus au-dessus de -8", profil ({ -40, -40, -40, 0, -40, -7.9 }), C::CharleyPercus },
        { "presence a -5", profil ({ -40, -40, -40, 0, -5, -40 }), C::Indeterminee },
        { "presence au-dessus de -5", profil ({ -40, -40, -40, 0, -4.9, -40 }), C::CharleyPercus },
        { "sub avant brillance", profil ({ -2, -40, -40, -40, 0, 0 }), C::Sub808 },
        { "basse avant brillance", profil ({ -40, -1, -40, -40, 0, 0 }), C::Basse },
        { "sans sonie, les bandes suffisent", profil ({ -1, -40, -40, -40, -40, -40 }, false), C::Sub808 },
    };

    for (const auto& c : cas)
        EXPECT_EQ (classerSon (c.profil), c.attendue) << c.quoi;
}

// Starts from a passage that passes as a voice and moves one value to its limit, then just past
// it. The limits on the statistics are inclusive: 0.5 voiced passes and 0.49 fails. The one on the
// sub is not: -15 dB fails and -15.1 passes. The last row changes two fields, to show that a loud
// sub is ignored when the bands are not valid.
TEST (Categorie, SembleVoixChaqueConditionEnDefaut)
{
    using Changer = std::function<void (StatistiquesPassage&, ProfilTimbre&)>;
    const struct
    {
        const char* quoi;
        // Applied to the row's own copies; a lambda takes as auto& the argument it leaves alone.
        Changer changer;
        bool attendu;
    } cas[] = {
        { "telle quelle", [] (auto&, auto&) {}, true },
        { "voisee a 0.5", [] (auto& s, auto&) { s.partVoisee = 0.5; }, true },
        { "voisee sous 0.5", [] (auto& s, auto&) { s.partVoisee = 0.49; }, false },
        { "hauteur a 75", [] (auto& s, auto&) { s.hauteurMediane = 75.0; }, true },
        { "hauteur sous 75", [] (auto& s, auto&) { s.hauteurMediane = 74.9; }, false },
        { "hauteur a 1000", [] (auto& s, auto&) { s.hauteurMediane = 1000.0; }, true },
        { "hauteur au-dessus de 1000", [] (auto& s, auto&) { s.hauteurMediane = 1000.1; }, false },
        { "clarte a 0.88", [] (auto& s, auto&) { s.clarteMediane = 0.88; }, true },
        { "clarte sous 0.88", [] (auto& s, auto&) { s.clarteMediane = 0.87; }, false },
        { "saut a 5", [] (auto& s, auto&) { s.sautMedian = 5.0; }, true },
        { "saut sous 5", [] (auto& s, auto&) { s.sautMedian = 4.9; }, false },
        { "stable a 0.2", [] (auto& s, auto&) { s.partStable = 0.2; }, true },
        { "stable au-dessus de 0.2", [] (auto& s, auto&) { s.partStable = 0.21; }, false },
        { "sub a -15", [] (auto&, auto& p) { p.parts[0] = -15.0; }, false },
        { "sub sous -15", [] (auto&, auto& p) { p.parts[0] = -15.1; }, true },
        { "sub fort, bandes vides", [] (auto&, auto& p) { p.parts[0] = 0.0; p.bandesValides = false; }, true },
    };

    for (const auto& c : cas)
    {
        // Fresh copies for each row, so that one change does not carry over to the next.
        auto s = voix;
        auto p = medium;
        c.changer (s, p);
        EXPECT_EQ (sembleVoix (s, p), c.attendu) << c.quoi;
    }
}

// Covers both paths of decider. A recognised name is kept unless the sound contradicts it, and
// then classerSon alone answers: "Kick" over voix and medium gives Indeterminee, although the same
// sound without a name gives VoixLead. Without a usable name, a voice is tried first, then the
// bands.
TEST (Categorie, DeciderEntreNomEtSon)
{
    // The limits for keeping a name are inclusive: "Kick" stands with 60-150 Hz at -12 dB and
    // falls at -12.1, "Hi-Hat" stands with the presence at -15 and falls at -15.1. "Voix",
    // "Snare", "Bass Drum" and "Strings" stand here even over a profile that does not suit them.
    // Without a name, a bright sound is a hi-hat only below a voiced share of 0.5: 0.49 gives
    // CharleyPercus, 0.5 gives Indeterminee. A low sound is not held to that, as "Drum Bus" over
    // voiseSansVoix and rond shows with Basse.
    const struct
    {
        const char* nom;
        StatistiquesPassage stats;
        ProfilTimbre profil;
        Categorie attendue;
    } cas[] = {
        // A recognised name stands unless a usable profile lacks what it promises.
        { "Kick", bruit, grave, C::Kick },
        { "Kick", voix, medium, C::Indeterminee },
        { "Kick", voiseSansVoix, brillant, C::CharleyPercus },
        { "Kick", bruit, profil ({ -40, -12, -20, 0, -20, -40 }), C::Kick },
        { "Kick", bruit, profil ({ -40, -12.1, -20, 0, -20, -40 }), C::Indeterminee },
        { "Kick", voix, profil (medium.parts, false, true), C::Kick },
        { "Kick", voix, profil (medium.parts, true, false), C::Kick },
        { "Bass", bruit, brillant, C::CharleyPercus },
        { "Sub Bass", bruit, rond, C::Sub808 },
        { "Sub Bass", bruit, medium, C::Indeterminee },
        { "Hi-Hat", bruit, brillant, C::CharleyPercus },
        { "Hi-Hat", bruit, grave, C::Sub808 },
        { "Hi-Hat", bruit, profil ({ -40, -40, -20, 0, -15, -40 }), C::CharleyPercus },
        { "Hi-Hat", bruit, profil ({ -40, -40, -20, 0, -15.1, -40 }), C::Indeterminee },
        { "Voix", synthe, grave, C::VoixLead },
        { "Snare", bruit, grave, C::CaisseClaire },
        { "Bass Drum", bruit, medium, C::Batterie },
        { "Strings", bruit, brillant, C::AccordsNappes },

        // No name, an unknown one or a bus: the sound decides.
        { "", voix, medium, C::VoixLead },
        { "", bruit, brillant, C::CharleyPercus },
        { "", voiseSansVoix, brillant, C::Indeterminee },
        { "", statistiques (0.5, 0, 0, 0, 1), brillant, C::Indeterminee },
        { "", statistiques (0.49, 0, 0, 0, 1), brillant, C::CharleyPercus },
        { "", synthe, grave, C::Sub808 },
        { "", voix, grave, C::Sub808 },
        { "Audio 1", voix, medium, C::VoixLead },
        { "Master", voix, medium, C::VoixLead },
        { "Drum Bus", bruit, brillant, C::CharleyPercus },
        { "Drum Bus", bruit, profil (brillant.parts, false, true), C::CharleyPercus },
        { "Drum Bus", voiseSansVoix, rond, C::Basse },
    };

    for (const auto& c : cas)
        EXPECT_EQ (decider (juce::String::fromUTF8 (c.nom), c.stats, c.profil), c.attendue) << c.nom;
}

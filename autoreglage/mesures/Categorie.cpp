/*
 * Decides what kind of track is playing from its name, its pitch statistics and the share of
 * energy in its bands. `decider` ties the rest together: it tries the name first and, when that
 * says nothing or says bus, asks whether the passage behaves like a voice and then which bands
 * dominate. A recognised name stands unless the sound clearly lacks the bands that name implies.
 * Names are compared as lowered bytes against keyword tables, and the order in which the tables
 * are tried is part of the result. The functions keep no state.
 */
#include "autoreglage/mesures/Categorie.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace quelmor::autoreglage
{
namespace
{
// Keywords are raw UTF-8 bytes of lowered names; "\xC5\x93" is the œ of "chœur".
constexpr const char* motsBusDedans[] = { "st out", "stereo out", "master", "/", "bus", "aux", "somme", "sum", "stack", "group" };
// Matched at the start of the name alone: "Out 3" is a bus, "Shout 2" is not.
constexpr const char* motsBusDebut[] = { "out ", "out1", "output", "grp", "fx bus" };

constexpr const char* motsKick[] = { "kick", "kck", "kic" };
constexpr const char* motsCaisseClaire[] = { "snare", "snr", "clap", "clp", "snap" };
constexpr const char* motsBatterie[] = { "kit", "drum", "drm", "batterie", "loop", "break" };
constexpr const char* motsCharleyPercus[] = { "hh", "h-h", "hat", "cym", "ride", "crash", "shak",
                                              "shk", "tamb", "perc", "conga", "bongo", "toms" };
// Tried before the bass words, so "Sub Bass" is a sub, but after the kick words, so "808 Kick" is
// a kick.
constexpr const char* motsSub808[] = { "sub", "808" };
constexpr const char* motsBasse[] = { "bass", "bss" };
// Tried before the lead voice words: "Back Vox" matches "back" here and so does not become a lead.
// In the œ entry the escape ends at "u", which is not a hexadecimal digit; a letter from a to f
// right after \x93 would be read as part of it.
constexpr const char* motsChoeurs[] = { "choir", "choeur", "ch\xC5\x93ur", "bvox", "bgv", "back", "adlib", "ad lib", "harmo" };
// Tried before the solo instrument words, so "Lead Vocal" is a voice although it also contains
// "lead".
constexpr const char* motsVoixLead[] = { "vox", "voc", "voix", "vocal", "chant", "rap" };
constexpr const char* motsEffets[] = { "fx", "riser", "sweep", "impact", "noise",
                                       "uplift", "downlift", "whoosh", "atmo", "amb" };
constexpr const char* motsAccordsNappes[] = { "pad", "string", "str", "violin", "viol", "cello",
                                              "chord", "piano", "pno", "keys", "organ", "orgue",
                                              "harp", "glsp", "glock", "bell", "orch", "rhodes" };
constexpr const char* motsInstrumentSolo[] = { "lead", "trmpt", "trump", "trp", "sax", "flute",
                                               "flsolo", "solo", "gtr", "guit", "pluck", "brass",
                                               "brs", "horn", "tbn", "trombone", "melo", "arp" };

/** The name's UTF-8 bytes with only 'A' … 'Z' lowered: accented capitals keep their bytes. */
std::string minuscules (const juce::String& nom)
{
    std::string octets (nom.toRawUTF8());
    // Working byte by byte leaves accented letters whole, because the bytes of a multi-byte UTF-8
    // character all lie outside 'A' … 'Z'.
    for (auto& c : octets)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');
    return octets;
}

// The C locale's isalpha, without depending on the locale in force.
bool estLettre (char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// With a start position of 0, rfind tests that one place and does not search the rest of the text.
bool commencePar (const std::string& texte, const char* mot) { return texte.rfind (mot, 0) == 0; }

template <std::size_t n>
bool contientUn (const std::string& texte, const char* const (&mots)[n])
{
    return std::any_of (mots, mots + n, [&] (const char* mot) { return texte.find (mot) != std::string::npos; });
}

template <std::size_t n>
bool commenceParUn (const std::string& texte, const char* const (&mots)[n])
{
    return std::any_of (mots, mots + n, [&] (const char* mot) { return commencePar (texte, mot); });
}

bool estBusMinuscule (const std::string& nom) { return contientUn (nom, motsBusDedans) || commenceParUn (nom, motsBusDebut); }

/** "rim" starting a word: Rimshot, Perc Rim, but not Trim. */
bool rimEnDebutDeMot (const std::string& nom)
{
    if (nom.size() < 3)
        return false;
    // A match inside a word does not end the search: in "trim rim" the one at 1 follows a letter,
    // and the one at 5 follows a space and counts.
    for (auto pos = nom.find ("rim"); pos != std::string::npos; pos = nom.find ("rim", pos + 1))
        if (pos == 0 || ! estLettre (nom[pos - 1]))
            return true;
    return false;
}

// classerSon: shares of the energy in dB.
constexpr double partSubMin = -3.0;            // 20 – 60 Hz above this: sub
constexpr double partBasseMin = -4.0;          // 20 – 150 Hz band above this: bass
constexpr double partAiguMin = -8.0;           // 6 – 14 kHz above this: bright
constexpr double partPresenceMin = -5.0;       // 2 – 6 kHz above this: bright

// sembleVoix.
constexpr double partVoiseeMajoritaire = 0.5;  // also what makes a bright passage "mostly voiced"
constexpr double hauteurVoixMin = 75.0;        // Hz
constexpr double hauteurVoixMax = 1000.0;      // Hz
constexpr double clarteVoixMin = 0.88;
constexpr double sautVoixMin = 5.0;            // cents: the pitch moves
constexpr double partStableVoixMax = 0.2;      // at most this share of steady steps: a synthesiser holds its pitch
constexpr double partSubVoixMax = -15.0;       // dB below 60 Hz

// decider: a name is overridden only when the sound lacks what it promises.
constexpr double basManquant = -12.0;          // dB, best of the two low bands
constexpr double hautManquant = -15.0;         // dB, best of the two high bands

// The stronger band, not the sum of the two: −5 and −6 dB give −5, which stays under
// `partBasseMin`.
double partBas (const ProfilTimbre& profil) { return std::max (profil.parts[0], profil.parts[1]); }
double partHaut (const ProfilTimbre& profil) { return std::max (profil.parts[4], profil.parts[5]); }

// Needs a valid profile; without one the name stands. A kick at −14 and −13 dB is contradicted,
// since its better low band is under −12, while a single band at −10 dB is enough to keep it.
// Names outside these four categories cannot be contradicted.
bool contreditLeNom (Categorie nom, const ProfilTimbre& profil)
{
    if (! (profil.valide && profil.bandesValides))
        return false;
    if (nom == Categorie::Kick || nom == Categorie::Basse || nom == Categorie::Sub808)
        return partBas (profil) < basManquant;
    if (nom == Categorie::CharleyPercus)
        return partHaut (profil) < hautManquant;
    return false;
}
} // namespace

juce::String nomAffiche (Categorie categorie)
{
    switch (categorie)
    {
        case Categorie::Kick:           return "kick";
        case Categorie::CaisseClaire:   return "caisse claire";
        case Categorie::CharleyPercus:  return "charley / percus";
        case Categorie::Basse:          return "basse";
        case Categorie::Sub808:         return "sub / 808";
        // Built with fromUTF8 because juce::String's plain char constructor expects ASCII.
        case Categorie::Choeurs:        return juce::String::fromUTF8 ("ch\xC5\x93urs");
        case Categorie::InstrumentSolo: return "instrument solo";
        case Categorie::AccordsNappes:  return "accords / nappes";
        case Categorie::Effets:         return "effets";
        case Categorie::Batterie:       return "batterie";
        // These three share the empty name. The switch has no default, so a compiler that checks
        // enum switches can point out a category added without a name.
        case Categorie::VoixLead:
        case Categorie::Indeterminee:
        case Categorie::Bus:            break;
    }
    return {};
}

bool estCategorieVoix (Categorie categorie) { return categorie == Categorie::VoixLead || categorie == Categorie::Choeurs; }

bool estBus (const juce::String& nom) { return estBusMinuscule (minuscules (nom)); }

Categorie classerNom (const juce::String& nomPiste)
{
    // The first rule that matches decides, so the order below matters: Bass Drum is a kit.
    const auto nom = minuscules (nomPiste);
    // Comes first so that "Kick Bus" is a bus and is then judged by its sound.
    if (estBusMinuscule (nom))                  return Categorie::Bus;
    if (contientUn (nom, motsKick))             return Categorie::Kick;
    // "bd" and, further down, "sn" count at the start alone; two letters would turn up inside too
    // many other words.
    if (commencePar (nom, "bd"))                return Categorie::Kick;
    if (contientUn (nom, motsCaisseClaire))     return Categorie::CaisseClaire;
    if (rimEnDebutDeMot (nom))                  return Categorie::CaisseClaire;
    if (commencePar (nom, "sn"))                return Categorie::CaisseClaire;
    if (contientUn (nom, motsBatterie))         return Categorie::Batterie;
    if (contientUn (nom, motsCharleyPercus))    return Categorie::CharleyPercus;
    if (contientUn (nom, motsSub808))           return Categorie::Sub808;
    if (contientUn (nom, motsBasse))            return Categorie::Basse;
    if (contientUn (nom, motsChoeurs))          return Categorie::Choeurs;
    if (contientUn (nom, motsVoixLead))         return Categorie::VoixLead;
    if (contientUn (nom, motsEffets))           return Categorie::Effets;
    if (contientUn (nom, motsAccordsNappes))    return Categorie::AccordsNappes;
    if (contientUn (nom, motsInstrumentSolo))   return Categorie::InstrumentSolo;
    return Categorie::Indeterminee;
}

Categorie classerSon (const ProfilTimbre& profil)
{
    // Without valid bands the shares mean nothing, so no threshold is tried.
    if (! profil.bandesValides)
        return Categorie::Indeterminee;
    // Sub comes before bass because a strong lowest band passes both tests: −2 dB is a sub, while
    // −3.5 dB misses this threshold and falls to bass.
    if (profil.parts[0] > partSubMin)
        return Categorie::Sub808;
    if (partBas (profil) > partBasseMin)
        return Categorie::Basse;
    if (profil.parts[5] > partAiguMin || profil.parts[4] > partPresenceMin)
        return Categorie::CharleyPercus;
    return Categorie::Indeterminee;
}

bool sembleVoix (const StatistiquesPassage& stats, const ProfilTimbre& profil)
{
    // Every condition must hold. A median of 220 Hz, clarity 0.92, steps of 12 cents and 5 %
    // steady steps passes if half the frames are voiced and the lowest band is under −15 dB. A
    // passage without voiced frames fails at the first test. With invalid bands the low-end
    // condition is dropped rather than failed.
    return stats.partVoisee >= partVoiseeMajoritaire
        && stats.hauteurMediane >= hauteurVoixMin && stats.hauteurMediane <= hauteurVoixMax
        && stats.clarteMediane >= clarteVoixMin
        && stats.sautMedian >= sautVoixMin
        && stats.partStable <= partStableVoixMax
        && (! profil.bandesValides || profil.parts[0] < partSubVoixMax);
}

Categorie decider (const juce::String& nom, const StatistiquesPassage& stats, const ProfilTimbre& profil)
{
    const auto parNom = nom.isEmpty() ? Categorie::Indeterminee : classerNom (nom);

    // A bus name says nothing about the content, so it takes the same path as an unknown one.
    // Nothing below returns `Bus`, which keeps it from being the final answer.
    if (parNom == Categorie::Indeterminee || parNom == Categorie::Bus)
    {
        // Asked before the bands: a voice with a strong 2 – 6 kHz band would otherwise be taken
        // for a bright sound and end as undetermined.
        if (sembleVoix (stats, profil))
            return Categorie::VoixLead;
        const auto parSon = classerSon (profil);
        // Something bright but mostly pitched is not a hi-hat.
        if (parSon == Categorie::CharleyPercus && stats.partVoisee >= partVoiseeMajoritaire)
            return Categorie::Indeterminee;
        return parSon;
    }

    // After a contradiction the sound cannot lead back to the same family: a kick with both low
    // bands under −12 dB is beyond the sub and bass thresholds, so it becomes bright percussion or
    // undetermined.
    return contreditLeNom (parNom, profil) ? classerSon (profil) : parNom;
}
} // namespace quelmor::autoreglage

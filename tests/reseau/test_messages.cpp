/*
 * Checks the JSON messages in both directions. Those made by bonjour, parametres and piste go
 * through enTexte, then charge wraps the text as a payload and lire parses it again, so member
 * order and values can be compared. Payloads that cannot be accepted must come back from lire as a
 * void var. What lire accepts goes on to traiter, watched through recording callbacks placed in
 * Regleurs.
 */
#include "reseau/Messages.h"
#include "commun/Version.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace reseau = quelmor::reseau;

namespace
{
juce::MemoryBlock charge (const std::string& octets) { return { octets.data(), octets.size() }; }

/** The names of an object's members, in order. */
std::vector<juce::String> membres (const juce::var& objet)
{
    std::vector<juce::String> noms;
    // objet must hold an object: getDynamicObject gives null for other values, and the result is
    // dereferenced. Properties come in insertion order, which lets the tests compare order.
    for (const auto& p : objet.getDynamicObject()->getProperties())
        noms.push_back (p.name.toString());
    return noms;
}
} // namespace

TEST (Messages, BonjourSurUneLigneDansLOrdre)
{
    const reseau::Identite identite { "0123456789abcdef0123456789abcdef", "Sonadrin", "plugin", quelmor::version, "Hote" };
    const auto message = reseau::bonjour (identite, {}, juce::Array<juce::var> { 1, 2 });
    const auto texte = reseau::enTexte (message);

    EXPECT_FALSE (texte.containsAnyOf ("\r\n")) << texte;
    // Either spacing after the colon passes; what matters is that type comes first.
    EXPECT_TRUE (texte.startsWith ("{\"type\": \"bonjour\"") || texte.startsWith ("{\"type\":\"bonjour\"")) << texte;

    const auto relu = reseau::lire (charge (texte.toStdString()));
    const std::vector<juce::String> attendu { "type", "id", "plugin", "role", "version", "piste", "logiciel", "parametres" };
    EXPECT_EQ (membres (relu), attendu);
    EXPECT_EQ (relu["piste"].toString(), ""); // an empty track name is still sent
    EXPECT_EQ (relu["parametres"].size(), 2);

    EXPECT_EQ (membres (reseau::parametres (juce::Array<juce::var>())), (std::vector<juce::String> { "type", "parametres" }));
    EXPECT_EQ (membres (reseau::piste ("Voix lead")), (std::vector<juce::String> { "type", "piste" }));
}

// A track name comes back from the text as it went in, whatever its characters: past U+FFFF
// (which JUCE's own escapes would split into two surrogates), controls, quotes, and even an
// unpaired surrogate that a host's UTF-16 may hold.
TEST (Messages, NomDePisteReluALIdentique)
{
    // The final 0 ends the string for CharPointer_UTF32. The 'b' after the high surrogate 0xD800
    // cannot complete a pair.
    const juce::juce_wchar seul[] = { 'a', 0xD800, 'b', 0 };
    for (const auto& nom : { juce::String::fromUTF8 ("\xF0\x9F\x8E\xA4 Vox \xC3\xA9"), juce::String ("\"\\\n\t/\x7F"),
                             juce::String (juce::CharPointer_UTF32 (seul)) })
    {
        const auto texte = reseau::enTexte (reseau::piste (nom)).toStdString();
        EXPECT_EQ (reseau::lire (charge (texte))["piste"].toString(), nom) << texte;
    }
}

TEST (Messages, ChargesQuiNeSontPasDesObjets)
{
    // The last case has the form of a complete object, so only its byte C0, which never occurs in
    // valid UTF-8, gives a reason to refuse it.
    for (const std::string octets : { "", "3", "[1,2]", "\"regler\"", "{\"type\":", "nul", "\xE0\x81\xBE{}",
                                      "{\"type\":\"regler\",\"parametre\":\"\xC0\xAF\"}" })
        EXPECT_TRUE (reseau::lire (charge (octets)).isVoid()) << octets;
    EXPECT_NE (reseau::lire (charge ("{\"type\":\"bienvenue\"}")).getDynamicObject(), nullptr);
}

TEST (Messages, Regler)
{
    struct Cas { const char* json; const char* appel; float valeur; };
    // An empty appel means that neither callback may run. brut wins when both members are present,
    // so 150 arrives and 0.1 is ignored; a null brut counts as absent, and 0.25 goes to normalise.
    // Text such as "abc" counts as present and gives 0. Values are passed on unclamped, as the
    // normalised 2 shows.
    const Cas cas[] = {
        { R"({"type":"regler","parametre":"profondeur","brut":500})", "brut", 500.0f },
        { R"({"type":"regler","parametre":"profondeur","valeur":2})", "normalise", 2.0f },
        { R"({"type":"regler","parametre":"profondeur","brut":150,"valeur":0.1})", "brut", 150.0f },
        { R"({"type":"regler","parametre":"profondeur","brut":null,"valeur":0.25})", "normalise", 0.25f },
        { R"({"type":"regler","parametre":"profondeur","brut":"abc"})", "brut", 0.0f },
        { R"({"type":"regler","parametre":"profondeur"})", "normalise", 0.0f },
        { R"({"type":"bienvenue"})", "", 0.0f },
        { R"({"type":"autre","parametre":"profondeur","brut":1})", "", 0.0f },
        { R"({"parametre":"profondeur","brut":1})", "", 0.0f },
    };

    for (const auto& c : cas)
    {
        juce::String appel, id;
        float valeur = -1.0f;
        reseau::Regleurs regleurs;
        regleurs.brut = [&] (const juce::String& i, float v) { appel = "brut", id = i, valeur = v; };
        regleurs.normalise = [&] (const juce::String& i, float v) { appel = "normalise", id = i, valeur = v; };

        reseau::traiter (reseau::lire (charge (c.json)), regleurs);
        EXPECT_EQ (appel, c.appel) << c.json;
        if (appel.isNotEmpty())
        {
            EXPECT_EQ (id, "profondeur") << c.json;
            // Exact comparison works because each expected value, such as 0.25 or 150, has an
            // exact float form.
            EXPECT_EQ (valeur, c.valeur) << c.json;
        }
    }
}

// JUCE's number reader overflows its integers on these (undefined behaviour, which the sanitizer
// tree stops at), and its JSON reader recurses once per level: such a payload is refused, a text
// value sets nothing. Long fractions, integers of the sizes the member writes and the nesting of
// the messages are read.
TEST (Messages, CeQueJuceNeLitPasSansDanger)
{
    // profond (2) gives {"type":[[]]}, so the arrays sit one level inside the object.
    const auto profond = [] (int niveaux) { return "{\"type\":" + std::string ((size_t) niveaux, '[') + std::string ((size_t) niveaux, ']') + "}"; };
    // The last case has the same kind of digits inside quotes and must be read, so the number
    // check has to leave strings alone.
    const struct { std::string json; bool lu; } cas[] = {
        { profond (100000), false },
        { profond (31), true },
        { R"({"type":"regler","parametre":"bas","brut":99999999999999999999})", false },
        { R"({"type":88888888888888888888888888888888888888})", false },
        { R"({"type":"regler","parametre":"bas","brut":1e9999999999})", false },
        { R"({"type":"regler","parametre":"bas","brut":-.9999999999999999999999})", false },
        { R"({"type":"regler","parametre":"bas","brut":0.30000000000000004})", true },
        { R"({"type":"regler","parametre":"bas","brut":1.5e-300,"pas":2147483647})", true },
        { R"({"type":"piste","piste":"99999999999999999999 e9999999999"})", true },
    };
    for (const auto& c : cas)
        EXPECT_EQ (reseau::lire (charge (c.json)).isVoid(), ! c.lu) << c.json.substr (0, 80);

    float valeur = 0.0f;
    int appels = 0;
    const reseau::Regleurs regleurs { [&] (const juce::String&, float v) { valeur = v, ++appels; }, nullptr };
    reseau::traiter (reseau::lire (charge (R"({"type":"regler","parametre":"bas","brut":"1e9999999999"})")), regleurs);
    // The quoted number passes lire as a string, and the callback still runs once, with NaN, which
    // a callback therefore has to expect. The next check uses isnan because NaN equals nothing,
    // itself included.
    EXPECT_EQ (appels, 1);
    EXPECT_TRUE (std::isnan (valeur));
}

TEST (Messages, IdentifiantsAleatoiresVersion4)
{
    const auto a = reseau::nouvelIdentifiant(), b = reseau::nouvelIdentifiant();
    EXPECT_NE (a, b);
    for (const auto& id : { a, b })
    {
        EXPECT_EQ (id.length(), 32) << id;
        EXPECT_TRUE (id.containsOnly ("0123456789abcdef")) << id;
        // With no hyphens, the version digit of a UUID follows the first 8 + 4 digits, at index
        // 12.
        EXPECT_EQ (id[12], '4') << id;
    }
}

// The user's guide and the tools' manual pages against what they describe: the options and the
// commands that the built tools' help lists, and the parameters of a real processor. A new option,
// command or parameter that a document leaves out fails here, and so does a page that troff warns
// about or a link of the guide that leads nowhere.

#include "commun/Version.h"
#include "processeur/SonadrinProcessor.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
using Mots = std::set<std::string>;
constexpr auto nulle = std::string::npos;

juce::File fichier (const char* chemin) { return juce::File (juce::CharPointer_UTF8 (chemin)); }

std::string lireFichier (const char* chemin)
{
    EXPECT_TRUE (fichier (chemin).existsAsFile()) << chemin;
    return fichier (chemin).loadFileAsString().toStdString();
}

struct Execution
{
    int code = -1;
    std::string sortie;
};

Execution executer (const juce::StringArray& commande, int flux = juce::ChildProcess::wantStdOut)
{
    juce::ChildProcess p;
    if (! p.start (commande, flux))
        return {};
    Execution e;
    e.sortie = p.readAllProcessOutput().toStdString();
    e.code = (int) p.getExitCode();
    return e;
}

std::vector<std::string> lignes (const std::string& texte)
{
    std::vector<std::string> l;
    size_t debut = 0;
    for (size_t fin; (fin = texte.find ('\n', debut)) != nulle; debut = fin + 1)
        l.push_back (texte.substr (debut, fin - debut));
    l.push_back (texte.substr (debut));
    return l;
}

/** What goes on in a word, an option or an identifier: ASCII letters and digits, '-', '_' and
    the bytes of accented letters. So "-h" is not found inside "--help", nor "aide" in "--aide". */
bool dansUnMot (char c)
{
    const auto u = (unsigned char) c;
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_'
        || u >= 0x80;
}

bool contientMot (const std::string& texte, const std::string& mot)
{
    for (auto p = texte.find (mot); p != nulle; p = texte.find (mot, p + 1))
    {
        const auto fin = p + mot.size();
        if ((p == 0 || ! dansUnMot (texte[p - 1])) && (fin == texte.size() || ! dansUnMot (texte[fin])))
            return true;
    }
    return false;
}

/** Blanks, line ends and French typography's non-breaking spaces, each run made one space. */
std::string espacesSimples (const std::string& texte)
{
    std::string r;
    for (size_t i = 0; i < texte.size();)
    {
        size_t blanc = 0;
        if (texte[i] == ' ' || texte[i] == '\n' || texte[i] == '\t')
            blanc = 1;
        else if (texte.compare (i, 2, "\xc2\xa0") == 0)
            blanc = 2;
        else if (texte.compare (i, 3, "\xe2\x80\xaf") == 0)
            blanc = 3;

        if (blanc == 0)
            r += texte[i++];
        else
        {
            if (r.empty() || r.back() != ' ')
                r += ' ';
            i += blanc;
        }
    }
    return r;
}

// What the tools' help lists -----------------------------------------------------------------

/** The "-x" and "--xxx" words of a text, not the "-chef" of "sonadrin-chef". */
Mots options (const std::string& texte)
{
    static const std::regex option (R"((^|[\s,\[|])(--?[a-z][a-z0-9-]*))");
    Mots trouvees;
    for (std::sregex_iterator i (texte.begin(), texte.end(), option), fin; i != fin; ++i)
        trouvees.insert ((*i)[2]);
    return trouvees;
}

/** The left column of a help line: up to the two blanks before its description. */
std::string colonneGauche (const std::string& ligne)
{
    const auto debut = ligne.find_first_not_of (' ');
    return debut == nulle ? std::string() : ligne.substr (0, ligne.find ("  ", debut));
}

/** sonadrin-rendu's options: every option word in the left column of its option lines. */
Mots optionsDuRendu (const std::string& aide)
{
    Mots trouvees;
    for (const auto& l : lignes (aide))
        if (l.rfind ("  -", 0) == 0)
            trouvees.merge (options (colonneGauche (l)));
    return trouvees;
}

/** sonadrin-chef's options, from its usage line. */
Mots optionsDuChef (const std::string& aide)
{
    for (const auto& l : lignes (aide))
        if (l.rfind ("Usage", 0) == 0)
            return options (l);
    return {};
}

/** sonadrin-chef's commands: the literal words (not the <…> arguments) of each syntax in the
    section that starts at "Commandes" and ends at a blank line; descriptions run on deeper lines. */
Mots commandesDuChef (const std::string& aide)
{
    Mots mots;
    bool dedans = false;
    for (const auto& l : lignes (aide))
    {
        if (! dedans)
        {
            dedans = l.rfind ("Commandes", 0) == 0;
            continue;
        }
        if (l.empty())
            break;
        if (l.rfind ("  ", 0) != 0 || l.size() < 3 || l[2] == ' ')
            continue;
        for (const auto& mot : juce::StringArray::fromTokens (juce::String::fromUTF8 (colonneGauche (l).c_str()), false))
            if (mot.isNotEmpty() && ! mot.startsWith ("<"))
                mots.insert (mot.toStdString());
    }
    return mots;
}

struct Parametre
{
    std::string identifiant, nom;
};

struct Reference
{
    Mots optionsRendu, optionsChef, commandesChef;
    std::vector<Parametre> parametres;
};

const Reference& reference()
{
    static const Reference r = [] {
        Reference ref;
        const auto rendu = executer ({ RENDU_EXE, "--aide" });
        const auto chef = executer ({ CHEF_EXE, "--aide" });
        EXPECT_EQ (rendu.code, 0) << rendu.sortie;
        EXPECT_EQ (chef.code, 0) << chef.sortie;
        ref.optionsRendu = optionsDuRendu (rendu.sortie);
        ref.optionsChef = optionsDuChef (chef.sortie);
        ref.commandesChef = commandesDuChef (chef.sortie);

        SonadrinProcessor processeur;
        for (auto* p : processeur.getParameters())
            if (auto* avecId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
                ref.parametres.push_back ({ avecId->getParameterID().toStdString(), avecId->getName (1000).toStdString() });
        return ref;
    }();
    return r;
}

// The documents --------------------------------------------------------------------------------

/** A document as these tests read it: its whole text, and what it sets apart as names to type
    (the guide's code spans and blocks, a manual page's bold), one piece per line. */
struct Document
{
    std::string texte, marque;
};

Document lireGuide (const std::string& markdown)
{
    Document d;
    d.texte = espacesSimples (markdown);
    bool bloc = false;
    for (const auto& l : lignes (markdown))
    {
        if (l.rfind ("```", 0) == 0)
            bloc = ! bloc;
        else if (bloc)
            d.marque += l + "\n";
        else
            // Code spans between single backquotes: the only kind the guide uses.
            for (size_t debut = l.find ('`'), fin; debut != nulle && (fin = l.find ('`', debut + 1)) != nulle;
                 debut = l.find ('`', fin + 1))
                d.marque += l.substr (debut + 1, fin - debut - 1) + "\n";
    }
    return d;
}

/** The length of the UTF-8 sequence that starts with `octet`. */
size_t longueurUtf8 (unsigned char octet) { return octet < 0xc0 ? 1 : octet < 0xe0 ? 2 : octet < 0xf0 ? 3 : 4; }

/** A page as man shows it, from troff's overstruck output: a bold character comes as "c\bc". */
Document lirePageRendue (const std::string& sortie)
{
    Document d;
    std::string gras;
    for (size_t i = 0; i < sortie.size();)
    {
        const auto lire = [&] {
            const auto n = std::min (longueurUtf8 ((unsigned char) sortie[i]), sortie.size() - i);
            const auto c = sortie.substr (i, n);
            i += n;
            return c;
        };
        auto c = lire();
        bool enGras = false;
        while (i + 1 < sortie.size() && sortie[i] == '\b')
        {
            ++i;
            const auto dessus = lire();
            enGras = enGras || dessus == c;
            c = dessus;
        }
        d.texte += c;
        if (enGras)
            gras += c;
        else if (! gras.empty())
        {
            d.marque += gras + "\n";
            gras.clear();
        }
    }
    d.marque += gras;
    d.texte = espacesSimples (d.texte);
    return d;
}

juce::StringArray troff (const char* page, const char* option)
{
    // -k: the pages are UTF-8, as their first line says; a wide line keeps each phrase whole.
    return { "groff", "-man", "-Tutf8", "-k", "-ww", "-rLL=400n", option, juce::CharPointer_UTF8 (page) };
}

Document lireDocument (const char* chemin, bool page)
{
    if (! page)
        return lireGuide (lireFichier (chemin));
    const auto rendu = executer (troff (chemin, "-P-c"));
    EXPECT_EQ (rendu.code, 0) << chemin;
    return lirePageRendue (rendu.sortie);
}

// The cases -------------------------------------------------------------------------------------

enum class Source
{
    optionsRendu,
    optionsChef,
    commandesChef,
    identifiants, // set apart, as a user types them
    noms          // anywhere in the text, as the host and the window show them
};

struct CasDocument
{
    const char* nom;
    const char* chemin;
    bool page;
    std::vector<Source> sources;
};

void PrintTo (const CasDocument& cas, std::ostream* os) { *os << cas.nom; }

const CasDocument documents[] {
    { "Guide", GUIDE_MD, false,
      { Source::optionsRendu, Source::optionsChef, Source::commandesChef, Source::identifiants, Source::noms } },
    { "PageRendu", PAGE_RENDU, true, { Source::optionsRendu, Source::noms } },
    { "PageChef", PAGE_CHEF, true, { Source::optionsChef, Source::commandesChef, Source::identifiants } },
};

/** What `source` asks of a document, each with whether it must be set apart. */
std::vector<std::pair<std::string, bool>> attendus (Source source)
{
    const auto& ref = reference();
    std::vector<std::pair<std::string, bool>> a;
    const auto ajouter = [&] (const Mots& mots) {
        for (const auto& m : mots)
            a.push_back ({ m, true });
    };
    switch (source)
    {
        case Source::optionsRendu:  ajouter (ref.optionsRendu); break;
        case Source::optionsChef:   ajouter (ref.optionsChef); break;
        case Source::commandesChef: ajouter (ref.commandesChef); break;
        case Source::identifiants:
            for (const auto& p : ref.parametres)
                a.push_back ({ p.identifiant, true });
            break;
        case Source::noms:
            for (const auto& p : ref.parametres)
                a.push_back ({ espacesSimples (p.nom), false });
            break;
    }
    return a;
}

class Documents : public ::testing::TestWithParam<CasDocument>
{
};

TEST_P (Documents, NommentChaqueOptionCommandeEtParametre)
{
    const auto& cas = GetParam();
    const auto document = lireDocument (cas.chemin, cas.page);

    std::string absents;
    for (auto source : cas.sources)
        for (const auto& [mot, aPart] : attendus (source))
            if (! contientMot (aPart ? document.marque : document.texte, mot))
                absents += (absents.empty() ? "" : ", ") + mot;

    EXPECT_EQ (absents, "") << cas.chemin << " ne nomme pas tout.";
}

INSTANTIATE_TEST_SUITE_P (Documentation, Documents, ::testing::ValuesIn (documents),
                          [] (const auto& info) { return std::string (info.param.nom); });

class Pages : public ::testing::TestWithParam<CasDocument>
{
};

TEST_P (Pages, SeRendentSansAvertissementAvecLaVersionDuProjet)
{
    const auto& cas = GetParam();
    const auto diagnostics = executer (troff (cas.chemin, "-z"), juce::ChildProcess::wantStdErr);
    EXPECT_EQ (diagnostics.code, 0);
    EXPECT_EQ (diagnostics.sortie, "");

    const auto page = lireDocument (cas.chemin, true);
    EXPECT_TRUE (contientMot (page.texte, std::string ("Sonadrin ") + quelmor::version)) << page.texte.substr (page.texte.size() - 200);
}

INSTANTIATE_TEST_SUITE_P (Documentation, Pages, ::testing::Values (documents[1], documents[2]),
                          [] (const auto& info) { return std::string (info.param.nom); });

// Without these, a help text that changed its layout would leave nothing to look for.
TEST (AidesDesOutils, DonnentLeursOptionsEtCommandes)
{
    const auto& ref = reference();
    ASSERT_FALSE (ref.parametres.empty());
    for (const auto& p : ref.parametres)
        EXPECT_EQ (ref.optionsRendu.count ("--" + p.identifiant), 1u) << p.identifiant;
    EXPECT_FALSE (ref.optionsChef.empty());
    EXPECT_FALSE (ref.commandesChef.empty());
}

TEST (GuideHtml, SesLiensEtSesImagesMenentQuelquePart)
{
    const auto markdown = lireFichier (GUIDE_MD);
    static const std::regex image (R"(\]\((images/[^)]+)\))");
    for (std::sregex_iterator i (markdown.begin(), markdown.end(), image), fin; i != fin; ++i)
        EXPECT_TRUE (fichier (GUIDE_MD).getSiblingFile ((*i)[1].str()).existsAsFile()) << (*i)[1];

    const auto html = lireFichier (GUIDE_HTML);
    ASSERT_NE (html.find ("<html lang=\"fr\">"), nulle);
    ASSERT_NE (html.find ("<meta charset=\"utf-8\">"), nulle);

    static const std::regex ancre (R"#(id="([^"]+)")#"), lien (R"#(href="#([^"]+)")#"), source (R"#(src="([^"]+)")#");
    std::set<juce::String> ancres;
    for (std::sregex_iterator i (html.begin(), html.end(), ancre), fin; i != fin; ++i)
        ancres.insert (juce::String::fromUTF8 ((*i)[1].str().c_str()));

    int liens = 0;
    for (std::sregex_iterator i (html.begin(), html.end(), lien), fin; i != fin; ++i, ++liens)
    {
        const auto cible = juce::URL::removeEscapeChars (juce::String::fromUTF8 ((*i)[1].str().c_str()));
        EXPECT_EQ (ancres.count (cible), 1u) << "lien vers #" << cible;
    }
    EXPECT_GT (liens, 0);

    for (std::sregex_iterator i (html.begin(), html.end(), source), fin; i != fin; ++i)
        EXPECT_TRUE (fichier (GUIDE_HTML).getSiblingFile ((*i)[1].str()).existsAsFile()) << (*i)[1];
}
} // namespace

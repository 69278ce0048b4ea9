// What a host reads from the built bundle before it creates anything: the factory and its two
// class records, through the module's exported entry points and the SDK's interface headers only.

#include <pluginterfaces/base/ipluginbase.h>

#include <gtest/gtest.h>

#ifdef _WIN32
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
using Octets = std::array<std::uint8_t, 16>;
using Mots = std::array<std::uint32_t, 4>;

/** How a COM-compatible platform (Windows) stores an ID written as four words: the first word
    little-endian, the second as two little-endian halves, the last two big-endian. */
Octets octetsWindows (const Mots& m)
{
    // The shifts take each word by value, so the result is the same on any machine. The second
    // word 0x9182FAEB gives 82 91 EB FA: high half first, each half with its low byte first.
    return { (std::uint8_t) (m[0]), (std::uint8_t) (m[0] >> 8),
             (std::uint8_t) (m[0] >> 16), (std::uint8_t) (m[0] >> 24),
             (std::uint8_t) (m[1] >> 16), (std::uint8_t) (m[1] >> 24),
             (std::uint8_t) (m[1]), (std::uint8_t) (m[1] >> 8),
             (std::uint8_t) (m[2] >> 24), (std::uint8_t) (m[2] >> 16),
             (std::uint8_t) (m[2] >> 8), (std::uint8_t) (m[2]),
             (std::uint8_t) (m[3] >> 24), (std::uint8_t) (m[3] >> 16),
             (std::uint8_t) (m[3] >> 8), (std::uint8_t) (m[3]) };
}

Octets octetsDe (const Steinberg::TUID id)
{
    Octets o {};
    // A TUID parameter is only a pointer, so the length comes from the array and `id` must hold 16
    // bytes. The cast matters where char is signed: 0xAB would read as a negative number and spoil
    // the shifts in motsDe.
    for (size_t i = 0; i < o.size(); ++i)
        o[i] = (std::uint8_t) id[i];
    return o;
}

/** The four words of an ID as this platform's SDK lays them out: COM's on Windows, the four
    words big-endian one after the other elsewhere. */
Mots motsDe (const Steinberg::TUID id)
{
    const auto o = octetsDe (id);
    // Reads four bytes from index i, highest first. The cast comes before the shift because a byte
    // is promoted to int, where 0xAB << 24 does not fit.
    const auto grand = [&] (int i) {
        return (std::uint32_t) o[(size_t) i] << 24 | (std::uint32_t) o[(size_t) i + 1] << 16
             | (std::uint32_t) o[(size_t) i + 2] << 8 | (std::uint32_t) o[(size_t) i + 3];
    };
#if COM_COMPATIBLE
    // The inverse of octetsWindows. Bytes 4 to 7 holding 82 91 EB FA are taken in the order 5, 4,
    // 7, 6 and give back 0x9182FAEB.
    return { (std::uint32_t) o[3] << 24 | (std::uint32_t) o[2] << 16 | (std::uint32_t) o[1] << 8 | o[0],
             (std::uint32_t) o[5] << 24 | (std::uint32_t) o[4] << 16 | (std::uint32_t) o[7] << 8 | o[6],
             grand (8), grand (12) };
#else
    return { grand (0), grand (4), grand (8), grand (12) };
#endif
}

/** The module as the host loads it, and its exported entry points. */
#ifdef _WIN32
using Module = HMODULE;
Module charger (const char* chemin) { return LoadLibraryA (chemin); }
void* symbole (Module m, const char* nom) { return (void*) GetProcAddress (m, nom); }
void decharger (Module m) { FreeLibrary (m); }
// GetLastError keeps only the latest error of the thread, so call this straight after the failed
// load, before another system call replaces it.
std::string derniereErreur() { return "LoadLibrary : erreur " + std::to_string (GetLastError()); }
// A Windows host calls InitDll after loading, and ExitDll before unloading.
const char* const nomEntree = "InitDll";
const char* const nomSortie = "ExitDll";
#else
using Module = void*;
// RTLD_NOW resolves the functions at load time, so a missing dependency fails here and not at a
// first call in mid-test. RTLD_LOCAL keeps the module's symbols out of the lookups of libraries
// loaded later.
Module charger (const char* chemin) { return dlopen (chemin, RTLD_NOW | RTLD_LOCAL); }
void* symbole (Module m, const char* nom) { return dlsym (m, nom); }
void decharger (Module m) { dlclose (m); }
// Only for use right after a failed dlopen: dlerror hands out its message once, then returns null
// until the next error.
std::string derniereErreur() { return std::string ("dlopen : ") + dlerror(); }
// A Linux host hands the module its own handle before anything else.
const char* const nomEntree = "ModuleEntry";
const char* const nomSortie = "ModuleExit";
#endif

// False means either that the entry point is not exported or that it refused. The suite goes on in
// both cases, and ModuleExporteSesPointsDEntree tells them apart.
bool entrer (Module m)
{
#ifdef _WIN32
    if (auto entree = (bool (*)()) symbole (m, nomEntree))
        return entree();
#else
    if (auto entree = (bool (*) (void*)) symbole (m, nomEntree))
        return entree (m);
#endif
    return false;
}

/** The ID as the SDK prints it on every platform: the four words in hexadecimal. */
std::string texteDe (const Mots& m)
{
    // Four words of eight digits, plus the terminating zero.
    char texte[33];
    // The padding to eight digits keeps leading zeros; without it a word such as 0x0000000A would
    // shorten the text and shift the rest.
    std::snprintf (texte, sizeof (texte), "%08X%08X%08X%08X", m[0], m[1], m[2], m[3]);
    return texte;
}

// Enough for the ASCII texts compared here. Any other UTF-16 unit becomes '?', so an unexpected
// character makes the comparison fail instead of being dropped. The string must end with a zero.
std::string enTexte (const Steinberg::char16* s)
{
    std::string r;
    for (; *s != 0; ++s)
        r += *s < 128 ? (char) *s : '?';
    return r;
}

//==============================================================================
class FabriqueVst3 : public ::testing::Test
{
protected:
    // Takes a host's steps in order and stops at the first that fails, leaving the reason in
    // `erreur` for SetUp to report. What was obtained until then stays in the static fields, for
    // TearDownTestSuite to give back.
    static void SetUpTestSuite()
    {
        // The static fields outlive a suite and are shared with ClasseVst3, so an old failure must
        // not carry over.
        erreur.clear();
        module = charger (SONADRIN_BINAIRE_VST3);
        if (module == nullptr)
        {
            erreur = derniereErreur();
            return;
        }

        // Must come before the factory is asked for. The result is kept because the exit point is
        // called only after a successful entry.
        entreeFaite = entrer (module);

        // PLUGIN_API carries the calling convention, which the pointer's type must match on
        // Windows.
        auto obtenir = (Steinberg::IPluginFactory* (PLUGIN_API*) ()) symbole (module, "GetPluginFactory");
        if (obtenir == nullptr)
        {
            erreur = "GetPluginFactory n'est pas exporté";
            return;
        }

        fabrique = obtenir();
        if (fabrique == nullptr)
        {
            erreur = "GetPluginFactory a rendu nullptr";
            return;
        }

        void* interface2 = nullptr;
        // A successful query adds a reference of its own, released apart from that of `fabrique`.
        if (fabrique->queryInterface (Steinberg::IPluginFactory2_iid, &interface2) != Steinberg::kResultOk
            || interface2 == nullptr)
        {
            erreur = "la fabrique ne répond pas à IPluginFactory2";
            return;
        }
        fabrique2 = static_cast<Steinberg::IPluginFactory2*> (interface2);

        void* interface3 = nullptr;
        // Not an error when absent: fabrique3 stays null, and only FicheUnicode requires it.
        if (fabrique->queryInterface (Steinberg::IPluginFactory3_iid, &interface3) == Steinberg::kResultOk)
            fabrique3 = static_cast<Steinberg::IPluginFactory3*> (interface3);
    }

    static void TearDownTestSuite()
    {
        // The interfaces' code lives in the module, so they are released before its exit point
        // runs and before it is unloaded. Going through the pointers' addresses lets the loop
        // reset them too.
        for (auto** f : { (Steinberg::FUnknown**) &fabrique3, (Steinberg::FUnknown**) &fabrique2,
                          (Steinberg::FUnknown**) &fabrique })
        {
            if (*f != nullptr)
                (*f)->release();
            *f = nullptr;
        }

        if (module != nullptr)
        {
            if (entreeFaite)
                if (auto sortie = (bool (*)()) symbole (module, nomSortie))
                    sortie();
            decharger (module);
        }
        module = nullptr;
        entreeFaite = false;
    }

    // A fatal failure here keeps the test's body from running, so the bodies may use fabrique and
    // fabrique2 without a null check.
    void SetUp() override { ASSERT_TRUE (erreur.empty()) << erreur; }

    static inline Module module = nullptr;
    static inline bool entreeFaite = false;
    static inline std::string erreur;
    static inline Steinberg::IPluginFactory* fabrique = nullptr;
    static inline Steinberg::IPluginFactory2* fabrique2 = nullptr;
    static inline Steinberg::IPluginFactory3* fabrique3 = nullptr;
};

TEST_F (FabriqueVst3, ModuleExporteSesPointsDEntree)
{
    EXPECT_NE (symbole (module, nomEntree), nullptr);
    EXPECT_NE (symbole (module, nomSortie), nullptr);
    EXPECT_TRUE (entreeFaite);
}

TEST_F (FabriqueVst3, InformationsDuFabricant)
{
    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (fabrique->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Quelmor");
    EXPECT_STREQ (info.url, "https://quelmor.fr");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, Steinberg::PFactoryInfo::kUnicode);
    // The number is checked besides the SDK's name for it, since a host reads the value. Equality
    // also rules out any further flag.
    EXPECT_EQ (info.flags, 16);
}

//==============================================================================
struct ClasseAttendue
{
    // Becomes the end of the test's name, where GoogleTest accepts only ASCII letters, digits and
    // underscores: hence no accent.
    const char* nom;
    Steinberg::int32 indice;
    const char* categorie;
    Mots mots;
    const char* texte;
    Octets ici;      // off Windows the SDK writes the four words big-endian, one after the other
    Octets windows;  // as a Windows host stores the ID: the bytes the product is known by
};

// GoogleTest finds this by its argument's type and prints the category instead of the structure's
// raw bytes.
void PrintTo (const ClasseAttendue& c, std::ostream* os) { *os << c.categorie; }

// The component first, then its controller: hosts pair them in this order.
const ClasseAttendue classesAttendues[] = {
    { "Composant", 0, "Audio Module Class",
      { 0xABCDEF01, 0x9182FAEB, 0x51656C6D /* 'Qelm' */, 0x536E6472 /* 'Sndr' */ },
      "ABCDEF019182FAEB51656C6D536E6472",
      { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB,
        0x51, 0x65, 0x6C, 0x6D, 0x53, 0x6E, 0x64, 0x72 },
      { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA,
        0x51, 0x65, 0x6C, 0x6D, 0x53, 0x6E, 0x64, 0x72 } },
    { "Controleur", 1, "Component Controller Class",
      { 0xABCDEF01, 0x1234ABCD, 0x51656C6D, 0x536E6472 },
      "ABCDEF011234ABCD51656C6D536E6472",
      { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD,
        0x51, 0x65, 0x6C, 0x6D, 0x53, 0x6E, 0x64, 0x72 },
      { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB,
        0x51, 0x65, 0x6C, 0x6D, 0x53, 0x6E, 0x64, 0x72 } },
};

TEST_F (FabriqueVst3, ExactementDeuxClasses)
{
    // Also shows that the indices 0 and 1 used below cover the whole factory.
    EXPECT_EQ (fabrique->countClasses(), (Steinberg::int32) std::size (classesAttendues));
}

// A suite of its own for GoogleTest, which runs the inherited SetUpTestSuite and TearDownTestSuite
// again around it: the module is loaded afresh.
class ClasseVst3 : public FabriqueVst3, public ::testing::WithParamInterface<ClasseAttendue>
{
};

TEST_P (ClasseVst3, Fiche)
{
    const auto& attendu = GetParam();
    Steinberg::PClassInfo info {};
    ASSERT_EQ (fabrique->getClassInfo (GetParam().indice, &info), Steinberg::kResultOk);
    EXPECT_STREQ (info.category, attendu.categorie);
    EXPECT_STREQ (info.name, "Sonadrin");
    EXPECT_EQ (info.cardinality, Steinberg::PClassInfo::kManyInstances);
    EXPECT_EQ (info.cardinality, 2147483647);
    // The text is the same on every platform though the bytes differ: AB CD EF 01 here and 01 EF
    // CD AB on Windows both read ABCDEF01.
    EXPECT_EQ (texteDe (motsDe (info.cid)), attendu.texte);
}

TEST_P (ClasseVst3, FicheVersion2)
{
    const auto& attendu = GetParam();
    Steinberg::PClassInfo2 info {};
    ASSERT_EQ (fabrique2->getClassInfo2 (GetParam().indice, &info), Steinberg::kResultOk);
    EXPECT_STREQ (info.category, attendu.categorie);
    EXPECT_STREQ (info.name, "Sonadrin");
    EXPECT_EQ (info.cardinality, 2147483647);
    EXPECT_EQ (info.classFlags, 0u);
    EXPECT_STREQ (info.subCategories, "Fx|EQ");
    EXPECT_STREQ (info.vendor, "Quelmor");
    EXPECT_STREQ (info.version, SONADRIN_VERSION);
    EXPECT_STREQ (info.sdkVersion, "VST 3.8.0");
    EXPECT_EQ (texteDe (motsDe (info.cid)), attendu.texte);
}

// Hosts that know the third version read the Unicode record instead: it must say the same.
TEST_P (ClasseVst3, FicheUnicode)
{
    // The one interface SetUp does not vouch for.
    ASSERT_NE (fabrique3, nullptr);
    const auto& attendu = GetParam();
    Steinberg::PClassInfoW info {};
    ASSERT_EQ (fabrique3->getClassInfoUnicode (GetParam().indice, &info), Steinberg::kResultOk);
    EXPECT_STREQ (info.category, attendu.categorie);
    EXPECT_EQ (enTexte (info.name), "Sonadrin");
    EXPECT_EQ (info.cardinality, 2147483647);
    EXPECT_EQ (info.classFlags, 0u);
    EXPECT_STREQ (info.subCategories, "Fx|EQ");
    EXPECT_EQ (enTexte (info.vendor), "Quelmor");
    EXPECT_EQ (enTexte (info.version), SONADRIN_VERSION);
    EXPECT_EQ (enTexte (info.sdkVersion), "VST 3.8.0");
    EXPECT_EQ (texteDe (motsDe (info.cid)), attendu.texte);
}

TEST_P (ClasseVst3, IdentifiantSurCettePlateformeEtSousWindows)
{
    const auto& attendu = GetParam();
    Steinberg::PClassInfo2 info {};
    ASSERT_EQ (fabrique2->getClassInfo2 (GetParam().indice, &info), Steinberg::kResultOk);

#if COM_COMPATIBLE
    EXPECT_EQ (octetsDe (info.cid), attendu.windows);
#else
    EXPECT_EQ (octetsDe (info.cid), attendu.ici);
#endif

    const auto mots = motsDe (info.cid);
    EXPECT_EQ (mots, attendu.mots);
    // Rebuilding the Windows bytes from the words checks them in a Linux build too: the
    // controller's 0x1234ABCD must give 34 12 CD AB.
    EXPECT_EQ (octetsWindows (mots), attendu.windows);
}

// A host creates the objects from these very IDs.
TEST_P (ClasseVst3, CreeUnObjetDepuisSonIdentifiant)
{
    Steinberg::PClassInfo info {};
    ASSERT_EQ (fabrique->getClassInfo (GetParam().indice, &info), Steinberg::kResultOk);

    void* objet = nullptr;
    // The ID is passed on exactly as the factory gave it, in this platform's byte order, with no
    // conversion.
    ASSERT_EQ (fabrique->createInstance (info.cid, Steinberg::FUnknown_iid, &objet), Steinberg::kResultOk);
    ASSERT_NE (objet, nullptr);
    // The caller owns the reference it received, and must give it back while the module is still
    // loaded.
    static_cast<Steinberg::FUnknown*> (objet)->release();
}

// The names read Sonadrin/ClasseVst3.Fiche/Composant, so a filter can pick one class.
INSTANTIATE_TEST_SUITE_P (Sonadrin, ClasseVst3, ::testing::ValuesIn (classesAttendues),
                          [] (const auto& i) { return std::string (i.param.nom); });

} // namespace

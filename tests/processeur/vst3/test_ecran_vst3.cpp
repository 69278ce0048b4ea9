// The plug-in's window as a person sees it: the built bundle opened by JUCE's host in a window on
// the desktop, the demo playing through it, then a picture of the whole screen, read where the
// window's parts should be. On Linux the X server takes the picture; in the Windows build, run
// under Wine on the same kind of screen, GDI takes it, as Windows' own screenshots do, so the
// window is drawn and read back through Windows' graphics path.
//
// It needs an X screen with a window manager (and on Linux ImageMagick's `import`): ecran.sh
// provides them and runs this case alone, which is why it stays disabled in a plain run.

#include "Hote.h"
#include "SaisieEcran.h"

#include "outils/rendu/Demo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>

#include "commun/SystemeWindows.h"

namespace
{
using namespace essai;

// Where the window asks to be, in screen pixels: away from the corners a window manager may keep.
const juce::Point<int> positionFenetre { 60, 50 };
constexpr double secondesJouees = 2.5;
constexpr int largeurEditeur = 700, hauteurEditeur = 480;

/** A bare top-level window that takes the size of the editor it holds, and counts the spaces
    typed to it, as a host's transport would take them. */
struct Fenetre : juce::Component
{
    explicit Fenetre (juce::Component& editeur)
    {
        setOpaque (true);
        setWantsKeyboardFocus (true);
        addAndMakeVisible (editeur);
        childBoundsChanged (&editeur);
    }

    void childBoundsChanged (juce::Component* enfant) override { setSize (enfant->getWidth(), enfant->getHeight()); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    bool keyPressed (const juce::KeyPress& touche) override
    {
        if (touche.getKeyCode() != juce::KeyPress::spaceKey)
            return false;
        ++espaces;
        return true;
    }

    int espaces = 0;
};

/** The built bundle, stereo and prepared at 48 kHz; empty, with the reason in `erreur`, otherwise. */
std::unique_ptr<juce::AudioPluginInstance> ouvrirEtPreparer (juce::String& erreur)
{
    const auto description = decrireLePaquet();
    if (description == nullptr)
    {
        erreur = "aucun greffon trouvé dans " SONADRIN_PAQUET_VST3;
        return {};
    }
    auto instance = ouvrir (*description, erreur);
    if (instance == nullptr)
        return {};
    if (! instance->setBusesLayout ({ { juce::AudioChannelSet::stereo() }, { juce::AudioChannelSet::stereo() } }))
    {
        erreur = "disposition stéréo refusée";
        return {};
    }
    preparer (*instance, frequenceTest, latenceA48k);
    return instance;
}

/** Puts the host's window on the screen where the tests read it. */
void montrer (juce::Component& fenetre)
{
    fenetre.setTopLeftPosition (positionFenetre);
    fenetre.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    fenetre.setVisible (true);
}

/** Lets the message loop run until `echeance`, on JUCE's millisecond counter. */
void pomperJusqua (double echeance)
{
    for (;;)
    {
        const auto reste = echeance - juce::Time::getMillisecondCounterHiRes();
        if (reste <= 0.0)
            return;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::jmax (1, (int) reste));
    }
}

/** The demo looped through the instance block by block, paced like a playing host, so that the
    editor's timer sees the display move as it would. */
void jouerLaDemo (juce::AudioPluginInstance& instance)
{
    const auto demo = quelmor::rendu::genererDemo (frequenceTest);
    juce::AudioBuffer<float> bloc (2, tailleBloc);
    juce::MidiBuffer midi;

    const auto blocs = (int) std::ceil (secondesJouees * frequenceTest / tailleBloc);
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    int lecture = 0;
    for (int b = 0; b < blocs; ++b)
    {
        for (int t = 0; t < tailleBloc; ++t, lecture = (lecture + 1) % demo.getNumSamples())
            for (int c = 0; c < 2; ++c)
                bloc.setSample (c, t, demo.getSample (c % demo.getNumChannels(), lecture));

        instance.processBlock (bloc, midi);
        pomperJusqua (debut + (b + 1) * 1000.0 * tailleBloc / frequenceTest);
    }
}

bool ecrirePng (const juce::Image& image, const juce::File& fichier)
{
    fichier.deleteFile();
    juce::FileOutputStream sortie (fichier);
    return sortie.openedOk() && juce::PNGImageFormat().writeImageToStream (image, sortie);
}

#if JUCE_WINDOWS
/** The whole screen read back through GDI into a 32-bit top-down DIB, whose bytes (blue, green,
    red, unused) are JUCE's ARGB pixels on a little-endian machine, the unused byte made opaque. */
juce::Image lireLEcran (juce::String& erreur)
{
    const auto largeur = GetSystemMetrics (SM_CXSCREEN), hauteur = GetSystemMetrics (SM_CYSCREEN);
    juce::Image image (juce::Image::ARGB, largeur, hauteur, false);

    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof (format.bmiHeader);
    format.bmiHeader.biWidth = largeur;
    format.bmiHeader.biHeight = -hauteur;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;

    HDC ecran = GetDC (nullptr);
    HDC memoire = CreateCompatibleDC (ecran);
    void* octets = nullptr;
    HBITMAP dib = CreateDIBSection (ecran, &format, DIB_RGB_COLORS, &octets, nullptr, 0);
    auto ancien = SelectObject (memoire, dib);
    const auto lu = dib != nullptr && BitBlt (memoire, 0, 0, largeur, hauteur, ecran, 0, 0, SRCCOPY);
    GdiFlush();
    if (lu)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < hauteur; ++y)
        {
            auto* ligne = pixels.getLinePointer (y);
            std::memcpy (ligne, static_cast<const juce::uint8*> (octets) + (size_t) y * (size_t) largeur * 4, (size_t) largeur * 4);
            for (int x = 0; x < largeur; ++x)
                ligne[x * 4 + 3] = 0xff;
        }
    }
    else
    {
        erreur = "BitBlt de l'écran : erreur " + juce::String ((int) GetLastError());
    }
    SelectObject (memoire, ancien);
    if (dib != nullptr)
        DeleteObject (dib);
    DeleteDC (memoire);
    ReleaseDC (nullptr, ecran);
    return lu ? image : juce::Image();
}

/** The whole screen, kept in `fichier` too for a look afterwards. */
juce::Image capturerLEcran (const juce::File& fichier, juce::String& erreur)
{
    auto image = lireLEcran (erreur);
    if (image.isValid() && ! ecrirePng (image, fichier))
        erreur = "capture non écrite : " + fichier.getFullPathName();
    return image;
}
#else
/** The whole X screen, as the server shows it, through ImageMagick. */
juce::Image capturerLEcran (const juce::File& fichier, juce::String& erreur)
{
    fichier.deleteFile();
    juce::ChildProcess import;
    if (! import.start (juce::StringArray { "import", "-window", "root", fichier.getFullPathName() }))
    {
        erreur = "import introuvable";
        return {};
    }
    if (! import.waitForProcessToFinish (60000))
    {
        import.kill();
        erreur = "import ne rend pas la main";
        return {};
    }
    if (import.getExitCode() != 0)
    {
        erreur = "import : " + import.readAllProcessOutput();
        return {};
    }
    return juce::ImageFileFormat::loadFrom (fichier);
}
#endif

//==============================================================================
// The card's white and the light grey of the spectrum over it; not the picture nor the screen.
bool clair (juce::Colour c) { return juce::jmin (c.getRed(), c.getGreen(), c.getBlue()) >= 200; }

bool sombre (juce::Colour c)
{
    return 0.2126f * c.getRed() + 0.7152f * c.getGreen() + 0.0722f * c.getBlue() < 70.0f;
}

// The accent gradient runs from a crimson (hue 346°) to an orange (21°); anti-aliasing and the
// gradient's middle stay within that warm arc, saturated and bright.
bool accent (juce::Colour c)
{
    const auto teinte = c.getHue();
    return (teinte >= 0.93f || teinte <= 0.085f) && c.getSaturation() >= 0.5f && c.getBrightness() >= 0.55f;
}

struct Zone
{
    const char* nom;
    juce::Rectangle<int> place; // editor-local, at the default size
    bool (*couleur) (juce::Colour);
    float partMin;              // of the zone's pixels
};

const juce::Rectangle<int> carte { 16, 80, 668, 195 };
const juce::Rectangle<int> boutonAuto { 338, 21, 140, 30 };
const juce::Rectangle<int> onglets { 488, 21, 196, 30 };

// Margins keep the outlines, anti-aliased edges and shadows out of the counts.
const Zone zones[] = {
    { "carte d'affichage, fond clair", carte.reduced (8), clair, 0.5f },
    // Drawn only from the engine's snapshots, so only once the demo has played. Clear of the
    // zone's edge handles, drawn in the accent too; a curve across the card is about 1.5 % of it.
    { "courbe de correction dans la carte", carte.reduced (20, 8), accent, 0.004f },
    { "bouton Auto, pilule chaude", boutonAuto.reduced (6, 4), accent, 0.5f },
    { "bouton Auto, texte blanc", boutonAuto.reduced (6, 4), clair, 0.01f },
    { "onglet « Voix » choisi", onglets.withWidth (onglets.getWidth() / 2).reduced (6, 4), accent, 0.4f },
    // Above the subtitle, between the logo and the Auto button.
    { "en-tête sombre", { 180, 2, 150, 18 }, sombre, 0.9f },
};

int compter (const juce::Image& image, juce::Rectangle<int> place, bool (*couleur) (juce::Colour))
{
    int n = 0;
    for (int y = place.getY(); y < place.getBottom(); ++y)
        for (int x = place.getX(); x < place.getRight(); ++x)
            n += couleur (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}
} // namespace

TEST (EcranVst3, DISABLED_FenetreVueALEcranPendantLaDemo)
{
    juce::String erreur;
    auto instance = ouvrirEtPreparer (erreur);
    ASSERT_NE (instance, nullptr) << erreur;

    const auto* ecran = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (ecran, nullptr) << "pas d'écran : lancer ce test par ecran.sh";
    ASSERT_EQ (ecran->scale, 1.0) << "les places sont en pixels d'écran à l'échelle 1";

    {
        std::unique_ptr<juce::AudioProcessorEditor> editeur (instance->createEditorIfNeeded());
        ASSERT_NE (editeur, nullptr);

        Fenetre fenetre (*editeur);
        montrer (fenetre);
        ASSERT_TRUE (attendreQue ([&] { return fenetre.isShowing(); }));

        jouerLaDemo (*instance);
#if JUCE_WINDOWS
        // JUCE sends a window's repaints out on the screen's vertical blank, which Wine's DXGI
        // never reports: under Wine the window keeps its first picture. Invalidated whole, as
        // Windows does with a window uncovered, it paints what it shows now.
        RedrawWindow ((HWND) fenetre.getWindowHandle(), nullptr, nullptr,
                      RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
#endif
        // Time for the last snapshot's repaint to reach the screen.
        pomperJusqua (juce::Time::getMillisecondCounterHiRes() + 300.0);

        EXPECT_EQ (editeur->getWidth(), largeurEditeur);
        EXPECT_EQ (editeur->getHeight(), hauteurEditeur);
        // A window manager may move a window that asks for a place (twm moves Wine's): the parts
        // are read where the window is, which must be wholly on the screen.
        const auto position = editeur->getScreenPosition();
        EXPECT_TRUE (ecran->totalArea.contains (editeur->getScreenBounds())) << editeur->getScreenBounds().toString();

        const auto fichier = juce::File (SONADRIN_CAPTURE_ECRAN);
        const auto image = capturerLEcran (fichier, erreur);
        ASSERT_TRUE (image.isValid()) << erreur;
        EXPECT_EQ (image.getBounds(), ecran->totalArea);

        for (const auto& zone : zones)
        {
            const auto place = zone.place + position;
            const auto n = compter (image, place, zone.couleur);
            const auto part = (float) n / (float) (place.getWidth() * place.getHeight());
            EXPECT_GE (part, zone.partMin) << zone.nom << " : " << n << " pixels sur " << place.toString();
        }

        // The window alone, as the README shows it.
        const auto fenetreSeule = fichier.getSiblingFile ("fenetre.png");
        EXPECT_TRUE (ecrirePng (image.getClippedImage (editeur->getScreenBounds()), fenetreSeule))
            << fenetreSeule.getFullPathName();

        if (::testing::Test::HasFailure())
            std::cout << "capture de l'écran gardée : " << fichier.getFullPathName() << std::endl;
    }

    instance->releaseResources();
}

// A click in the plug-in's window leaves the keyboard with the host: the window system's focus
// is back where the host had it, and the next key reaches the host. The click goes through the
// system's own input (XTest, or SendInput under Wine) onto the first knob.
TEST (EcranVst3, DISABLED_UnClicLaisseLeClavierALHote)
{
    juce::String erreur;
    auto instance = ouvrirEtPreparer (erreur);
    ASSERT_NE (instance, nullptr) << erreur;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editeur (instance->createEditorIfNeeded());
        ASSERT_NE (editeur, nullptr);
        Fenetre fenetre (*editeur);
        montrer (fenetre);
        ASSERT_TRUE (attendreQue ([&] { return fenetre.isShowing(); }));
        // Time for the plug-in's own window to appear in the host's.
        pomperJusqua (juce::Time::getMillisecondCounterHiRes() + 500.0);

        const auto relais = saisie::relaisClavier ((std::uintptr_t) fenetre.getWindowHandle());
#if JUCE_WINDOWS
        const auto recues = [&] { return fenetre.espaces; };
#else
        const auto recues = [&] { return saisie::touchesRecues (relais); };
#endif
        saisie::donnerFocus (relais);
        ASSERT_TRUE (attendreQue ([&] { return saisie::focus() == relais; })) << saisie::decrire (saisie::focus());
        saisie::taperEspace();
        ASSERT_TRUE (attendreQue ([&] { return recues() == 1; })) << "l'hôte ne reçoit pas les touches";

        const auto bouton = editeur->getScreenPosition() + juce::Point<int> (100, 340);
        saisie::cliquer (bouton.x, bouton.y);
        pomperJusqua (juce::Time::getMillisecondCounterHiRes() + 300.0);
        EXPECT_EQ (saisie::focus(), relais) << "le clavier est resté au greffon après le clic : "
                                            << saisie::decrire (saisie::focus()) << " au lieu de " << saisie::decrire (relais);

        saisie::taperEspace();
        EXPECT_TRUE (attendreQue ([&] { return recues() == 2; })) << "l'espace tapé après le clic n'atteint pas l'hôte";
    }
    instance->releaseResources();
}

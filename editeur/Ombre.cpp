#include "editeur/Ombre.h"

#include "editeur/Reserve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace quelmor::ombre
{
namespace
{
constexpr int rayon = 20;
const juce::Point<int> decalage { 0, 6 };

using Octet = juce::uint8;

/** `passes` passes of a three-tap mean down each of the `largeur` byte columns of `n` rows `pas`
    bytes apart, zero past the first and last rows, each mean rounded to a byte as JUCE's
    DropShadow rounds it: the sums stay those of its blur, bit for bit. */
void flouterColonnes (Octet* d, int n, size_t pas, int largeur, int passes, std::vector<Octet>& avant)
{
    avant.resize ((size_t) largeur);
    Octet* const a = avant.data();
    for (int p = 0; p < passes; ++p)
    {
        Octet* l = d;
        for (int x = 0; x < largeur; ++x)
        {
            a[x] = l[x];
            l[x] = (Octet) ((l[x] + l[x + pas] + 1u) / 3u);
        }
        for (int y = 1; y < n - 1; ++y)
        {
            l += pas;
            for (int x = 0; x < largeur; ++x)
            {
                const unsigned v = l[x];
                l[x] = (Octet) ((a[x] + v + l[x + pas] + 1u) / 3u);
                a[x] = (Octet) v;
            }
        }
        l += pas;
        for (int x = 0; x < largeur; ++x)
            l[x] = (Octet) ((a[x] + l[x] + 1u) / 3u);
    }
}

/** DropShadow's blur of a shape's mask, `passes` passes along the rows then along the columns.
    A rounded rectangle's mask has a few dozen distinct rows, and once those are blurred a few
    hundred distinct columns: each is blurred once, side by side with the others, and copied.
    Returns a rectangle of the mask where it is wholly opaque, around its centre, or an empty one. */
juce::Rectangle<int> flouterMasque (juce::Image& masque, int passes)
{
    const juce::Image::BitmapData bm (masque, juce::Image::BitmapData::readWrite);
    const int w = bm.width, h = bm.height;
    const auto ligne = [&bm] (int y) { return bm.getLinePointer (y); };

    // Runs of equal rows share one class; the classes' rows side by side, one per column of `a`.
    std::vector<int> classeLigne ((size_t) h), premieres;
    for (int y = 0; y < h; ++y)
    {
        if (y > 0 && std::memcmp (ligne (y), ligne (y - 1), (size_t) w) == 0)
            classeLigne[(size_t) y] = classeLigne[(size_t) y - 1];
        else
        {
            classeLigne[(size_t) y] = (int) premieres.size();
            premieres.push_back (y);
        }
    }
    const auto nl = premieres.size();
    std::vector<Octet> a ((size_t) w * nl), avant;
    for (size_t c = 0; c < nl; ++c)
    {
        const Octet* l = ligne (premieres[c]);
        for (int x = 0; x < w; ++x)
            a[(size_t) x * nl + c] = l[x];
    }
    flouterColonnes (a.data(), w, nl, (int) nl, passes, avant);

    // Column x of the mask is now row x of `a` read through the row classes: runs of equal rows
    // of `a` are runs of equal columns.
    std::vector<int> classeColonne ((size_t) w), debuts;
    for (int x = 0; x < w; ++x)
    {
        if (x > 0 && std::memcmp (&a[(size_t) x * nl], &a[(size_t) (x - 1) * nl], nl) == 0)
            classeColonne[(size_t) x] = classeColonne[(size_t) x - 1];
        else
        {
            classeColonne[(size_t) x] = (int) debuts.size();
            debuts.push_back (x);
        }
    }
    const auto nc = debuts.size();
    std::vector<Octet> b ((size_t) h * nc);
    for (int y = 0; y < h; ++y)
        for (size_t k = 0; k < nc; ++k)
            b[(size_t) y * nc + k] = a[(size_t) debuts[k] * nl + (size_t) classeLigne[(size_t) y]];
    flouterColonnes (b.data(), h, nc, (int) nc, passes, avant);

    debuts.push_back (w);
    for (int y = 0; y < h; ++y)
    {
        Octet* l = ligne (y);
        const Octet* valeurs = &b[(size_t) y * nc];
        for (size_t k = 0; k < nc; ++k)
            std::memset (l + debuts[k], valeurs[k], (size_t) (debuts[k + 1] - debuts[k]));
    }

    // The opaque rows of the middle column, then as many columns either side as are opaque on all
    // of those rows.
    const auto opaque = [&] (int y, int x) { return b[(size_t) y * nc + (size_t) classeColonne[(size_t) x]] == 0xff; };
    const int xm = w / 2, ym = h / 2;
    if (! opaque (ym, xm))
        return {};
    int haut = ym, bas = ym + 1;
    while (haut > 0 && opaque (haut - 1, xm))
        --haut;
    while (bas < h && opaque (bas, xm))
        ++bas;
    const auto colonneOpaque = [&] (int x)
    {
        if (classeColonne[(size_t) x] == classeColonne[(size_t) xm])
            return true;
        for (int y = haut; y < bas; ++y)
            if (! opaque (y, x))
                return false;
        return true;
    };
    int gauche = xm, droite = xm + 1;
    while (gauche > 0 && colonneOpaque (gauche - 1))
        --gauche;
    while (droite < w && colonneOpaque (droite))
        ++droite;
    return { gauche, haut, droite - gauche, bas - haut };
}

/** Graphics::fillRect (zone) in `couleur` over `image`, RGB: PixelRGB::blend's sums, a byte at a
    time, so that they run side by side. */
void assombrir (juce::Image& image, juce::Rectangle<int> zone, juce::Colour couleur)
{
    zone = zone.getIntersection (image.getBounds());
    if (zone.isEmpty())
        return;
    const auto p = couleur.getPixelARGB();
    const unsigned reste = 256u - p.getAlpha();
    unsigned ajout[3];
    ajout[juce::PixelRGB::indexR] = p.getRed();
    ajout[juce::PixelRGB::indexG] = p.getGreen();
    ajout[juce::PixelRGB::indexB] = p.getBlue();
    const juce::Image::BitmapData bm (image, juce::Image::BitmapData::readWrite);
    const size_t debut = (size_t) zone.getX() * 3, fin = (size_t) zone.getRight() * 3;
    for (int y = zone.getY(); y < zone.getBottom(); ++y)
    {
        Octet* l = bm.getLinePointer (y);
        if (ajout[0] == ajout[1] && ajout[1] == ajout[2])
            for (size_t i = debut; i < fin; ++i)
                l[i] = (Octet) std::min (255u, ajout[0] + ((l[i] * reste) >> 8));
        else
            for (size_t i = debut; i < fin; ++i)
                l[i] = (Octet) std::min (255u, ajout[i % 3] + ((l[i] * reste) >> 8));
    }
}
} // namespace

void dessiner (juce::Graphics& g, juce::Image& image, juce::Image& reserveMasque, const juce::Path& forme,
               juce::Colour couleur, float echelle, juce::Rectangle<int> visible)
{
    const auto zone = (forme.getBounds().getSmallestIntegerContainer() + decalage)
                          .expanded (rayon + 1)
                          .getIntersection (visible.expanded (rayon + 1));
    if (zone.getWidth() <= 2 || zone.getHeight() <= 2)
        return;

    auto masque = coinEfface (reserveMasque, juce::Image::SingleChannel, zone.getWidth(), zone.getHeight());
    {
        juce::Graphics gm (masque);
        gm.setColour (juce::Colours::white);
        gm.fillPath (forme, juce::AffineTransform::translation ((float) (decalage.x - zone.getX()),
                                                                (float) (decalage.y - zone.getY())));
    }
    const auto opaque = flouterMasque (masque, 2 * rayon);

    // What JUCE composes from a drawing at `echelle`: the same transform gives the same pixels.
    const auto versEcran = juce::AffineTransform::translation ((float) zone.getX(), (float) zone.getY())
                               .followedBy (juce::AffineTransform::scale (echelle));
    g.setColour (couleur);

    // JUCE resamples the mask over every row of the clip, whatever the mask covers: the clip is
    // brought down to the mask's rows. Each row's resampling starts at the clip's left edge, and its
    // positions are exact in binary only at a power-of-two scale: at any other the left edge stays.
    const bool exacte = echelle == std::exp2 (std::round (std::log2 (echelle)));
    if (! exacte)
    {
        const auto bornes = g.getClipBounds();
        const int haut = (int) std::floor ((float) zone.getY() * echelle) - 1;
        const int bas = (int) std::ceil ((float) zone.getBottom() * echelle) + 1;
        const juce::Graphics::ScopedSaveState etat (g);
        g.reduceClipRegion ({ bornes.getX(), haut, bornes.getWidth(), bas - haut });
        g.drawImageTransformed (masque, versEcran, true);
        return;
    }

    // Where all the resampled mask's taps are opaque it gives the plain colour: filled as such, and
    // the mask resampled only in bands around it. JUCE's edge tables pull a path's edge at or past
    // the clip's right edge in by a 256th of a pixel: each band's clip ends a pixel past what it
    // draws, and the band left of the opaque part draws only the mask's columns up to it.
    const int e = (int) echelle;
    const auto tout = zone * e;
    const int droite = tout.getRight() + 1;
    const auto plein = (opaque.reduced (1) + zone.getPosition()) * e;
    struct Bande
    {
        juce::Rectangle<int> clip;
        juce::Image image;
    };
    std::vector<Bande> bandes;
    if (plein.isEmpty())
        bandes.push_back ({ tout.withWidth (droite - tout.getX()), masque });
    else
    {
        assombrir (image, plein, couleur);
        bandes = {
            { { tout.getX(), tout.getY(), droite - tout.getX(), plein.getY() - tout.getY() }, masque },
            { { tout.getX(), plein.getBottom(), droite - tout.getX(), tout.getBottom() - plein.getBottom() }, masque },
            { { tout.getX(), plein.getY(), plein.getX() + 1 - tout.getX(), plein.getHeight() },
              masque.getClippedImage ({ 0, 0, opaque.getX() + 1, masque.getHeight() }) },
            { { plein.getRight(), plein.getY(), droite - plein.getRight(), plein.getHeight() }, masque },
        };
    }
    for (const auto& b : bandes)
        if (! b.clip.isEmpty())
        {
            const juce::Graphics::ScopedSaveState etat (g);
            g.reduceClipRegion (b.clip);
            g.drawImageTransformed (b.image, versEcran, true);
        }
}
} // namespace quelmor::ombre

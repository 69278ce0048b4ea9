#include "editeur/CacheFond.h"

#include "editeur/Fond.h"
#include "editeur/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace quelmor
{
namespace
{
constexpr int rayonOmbre = 20;
const juce::Point<int> decalageOmbre { 0, 6 };

using Octet = juce::uint8;

/** A cleared `largeur` x `hauteur` corner of `reserve`, grown when too small: a live resize
    rebuilds at a new size every frame, and fresh memory of a few megabytes costs more to fault in
    than to clear. */
juce::Image section (juce::Image& reserve, juce::Image::PixelFormat format, int largeur, int hauteur)
{
    if (reserve.getWidth() < largeur || reserve.getHeight() < hauteur)
        reserve = juce::Image (format, std::max (largeur, reserve.getWidth()), std::max (hauteur, reserve.getHeight()), false);
    auto s = reserve.getClippedImage ({ 0, 0, largeur, hauteur });
    const juce::Image::BitmapData bm (s, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < hauteur; ++y)
        std::memset (bm.getLinePointer (y), 0, (size_t) (largeur * bm.pixelStride));
    return s;
}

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

/** DropShadow::drawForPath into `g`, which draws `image` in physical pixels: the mask at logical size over
    `visible` (the logical clip), drawn `echelle` times larger. */
void dessinerOmbre (juce::Graphics& g, juce::Image& image, juce::Image& reserveMasque, const juce::Path& forme,
                    juce::Colour couleur, float echelle, juce::Rectangle<int> visible)
{
    const auto zone = (forme.getBounds().getSmallestIntegerContainer() + decalageOmbre)
                          .expanded (rayonOmbre + 1)
                          .getIntersection (visible.expanded (rayonOmbre + 1));
    if (zone.getWidth() <= 2 || zone.getHeight() <= 2)
        return;

    auto masque = section (reserveMasque, juce::Image::SingleChannel, zone.getWidth(), zone.getHeight());
    {
        juce::Graphics gm (masque);
        gm.setColour (juce::Colours::white);
        gm.fillPath (forme, juce::AffineTransform::translation ((float) (decalageOmbre.x - zone.getX()),
                                                                (float) (decalageOmbre.y - zone.getY())));
    }
    const auto opaque = flouterMasque (masque, 2 * rayonOmbre);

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

/** The 256ths of a source pixel JUCE's software renderer steps through along a span of `n` pixels
    whose ends map to `debut` and `fin`, `decalage` added: its Bresenham stepping, to the unit. */
void positionsJuce (int debut, int fin, int n, int decalage, std::vector<int>& positions)
{
    int pas = (fin - debut) / n, reste = (fin - debut) % n, modulo = reste, v = debut + decalage;
    if (modulo <= 0)
    {
        modulo += n;
        reste += n;
        --pas;
    }
    modulo -= n;
    positions.resize ((size_t) n);
    for (auto& p : positions)
    {
        p = v;
        modulo += reste;
        v += pas;
        if (modulo > 0)
        {
            modulo -= n;
            ++v;
        }
    }
}

/** What Graphics::drawImageTransformed (source, t) draws into `image`, RGB and cleared, for an RGB
    source and a scale with a translation that covers the whole image, as fillDestination's does:
    JUCE's bilinear resampling at its medium quality, pixel for pixel. The same integer sums, one axis after the other: each source row's horizontal half
    once for all the rows that read it. JUCE's edge tables give the outermost rows and columns
    coverages of their own: JUCE draws those itself. */
void dessinerImage (juce::Graphics& g, juce::Image& image, const juce::Image& source, const juce::AffineTransform& t)
{
    const int lp = image.getWidth(), hp = image.getHeight();
    const bool presqueTranslation = std::abs (t.mat00 - 1.0f) < 0.002f && std::abs (t.mat11 - 1.0f) < 0.002f;
    if (lp < 3 || hp < 3 || source.getFormat() != juce::Image::RGB || image.getFormat() != juce::Image::RGB
        || t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 <= 0.0f || t.mat11 <= 0.0f || presqueTranslation)
    {
        g.drawImageTransformed (source, t);
        return;
    }

    {
        juce::RectangleList<int> cadre;
        cadre.add ({ 0, 0, lp, 1 });
        cadre.add ({ 0, hp - 1, lp, 1 });
        cadre.add ({ 0, 1, 1, hp - 2 });
        cadre.add ({ lp - 1, 1, 1, hp - 2 });
        const juce::Graphics::ScopedSaveState etat (g);
        g.reduceClipRegion (cadre);
        g.drawImageTransformed (source, t);
    }

    // Every other row is one span from x = 1, of lp - 2 pixels, mapped through the inverse
    // transform from pixel centres as JUCE maps them.
    const auto inverse = t.inverted();
    const int n = lp - 2;
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (image, juce::Image::BitmapData::writeOnly);
    const int maxX = src.width - 1, maxY = src.height - 1;
    std::vector<int> positions, lx ((size_t) n), fx ((size_t) n);
    int debutJuce = 0, finJuce = 0, dedans0 = 0, dedans1 = 0;
    std::vector<juce::uint32> h0 ((size_t) n * 3), h1 ((size_t) n * 3), hBord ((size_t) n * 3);
    int rangH0 = -1, rangH1 = -1;

    const auto moitieHorizontale = [&] (int rang, std::vector<juce::uint32>& h)
    {
        const Octet* l = src.getLinePointer (rang);
        for (int k = dedans0; k < dedans1; ++k)
        {
            const Octet* p = l + lx[(size_t) k] * 3;
            const juce::uint32 b = (juce::uint32) fx[(size_t) k], a = 256u - b;
            for (int c = 0; c < 3; ++c)
                h[(size_t) k * 3 + (size_t) c] = a * p[c] + b * p[c + 3];
        }
    };

    for (int y = 1; y < hp - 1; ++y)
    {
        float x1 = 1.5f, y1 = (float) y + 0.5f, x2 = x1 + (float) n, y2 = y1;
        inverse.transformPoints (x1, y1, x2, y2);
        const int d = (int) (x1 * 256.0f), f = (int) (x2 * 256.0f);
        if (y == 1 || d != debutJuce || f != finJuce)
        {
            debutJuce = d;
            finJuce = f;
            positionsJuce (d, f, n, -128, positions);
            dedans0 = n;
            dedans1 = 0;
            for (int k = 0; k < n; ++k)
            {
                lx[(size_t) k] = positions[(size_t) k] >> 8;
                fx[(size_t) k] = positions[(size_t) k] & 255;
                if (juce::isPositiveAndBelow (lx[(size_t) k], maxX))
                {
                    dedans0 = std::min (dedans0, k);
                    dedans1 = k + 1;
                }
            }
            dedans0 = std::min (dedans0, dedans1);
            rangH0 = rangH1 = -1;
        }
        const int hy = (int) (y1 * 256.0f) - 128;
        const int ly = hy >> 8;
        const juce::uint32 by = (juce::uint32) (hy & 255), ay = 256u - by;
        Octet* sortie = dst.getLinePointer (y) + 3;

        // The columns mapped before the source's first or past its last one.
        const auto bords = [&] (auto pixel)
        {
            for (int k = 0; k < dedans0; ++k)
                pixel (k, juce::jlimit (0, maxX, lx[(size_t) k]));
            for (int k = dedans1; k < n; ++k)
                pixel (k, juce::jlimit (0, maxX, lx[(size_t) k]));
        };

        if (juce::isPositiveAndBelow (ly, maxY))
        {
            if (rangH0 != ly)
            {
                if (rangH1 == ly)
                    std::swap (h0, h1), rangH0 = ly;
                else
                    moitieHorizontale (rangH0 = ly, h0);
                moitieHorizontale (rangH1 = ly + 1, h1);
            }
            for (size_t i = (size_t) dedans0 * 3; i < (size_t) dedans1 * 3; ++i)
                sortie[i] = (Octet) ((256u * 128u + ay * h0[i] + by * h1[i]) >> 16);
            const Octet* haut = src.getLinePointer (ly);
            const Octet* bas = src.getLinePointer (ly + 1);
            bords ([&] (int k, int x)
            {
                for (int c = 0; c < 3; ++c)
                    sortie[k * 3 + c] = (Octet) ((128u + ay * haut[x * 3 + c] + by * bas[x * 3 + c]) >> 8);
            });
        }
        else
        {
            const int rang = ly < 0 ? 0 : maxY;
            moitieHorizontale (rang, hBord);
            for (size_t i = (size_t) dedans0 * 3; i < (size_t) dedans1 * 3; ++i)
                sortie[i] = (Octet) ((128u + hBord[i]) >> 8);
            const Octet* l = src.getLinePointer (rang);
            bords ([&] (int k, int x) { std::memcpy (sortie + k * 3, l + x * 3, 3); });
        }
    }
}
} // namespace

CacheFond::CacheFond (const void* d, size_t t) : donnees (d), taille (t) {}

void CacheFond::changerFormes (std::vector<FormeOmbree> nouvelles)
{
    formes = std::move (nouvelles);
    image = {};
}

void CacheFond::dessiner (juce::Graphics& g, int largeur, int hauteur)
{
    const float echelle = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const int lp = juce::roundToInt ((float) largeur * echelle);
    const int hp = juce::roundToInt ((float) hauteur * echelle);
    if (lp < 1 || hp < 1)
        return;

    if (! image.isValid() || image.getWidth() != lp || image.getHeight() != hp)
        construire (lp, hp, echelle);

    g.setOpacity (1.0f);
    g.drawImage (image, juce::Rectangle<float> (0.0f, 0.0f, (float) largeur, (float) hauteur));
}

void CacheFond::construire (int lp, int hp, float echelle)
{
    if (! decodee)
    {
        decodee = true;
        picture = fond::decoderFond (donnees, taille);
    }

    // Cleared: the scaled picture leaves its last column a shade short of opaque, over black.
    image = section (reserve, juce::Image::RGB, lp, hp);
    juce::Graphics g (image);
    const juce::Rectangle<float> tout (0.0f, 0.0f, (float) lp, (float) hp);
    if (picture.isValid())
        dessinerImage (g, image, picture,
                       juce::RectanglePlacement (juce::RectanglePlacement::fillDestination)
                           .getTransformToFit (picture.getBounds().toFloat(), tout));
    else
        g.fillAll (juce::Colour (couleurs::fondSansImage));

    // The shapes themselves are drawn later, by the card and the controls: only their shadows here.
    const auto visible = [&]
    {
        const juce::Graphics::ScopedSaveState etat (g);
        g.addTransform (juce::AffineTransform::scale (echelle));
        return g.getClipBounds();
    }();
    const auto couleur = juce::Colour (couleurs::noir).withAlpha (couleurs::opaciteOmbre);
    for (const auto& f : formes)
    {
        juce::Path forme;
        forme.addRoundedRectangle (f.x, f.y, f.largeur, f.hauteur,
                                   std::min ({ f.rayon, f.largeur / 2.0f, f.hauteur / 2.0f }));
        dessinerOmbre (g, image, reserveMasque, forme, couleur, echelle, visible);
    }
}
} // namespace quelmor

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace quelmor
{
/** A shape on the picture that casts a drop shadow: bounds and corner radius, logical pixels. */
struct FormeOmbree
{
    float x, y, largeur, hauteur, rayon;
};

/** The window's background: the embedded picture scaled to cover the window, with the drop
    shadows of the cards and pills, rendered once per size at the physical resolution. Every
    other repaint only copies it. */
class CacheFond
{
public:
    /** `donnees`: the encoded picture, which must outlive the cache; decoded on first use. */
    CacheFond (const void* donnees, size_t taille);

    /** Draws the background over (0, 0, largeur, hauteur), rebuilding the image when the size
        in physical pixels changed. */
    void dessiner (juce::Graphics&, int largeur, int hauteur);

    /** New shapes; the image is rebuilt on the next drawing. */
    void changerFormes (std::vector<FormeOmbree> nouvelles);

    const std::vector<FormeOmbree>& lireFormes() const noexcept { return formes; }
    /** The image as built, until the next rebuild, which reuses its memory. */
    const juce::Image& lireImage() const noexcept { return image; }

private:
    void construire (int largeurPhysique, int hauteurPhysique, float echelle);

    const void* donnees;
    size_t taille;
    bool decodee = false;
    juce::Image picture;
    juce::Image image;
    // What the image and the shadows' masks are cut from, kept from one rebuild to the next.
    juce::Image reserve, reserveMasque;
    std::vector<FormeOmbree> formes;
};
} // namespace quelmor

#include "editeur/Logo.h"

#include "editeur/Palette.h"

namespace quelmor::logo
{
juce::String donneesIcone()
{
    // Each bar: over its top cap and down its right side, then under its bottom cap and up. A
    // sweep flag of 1 turns clockwise on screen, y growing downwards.
    const auto n = [] (float v) { return juce::String (v); };
    const auto r = n (rayonBarre);
    juce::String d;
    for (int i = 0; i < nombreBarres; ++i)
    {
        const auto gauche = n (gaucheBarres + pasBarres * (float) i);
        const auto droite = n (gaucheBarres + pasBarres * (float) i + largeurBarre);
        const auto haut = n (hautsDroits[i]);
        const auto bas = n (basDroit);
        d << "M" << gauche << " " << haut
          << " A" << r << " " << r << " 0 0 1 " << droite << " " << haut
          << " L" << droite << " " << bas
          << " A" << r << " " << r << " 0 0 1 " << gauche << " " << bas << " Z ";
    }
    return d.trimEnd();
}

const juce::Path& icone()
{
    static const juce::Path chemin = juce::Drawable::parseSVGPath (donneesIcone());
    return chemin;
}

const juce::Path& mot()
{
    static const juce::Path chemin = juce::Drawable::parseSVGPath (donneesMot);
    return chemin;
}

void dessinerLogo (juce::Graphics& g, float x0, float y0, float s, juce::Colour encre, float alpha)
{
    const juce::Graphics::ScopedSaveState etat (g);

    const float k = s * 1.5f / hauteurIcone;
    const auto placeIcone = juce::AffineTransform::translation (-gaucheBarres, -milieuIcone)
                                .scaled (k)
                                .translated (x0, y0);
    const juce::Rectangle<float> boite (x0, y0 - hauteurIcone * k / 2.0f, largeurIcone * k, hauteurIcone * k);
    g.setGradientFill (juce::ColourGradient (juce::Colour (couleurs::chaudDebut), boite.getBottomLeft(),
                                             juce::Colour (couleurs::chaudFin), boite.getTopRight(), false));
    g.setOpacity (alpha);
    g.fillPath (icone(), placeIcone);

    // The wordmark starts 0.35 · s right of the icon, its capitals centred on y0.
    const float u = s / capitalesMot;
    const float xMot = boite.getRight() + 0.35f * s - debutMot * u;
    const auto opacite = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (encre.getAlpha() * alpha));
    g.setColour (encre.withAlpha (opacite));
    g.fillPath (mot(), juce::AffineTransform::scale (u).translated (xMot, y0 + s / 2.0f));
}
} // namespace quelmor::logo

// What the window draws on its own surface: the background, the header's texts, the display card
// and the latency.

#include "editeur/SonadrinEditor.h"

#include "commun/Nombres.h"
#include "commun/Texte.h"
#include "editeur/Logo.h"
#include "processeur/SonadrinProcessor.h"
#include "processeur/parametres/Parametres.h"

#include <cmath>

using quelmor::fr;

namespace
{
constexpr float capitalesLogo = 15.0f;
constexpr float policeSousTitre = 12.0f;
constexpr int decalageSousTitre = 162; // from the header's left edge, past the logo
constexpr int ecartSousTitre = 12;     // before the Auto button
constexpr float policeRetard = 11.0f;

constexpr float zeroRelatif = 0.46f;       // the 0 dB line, share of the card's height from its top
constexpr float dbParDouzieme = 0.34f;     // 12 dB span this share of the height
constexpr float plancherSpectre = 70.0f;   // dB below the spectrum's peak shown
constexpr float partSpectre = 0.92f;       // share of the height those 70 dB take
constexpr float silence = -150.0f;         // a peak at or below this is not drawn
// Limits on the drawn curve, which keep it inside the card: -18 dB falls at 0.46 + 18 × 0.34 / 12
// = 0.97 of the height, and 8 dB at about 0.23.
constexpr float gainMin = -18.0f, gainMax = 8.0f;
constexpr float epaisseurCourbe = 2.2f;
constexpr juce::uint8 alphaSpectre = 0x21;
constexpr double grille[] { 100.0, 1000.0, 10000.0 };
constexpr int niveaux[] { -12, -6, 6 };

juce::Font monospace (float hauteur)
{
    return juce::Font (juce::Font::getDefaultMonospacedFontName(), hauteur, juce::Font::plain);
}

/** coupeMax with one decimal and a decimal point, whatever the locale. */
juce::String texteCoupe (float db)
{
    return fr ("correction maximale ") + quelmor::nombres::fixe (db, 1) + " dB";
}
} // namespace

void SonadrinEditor::paint (juce::Graphics& g)
{
    // The background covers the whole window, so it must come first or it would hide the rest.
    cacheFond->dessiner (g, getWidth(), getHeight());

    const auto& fond = quelmor::paletteFond();
    quelmor::logo::dessinerLogo (g, (float) entete.getX(), (float) entete.getY() + (float) entete.getHeight() / 2.0f,
                                 capitalesLogo, fond.encre, 1.0f);
    dessinerSousTitre (g);
    dessinerAffichage (g, affichage.toFloat());
    dessinerRetard (g);
}

void SonadrinEditor::dessinerSousTitre (juce::Graphics& g)
{
    const auto texte = onglets->lireSelection() == 1 ? fr ("l'instrument corrigé tout seul")
                                                     : fr ("la voix corrigée toute seule");
    // `fin` stops short of the Auto button, and the min below keeps the width from going negative:
    // with the header at 20 and the button at 150, both ends are 138, the width is 0 and the
    // subtitle is left out.
    const int fin = autoBouton->getX() - ecartSousTitre;
    const int debut = std::min (entete.getX() + decalageSousTitre, fin);
    const juce::Font police (policeSousTitre);
    // Left out rather than cut: a half subtitle reads worse than none.
    if (police.getStringWidthFloat (texte) > (float) (fin - debut))
        return;
    g.setFont (police);
    g.setColour (quelmor::paletteFond().texteDiscret);
    g.drawText (texte, debut, entete.getY(), fin - debut, entete.getHeight(), juce::Justification::centredLeft, false);
}

juce::String SonadrinEditor::texteRetard() const
{
    const auto& c = processeur.correcteur;
    const double fe = c.frequenceEchRetenue();
    // The latency is counted in samples: 2048 at 48000 Hz is 42.67 ms, shown as 43. Without a
    // sample rate yet, the text says 0 instead of dividing by zero.
    const int ms = fe > 0.0 ? juce::roundToInt (c.latence() * 1000.0 / fe) : 0;
    return "retard " + juce::String (ms) + " ms";
}

void SonadrinEditor::dessinerRetard (juce::Graphics& g)
{
    g.setFont (juce::Font (policeRetard));
    g.setColour (quelmor::paletteFond().texteDiscret);
    g.drawText (texteRetard(), rangeeBas, juce::Justification::centredRight, true);
}

juce::String SonadrinEditor::legendeZone() const
{
    using quelmor::parametres::texteFrequence;
    // Ends with the hint about dragging the edges, which `lectureAffichage` leaves out.
    return fr ("zone traitée ") + texteFrequence (bas) + fr (" – ") + texteFrequence (haut) + fr (" · glisse les bords");
}

juce::String SonadrinEditor::lectureAffichage() const
{
    using quelmor::parametres::texteFrequence;
    auto texte = fr ("zone traitée ") + texteFrequence (bas) + fr (" – ") + texteFrequence (haut);
    // The deepest cut shows once the engine has run, as on the card.
    if (! apercu.spectre.empty() && apercu.largeurBin > 0.0)
        texte << ", " << texteCoupe (apercu.coupeMax);
    return texte;
}

// Draws from back to front: the card, its grid and levels, the spectrum, the gain curve, then the
// zone, whose veils must come after the curve to dim it outside the limits. Two vertical scales
// share the card: gains are measured from the 0 dB line, the spectrum from the bottom and relative
// to its own peak.
void SonadrinEditor::dessinerAffichage (juce::Graphics& g, juce::Rectangle<float> zone)
{
    const auto& p = *quelmor::paletteCourante;
    const float x0 = zone.getX(), y0 = zone.getY(), l = zone.getWidth(), h = zone.getHeight();
    const float b = zone.getBottom();

    g.setColour (p.carte);
    g.fillRoundedRectangle (zone, rayonCarte);
    g.setColour (p.trait);
    g.drawRoundedRectangle (zone, rayonCarte, 1.0f);

    // `z` is the height of 0 dB and `k` the pixels per dB. In a card 300 px high, `z` is 138 px
    // from the top and `k` is 8.5, so the -12 dB line lies at 138 + 102 = 240 px.
    const float z = y0 + zeroRelatif * h;
    const float k = dbParDouzieme * h / 12.0f;

    for (const double f : grille)
    {
        const float x = versX (f);
        // The line leaves 6 px free at each end, so a card of 12 px or less has no room for it and
        // its height would not be positive.
        if (y0 + 6.0f < b - 6.0f)
        {
            g.setColour (p.trait);
            // Rounded down to a whole pixel: at a scale of 1, a fractional position would smear
            // the 1 px line over two columns.
            g.fillRect (juce::Rectangle<float> (std::floor (x), y0 + 6.0f, 1.0f, h - 12.0f));
        }
        g.setColour (p.texteDiscret);
        g.setFont (monospace (9.5f));
        // The + binds tighter than the ?:, so " k" joins only the second branch: the labels read
        // 100, 1 k and 10 k.
        g.drawText (f < 1000.0 ? juce::String ("100") : juce::String ((int) (f / 1000.0)) + " k",
                    (int) (x + 4.0f), (int) (b - 16.0f), 40, 12, juce::Justification::left, true);
    }

    const bool largeurUtile = x0 + 6.0f < x0 + l - 6.0f;
    for (const int v : niveaux)
    {
        const float t = z - (float) v * k;
        if (largeurUtile)
        {
            g.setColour (p.trait);
            g.fillRect (juce::Rectangle<float> (x0 + 6.0f, std::floor (t), l - 12.0f, 1.0f));
        }
        // Only where the label stays clear of the frequency labels.
        if (t <= b - 32.0f)
        {
            g.setColour (p.texteDiscret);
            g.setFont (monospace (9.0f));
            g.drawText ((v > 0 ? "+" : "") + juce::String (v), (int) (x0 + 16.0f), (int) (t - 11.0f), 34, 11,
                        juce::Justification::left, true);
        }
    }
    if (largeurUtile)
    {
        g.setColour (p.axe);
        g.fillRect (juce::Rectangle<float> (x0 + 6.0f, std::floor (z), l - 12.0f, 1.0f));
    }

    // Before the engine has run there is nothing more to show.
    const auto& a = apercu;
    if (a.spectre.empty() || a.largeurBin <= 0.0)
        return;

    // The bins on the axis, from 25 Hz to 20 kHz: contiguous, as frequency grows with the index.
    const size_t n = std::min (a.spectre.size(), a.gains.size());
    const auto frequence = [&] (size_t i) { return (double) i * a.largeurBin; };
    // `n` is the shorter of the two lists, so an index below it is valid in both. Bin 0 is
    // skipped, being 0 Hz. With bins 10 Hz wide and enough of them, `debut` is 3 (30 Hz) and `fin`
    // is 2001, one past the bin at 20 kHz.
    size_t debut = 1;
    while (debut < n && frequence (debut) < axeDebut)
        ++debut;
    size_t fin = debut;
    while (fin < n && frequence (fin) <= axeFin)
        ++fin;

    // Starts below `silence`, so an empty range of bins leaves the spectrum undrawn.
    float crete = -300.0f;
    for (size_t i = debut; i < fin; ++i)
        crete = std::max (crete, a.spectre[i]);

    if (crete > silence && debut < fin)
    {
        // Relative to its own peak, so that a quiet track still fills the card.
        const float echelle = partSpectre * h / plancherSpectre;
        // A closed area standing on a base 4 px above the card's bottom. The peak rises 0.92 of
        // the card's height above that base, a bin 35 dB lower reaches half of that, and one 70 dB
        // lower or more lies on the base. The clamp keeps the outline 4 px inside the card.
        juce::Path spectre;
        spectre.startNewSubPath (versX (frequence (debut)), b - 4.0f);
        for (size_t i = debut; i < fin; ++i)
            spectre.lineTo (versX (frequence (i)),
                            juce::jlimit (y0 + 4.0f, b - 4.0f, (b - 4.0f) - (a.spectre[i] - crete + plancherSpectre) * echelle));
        spectre.lineTo (versX (axeFin), b - 4.0f);
        spectre.closeSubPath();
        g.setColour (p.texte.withAlpha (alphaSpectre));
        g.fillPath (spectre);
    }

    // Not tied to the spectrum's peak: the gains are drawn even when the track is silent.
    juce::Path courbe;
    for (size_t i = debut; i < fin; ++i)
    {
        const float x = versX (frequence (i));
        // Clamped before scaling, so -30 dB is drawn at the height of -18 dB. The product is
        // subtracted because y grows downwards: a cut goes below the 0 dB line.
        const float y = z - juce::jlimit (gainMin, gainMax, a.gains[i]) * k;
        if (i == debut)
            courbe.startNewSubPath (x, y);
        else
            courbe.lineTo (x, y);
    }
    g.setGradientFill (juce::ColourGradient (p.accent1, x0, 0.0f, p.accent2, x0 + l, 0.0f, false));
    g.strokePath (courbe, juce::PathStrokeType (epaisseurCourbe, juce::PathStrokeType::curved, juce::PathStrokeType::butt));

    dessinerZone (g, zone);

    g.setColour (p.texteDiscret);
    g.setFont (monospace (10.0f));
    g.drawText (texteCoupe (a.coupeMax), juce::Rectangle<float> (x0 + 10.0f, y0 + 10.0f, std::max (l - 20.0f, 0.0f), std::max (h - 20.0f, 0.0f)),
                juce::Justification::topRight, true);
}

// Relies on `versX` to place both limits, as the grid and the curve do, so the edges line up with
// the frequencies under them. `dessinerAffichage` calls it only once there is a spectrum, so the
// edges and the caption are absent until then.
void SonadrinEditor::dessinerZone (juce::Graphics& g, juce::Rectangle<float> zone)
{
    const auto& p = *quelmor::paletteCourante;
    const float x0 = zone.getX(), y0 = zone.getY(), l = zone.getWidth(), h = zone.getHeight();
    const float xb = versX (bas), xh = versX (haut);

    {
        // The veils are plain rectangles, so the clip to the card's rounded inside keeps them off
        // its corners and its 1 px outline. It ends with this block, before the handles and labels
        // are drawn.
        juce::Graphics::ScopedSaveState etat (g);
        const juce::Rectangle<float> interieur (x0 + 1.0f, y0 + 1.0f, std::max (l - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f));
        juce::Path bord;
        bord.addRoundedRectangle (interieur, std::min ({ 9.0f, interieur.getWidth() / 2.0f, interieur.getHeight() / 2.0f }));
        g.reduceClipRegion (bord);
        g.setColour (p.voile);
        g.fillRect (juce::Rectangle<float> (x0, y0, xb - x0, h));
        g.fillRect (juce::Rectangle<float> (xh, y0, x0 + l - xh, h));
    }

    for (int bord = 0; bord < 2; ++bord)
    {
        const float s = bord == 0 ? xb : xh;
        // 0 is the low edge and 1 the high one; any other index in `bordTire` or `bordSurvole`
        // lights neither.
        const bool eclaire = bord == bordTire || bord == bordSurvole;
        g.setColour (eclaire ? p.accent2 : p.accent1.withAlpha ((juce::uint8) 0xbf));
        // Starts 26 px down, under the caption's line of text, and ends 6 px above the bottom. The
        // grip drawn next, 8 by 28 px, is centred on the edge at half the card's height.
        g.fillRect (juce::Rectangle<float> (s - 1.0f, y0 + 26.0f, 2.0f, h - 32.0f));
        g.fillRoundedRectangle (s - 4.0f, y0 + h / 2.0f - 14.0f, 8.0f, 28.0f, 4.0f);

        g.setColour (eclaire ? p.texte : p.texteDoux);
        g.setFont (monospace (10.0f));
        const auto texte = quelmor::parametres::texteFrequence (bord == 0 ? bas : haut);
        const int y = (int) (y0 + h - 30.0f);
        // Both labels sit on the zone's side of their edge: the low one starts 7 px to its right,
        // and the high one, 62 px wide, ends 7 px to its left (69 - 62).
        if (bord == 0)
            g.drawText (texte, (int) (s + 7.0f), y, 62, 12, juce::Justification::left, false);
        else
            g.drawText (texte, (int) (s - 69.0f), y, 62, 12, juce::Justification::right, false);
    }

    g.setColour (p.texteDiscret);
    g.setFont (monospace (10.0f));
    // Begins 38 px in, 28 more than the text of the cut, and is narrower by the same 28, so both
    // areas end 10 px from the card's right side.
    g.drawText (legendeZone(), juce::Rectangle<float> (x0 + 38.0f, y0 + 10.0f, std::max (l - 20.0f, 0.0f) - 28.0f, std::max (h - 20.0f, 0.0f)),
                juce::Justification::topLeft, true);
}

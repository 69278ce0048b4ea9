#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quelmor
{
/** The colours the window draws with. The window has one look: light cards and controls on a dark
    picture; `paletteClaire` serves the cards, `paletteSombre` what stands on the picture. */
struct Palette
{
    juce::Colour carte;        // display card; bodies of pills, tabs, selector and Auto button
    juce::Colour trait;        // card outline, grid, hovered tab segment; dark: the knobs' track
    juce::Colour bord;         // outlines of pills, tabs, selector; hovered pill and Auto button bodies
    juce::Colour texte;        // main text; dark: knob titles and pointers
    juce::Colour texteDoux;    // secondary text
    juce::Colour texteDiscret; // grid labels and captions; dark: knob values, subtitle, latency
    juce::Colour encre;        // dark: the logo
    juce::Colour accent1;      // correction curve and zone edges; dark: start of the knobs' value arc
    juce::Colour accent2;      // end of the curve's gradient, highlighted edge; dark: end of the arc
    juce::Colour axe;          // the display's 0 dB line
    juce::Colour voile;        // over the frequencies outside the processed zone
    juce::Colour bulleFond;    // tooltip background
    juce::Colour bulleTexte;   // tooltip text
    juce::Colour bulleBord;    // tooltip outline
};

extern const Palette paletteClaire;
extern const Palette paletteSombre;

/** The cards' palette: `paletteSombre` until the first editor sets it to `paletteClaire`. Message
    thread only; editors only ever write that one value. */
extern const Palette* paletteCourante;

/** The palette for what is drawn straight on the background picture. */
const Palette& paletteFond();

/** Colours fixed beside the palettes. */
namespace couleurs
{
inline constexpr juce::uint32 accentDebut = 0xffe11d48;  // selected segments, idle Auto button
inline constexpr juce::uint32 accentFin = 0xffea580c;
inline constexpr juce::uint32 chaudDebut = 0xfffb7185;   // busy Auto outline, logo icon, kind-2 dot
inline constexpr juce::uint32 chaudFin = 0xfff97316;
inline constexpr juce::uint32 blanc = 0xffffffff;
inline constexpr juce::uint32 noir = 0xff000000;         // drop shadows
inline constexpr juce::uint32 fondSansImage = 0xff1a1a22;
inline constexpr juce::uint8 alphaProgression = 0x8c;    // the Auto's progress over its button
inline constexpr juce::uint8 alphaVoileSurvol = 0x1f;    // white veil of a hovered control
inline constexpr float opaciteOmbre = 0.42f;
} // namespace couleurs
} // namespace quelmor

// The display's frequency axis and its two draggable zone edges.

#include "editeur/SonadrinEditor.h"

#include <cmath>

namespace
{
constexpr double rapportAxe = SonadrinEditor::axeFin / SonadrinEditor::axeDebut; // 800
constexpr float margeAxe = 8.0f;
constexpr int portee = 9; // px either side of an edge that take it
constexpr float basMin = 20.0f, basMax = 5000.0f, hautMin = 1000.0f, hautMax = 20000.0f;
constexpr float rapportZone = 1.5f; // a drag keeps "haut" at least this times "bas"
} // namespace

float SonadrinEditor::versX (double hz) const
{
    const float l = std::max ((float) affichage.getWidth() - 2.0f * margeAxe, 0.0f);
    const double u = std::log (juce::jlimit (axeDebut, axeDebut * rapportAxe, hz) / axeDebut) / std::log (rapportAxe);
    return (float) affichage.getX() + margeAxe + l * (float) u;
}

double SonadrinEditor::versFrequence (float x) const
{
    const float l = std::max ((float) affichage.getWidth() - 2.0f * margeAxe, 1.0f);
    const double u = juce::jlimit (0.0, 1.0, (double) (x - ((float) affichage.getX() + margeAxe)) / l);
    return axeDebut * std::pow (rapportAxe, u);
}

int SonadrinEditor::bordSous (juce::Point<int> point) const
{
    if (! affichage.contains (point))
        return -1;
    const float db = std::abs ((float) point.x - versX (bas));
    const float dh = std::abs ((float) point.x - versX (haut));
    if (std::min (db, dh) > (float) portee)
        return -1;
    return db <= dh ? 0 : 1;
}

void SonadrinEditor::survoler (int bord)
{
    setMouseCursor (bord >= 0 ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    if (bord != bordSurvole)
    {
        bordSurvole = bord;
        repaint (affichage);
    }
}

void SonadrinEditor::mouseMove (const juce::MouseEvent& e)
{
    survoler (bordSous (e.getPosition()));
}

// Out of the window, or onto a control over it such as the status line: no move says so.
void SonadrinEditor::mouseExit (const juce::MouseEvent&)
{
    survoler (-1);
}

void SonadrinEditor::mouseDown (const juce::MouseEvent& e)
{
    bordTire = bordSous (e.getPosition());
    if (bordTire >= 0)
        attacheDuBord (bordTire).beginGesture();
}

void SonadrinEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (bordTire < 0)
        return;
    const float v = (float) versFrequence ((float) e.position.x);
    // The values follow through the attachments' callbacks, already made legal.
    if (bordTire == 0)
        attacheBas->setValueAsPartOfGesture (v < basMin ? basMin : std::min (v, std::min (haut / rapportZone, basMax)));
    else
        attacheHaut->setValueAsPartOfGesture (juce::jlimit (std::max (bas * rapportZone, hautMin), hautMax, v));
}

void SonadrinEditor::mouseUp (const juce::MouseEvent& e)
{
    if (bordTire >= 0)
        attacheDuBord (bordTire).endGesture();
    bordTire = -1;
    repaint (affichage);
    // A drag that ends away from the edge leaves no move behind it to say so.
    survoler (bordSous (e.getPosition()));
}

void SonadrinEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int h = bordSous (e.getPosition());
    if (h < 0)
        return;
    const float defaut = h == 0 ? basMin : hautMax;
    if ((h == 0 ? bas : haut) != defaut)
        attacheDuBord (h).setValueAsCompleteGesture (defaut);
}

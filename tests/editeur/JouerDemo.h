#pragma once

#include "editeur/SonadrinEditor.h"
#include "outils/rendu/Demo.h"
#include "processeur/SonadrinProcessor.h"

namespace essai
{
/** The demo through the processor at 48 kHz, then one tick of the window: the display has data. */
inline void jouerDemo (SonadrinProcessor& processeur, SonadrinEditor& fenetre)
{
    processeur.prepareToPlay (48000.0, 512);
    auto demo = quelmor::rendu::genererDemo();
    juce::MidiBuffer midi;
    for (int debut = 0; debut + 512 <= demo.getNumSamples(); debut += 512)
    {
        juce::AudioBuffer<float> bloc (demo.getArrayOfWritePointers(), 2, debut, 512);
        processeur.processBlock (bloc, midi);
    }
    fenetre.timerCallback();
}
} // namespace essai

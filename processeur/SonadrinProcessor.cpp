#include "processeur/SonadrinProcessor.h"

#include "processeur/Parametres.h"

namespace
{
const char* const typeEtat = "SONADRIN";
} // namespace

SonadrinProcessor::Valeurs::Valeurs (juce::AudioProcessorValueTreeState& p)
    : resonances (p.getRawParameterValue (quelmor::parametres::resonances)),
      equilibre (p.getRawParameterValue (quelmor::parametres::equilibre)),
      brillance (p.getRawParameterValue (quelmor::parametres::brillance)),
      retrait (p.getRawParameterValue (quelmor::parametres::retrait)),
      mode (p.getRawParameterValue (quelmor::parametres::mode)),
      profondeur (p.getRawParameterValue (quelmor::parametres::profondeur)),
      bas (p.getRawParameterValue (quelmor::parametres::bas)),
      haut (p.getRawParameterValue (quelmor::parametres::haut))
{
}

SonadrinProcessor::SonadrinProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Entree", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Sortie", juce::AudioChannelSet::stereo(), true)),
      parametres (*this, nullptr, typeEtat, quelmor::parametres::creerDisposition()),
      valeurs (parametres)
{
    // Hosts may read the latency before the first preparation: give the one of the usual rates.
    latenceAnnoncee = correcteur.latence();
    setLatencySamples (latenceAnnoncee);
}

SonadrinProcessor::~SonadrinProcessor() = default;

const juce::String SonadrinProcessor::getName() const { return "Sonadrin"; }

void SonadrinProcessor::prepareToPlay (double sampleRate, int)
{
    const int canaux = juce::jlimit (1, 2, getTotalNumInputChannels());
    correcteur.preparer (sampleRate, canaux);

    if (correcteur.latence() != latenceAnnoncee)
    {
        latenceAnnoncee = correcteur.latence();
        setLatencySamples (latenceAnnoncee);
    }
}

void SonadrinProcessor::releaseResources() {}

quelmor::Consignes SonadrinProcessor::lireConsignes() const noexcept
{
    quelmor::Consignes c;
    c.resonances = valeurs.resonances->load();
    c.equilibre = valeurs.equilibre->load();
    c.brillance = valeurs.brillance->load();
    c.retrait = valeurs.retrait->load() > 0.5f;
    c.mode = valeurs.mode->load() > 0.5f;
    c.profondeur = valeurs.profondeur->load();
    c.bas = valeurs.bas->load();
    c.haut = valeurs.haut->load();
    return c;
}

void SonadrinProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals sansDenormaux;

    const int canauxBloc = buffer.getNumChannels();
    const int n = buffer.getNumSamples();

    // A host may hand over a block with no channel at all: there is nothing to process.
    if (canauxBloc == 0)
        return;

    const int k = juce::jlimit (1, 2, juce::jmin (canauxBloc, getTotalNumInputChannels()));

    for (int c = k; c < canauxBloc; ++c)
        buffer.clear (c, 0, n);

    correcteur.traiter (buffer.getArrayOfWritePointers(), k, n, lireConsignes());
}

double SonadrinProcessor::getTailLengthSeconds() const { return 0.0; }
bool SonadrinProcessor::acceptsMidi() const { return false; }
bool SonadrinProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* SonadrinProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool SonadrinProcessor::hasEditor() const { return true; }

int SonadrinProcessor::getNumPrograms() { return 1; }
int SonadrinProcessor::getCurrentProgram() { return 0; }
void SonadrinProcessor::setCurrentProgram (int) {}
const juce::String SonadrinProcessor::getProgramName (int) { return {}; }
void SonadrinProcessor::changeProgramName (int, const juce::String&) {}

void SonadrinProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parametres.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void SonadrinProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->hasTagName (parametres.state.getType()))
            parametres.replaceState (juce::ValueTree::fromXml (*xml));
}

bool SonadrinProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto entree = layouts.getMainInputChannelSet();
    return entree == layouts.getMainOutputChannelSet()
        && (entree == juce::AudioChannelSet::mono() || entree == juce::AudioChannelSet::stereo());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SonadrinProcessor();
}

#include "processeur/SonadrinProcessor.h"

#include "autoreglage/recherche/AnalysePassage.h"
#include "commun/Nombres.h"
#include "commun/Texte.h"
#include "commun/Version.h"
#include "editeur/SonadrinEditor.h"
#include "processeur/EtatSauve.h"
#include "processeur/parametres/Parametres.h"
#include "processeur/TexteReglages.h"
#include "processeur/ServicesReseau.h"

#include <cmath>

namespace
{
const char* const typeEtat = "SONADRIN";

// The memories: the active one (0 = A, 1 = B) and their texts, properties of the saved tree.
const juce::Identifier memoire ("ab"), memoireA ("abA"), memoireB ("abB");

// What the memories hold; "retrait" is left out, so switching never changes what one hears.
const char* const memorises[] = { quelmor::parametres::resonances, quelmor::parametres::equilibre,
                                  quelmor::parametres::brillance,  quelmor::parametres::profondeur,
                                  quelmor::parametres::bas,        quelmor::parametres::haut,
                                  quelmor::parametres::mode };

const juce::Identifier& texteDe (int index) { return index == 0 ? memoireA : memoireB; }

// Threads that render the Auto's candidate settings at once; the outcome does not depend on it.
constexpr int filsAnalyse = 2;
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

SonadrinProcessor::SonadrinProcessor (std::shared_ptr<quelmor::reseau::Attente> attenteReseau, Reseau reseau)
    : AudioProcessor (BusesProperties()
                          .withInput ("Entree", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Sortie", juce::AudioChannelSet::stereo(), true)),
      parametres (*this, nullptr, typeEtat, quelmor::parametres::creerDisposition()),
      membre ("Sonadrin", "plugin", quelmor::version, std::move (attenteReseau)),
      valeurs (parametres)
{
    // Hosts may read the latency before the first preparation: give the one of the usual rates.
    latenceAnnoncee = correcteur.latence();
    setLatencySamples (latenceAnnoncee);

    membre.installer (juce::PluginHostType().getHostDescription(),
                      [this] { return quelmor::services::listeParametres (*this); },
                      { [this] (const juce::String& id, float v) { quelmor::services::reglerBrut (parametres, id, v); },
                        [this] (const juce::String& id, float v) { quelmor::services::reglerNormalise (parametres, id, v); } });
    // Off the network the member still keeps the track name, which the Auto reads.
    if (reseau == Reseau::rejoindre)
        membre.demarrer();

    autoreglage.installerAnalyse ([this] (const juce::AudioBuffer<float>& passage, double frequenceEch,
                                          const std::atomic<bool>& arret)
                                  { return analyserCapture (passage, frequenceEch, arret); });
}

SonadrinProcessor::~SonadrinProcessor()
{
    // A host removing the plug-in during an analysis must not wait for its end; and nothing the
    // analysis reads may go before it has stopped.
    autoreglage.abandonner();
}

quelmor::autoreglage::Resultat SonadrinProcessor::analyserCapture (const juce::AudioBuffer<float>& passage,
                                                                  double frequenceEch,
                                                                  const std::atomic<bool>& arret) const
{
    const float equilibre = valeurs.equilibre->load();
    const float brillance = valeurs.brillance->load();
    const auto piste = membre.lirePiste();
    return quelmor::autoreglage::analyserPassage (passage, frequenceEch, piste, equilibre, brillance,
                                                  { filsAnalyse, &arret });
}

const juce::String SonadrinProcessor::getName() const { return "Sonadrin"; }

void SonadrinProcessor::prepareToPlay (double frequenceEch, int tailleBlocMax)
{
    const int canaux = juce::jlimit (1, 2, getTotalNumInputChannels());

    // Hosts prepare again with nothing changed, some on their audio thread (after an export, on a
    // change of transport): then the engine only starts over, with no allocation and no planning.
    const Preparation voulue { frequenceEch, tailleBlocMax, canaux };
    if (dernierePreparation == voulue)
        correcteur.reinitialiser();
    else
        correcteur.preparer (frequenceEch, canaux);
    dernierePreparation = voulue;

    if (correcteur.latence() != latenceAnnoncee)
    {
        latenceAnnoncee = correcteur.latence();
        setLatencySamples (latenceAnnoncee);
    }

    autoreglage.preparer (frequenceEch, canaux);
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

    // The Auto listens to the dry input, before anything touches it.
    autoreglage.capturer (buffer);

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
    return new SonadrinEditor (*this);
}

bool SonadrinProcessor::hasEditor() const { return true; }

int SonadrinProcessor::getNumPrograms() { return 1; }
int SonadrinProcessor::getCurrentProgram() { return 0; }
void SonadrinProcessor::setCurrentProgram (int) {}
// Hosts and validators expect every program to have a name; there is only this one.
const juce::String SonadrinProcessor::getProgramName (int) { return quelmor::fr ("Par défaut"); }
void SonadrinProcessor::changeProgramName (int, const juce::String&) {}

void SonadrinProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState takes the state's lock and brings every parameter's value into the tree.
    auto copie = parametres.copyState();

    // The XML writer would write the values through the host's locale ("4 470,0" in French).
    const juce::Identifier valeur ("value");
    for (auto enfant : copie)
        if (enfant.getProperty (valeur).isDouble())
            enfant.setProperty (valeur, quelmor::nombres::exact (enfant.getProperty (valeur)), nullptr);

    if (auto xml = copie.createXml())
        quelmor::etat::ecrire (*xml, destData);
}

void SonadrinProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = quelmor::etat::lire (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (typeEtat))
        return;

    xml->setTagName (typeEtat);
    completer (*xml);
    parametres.replaceState (juce::ValueTree::fromXml (*xml));
}

void SonadrinProcessor::completer (juce::XmlElement& racine) const
{
    for (auto* parametre : getParameters())
    {
        auto* avecId = dynamic_cast<juce::RangedAudioParameter*> (parametre);
        if (avecId == nullptr)
            continue;

        // The framework applies every child carrying a parameter's id, whatever its tag, the
        // last one winning: keep only the last "PARAM" child, so the one value applied is the
        // one checked here.
        juce::XmlElement* retenu = nullptr;
        for (auto* enfant : racine.getChildIterator())
            if (enfant->hasTagName ("PARAM") && enfant->getStringAttribute ("id") == avecId->paramID)
                retenu = enfant;

        for (auto* enfant = racine.getFirstChildElement(); enfant != nullptr;)
        {
            auto* suivant = enfant->getNextElement();
            if (enfant != retenu && enfant->getStringAttribute ("id") == avecId->paramID)
                racine.removeChildElement (enfant, true);
            enfant = suivant;
        }

        // As text written here: the XML element's own number conversion follows the host's locale.
        const auto defaut = quelmor::nombres::exact (avecId->convertFrom0to1 (avecId->getDefaultValue()));
        if (retenu == nullptr)
        {
            retenu = racine.createNewChildElement ("PARAM");
            retenu->setAttribute ("id", avecId->paramID);
            retenu->setAttribute ("value", defaut);
            continue;
        }

        // Out-of-range values are brought back by the parameter itself; unreadable ones cannot be.
        const auto valeur = quelmor::nombres::lire (retenu->getStringAttribute ("value", defaut));
        if (! std::isfinite ((float) valeur))
            retenu->setAttribute ("value", defaut);
    }
}

int SonadrinProcessor::memoireActive() const
{
    return (int) parametres.state.getProperty (memoire, 0) != 0 ? 1 : 0;
}

juce::String SonadrinProcessor::instantane() const
{
    quelmor::Reglages reglages;
    for (const auto* id : memorises)
        if (auto* parametre = parametres.getParameter (id))
            reglages.emplace_back (id, parametre->getValue());
    return quelmor::texteReglages (reglages);
}

void SonadrinProcessor::appliquerInstantane (const juce::String& texte)
{
    for (const auto& [id, valeur] : quelmor::lireReglages (texte))
        quelmor::services::reglerNormalise (parametres, id, valeur);
}

void SonadrinProcessor::choisirMemoire (int cible)
{
    const int actuelle = memoireActive();
    const int voulue = cible == 0 ? 0 : 1;
    if (voulue == actuelle)
        return;

    parametres.state.setProperty (texteDe (actuelle), instantane(), nullptr);

    // A memory used for the first time starts as a copy of the other.
    const auto texte = parametres.state.getProperty (texteDe (voulue)).toString();
    if (texte.isNotEmpty())
        appliquerInstantane (texte);

    parametres.state.setProperty (memoire, voulue, nullptr);
}

void SonadrinProcessor::copierVersAutreMemoire()
{
    parametres.state.setProperty (texteDe (1 - memoireActive()), instantane(), nullptr);
}

void SonadrinProcessor::updateTrackProperties (const TrackProperties& proprietes)
{
    // The framework leaves the name empty when the host did not give one.
    if (proprietes.name.isNotEmpty())
        membre.changerPiste (proprietes.name);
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

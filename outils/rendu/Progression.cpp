/*
 * Reports the progress of one or more renders on a stream, either as one line redrawn in place on
 * a terminal or as a line per finished file elsewhere. Workers announce a file, update its share
 * and then finish or abandon it; a mutex guards the state they share. Progress is weighted by
 * audio duration, not by file count. `longueurAffichee` remembers how many columns are in use, so
 * that the line can be wiped or covered.
 */
#include "outils/rendu/Progression.h"

#include "commun/Texte.h"

#include <ostream>

#if JUCE_WINDOWS
 #include <io.h>
 #include <cstdio>
#else
 #include <unistd.h>
#endif

namespace quelmor::rendu
{
namespace
{
constexpr double intervalleMs = 100.0;   // between two redraws of the line
constexpr double attentePremiereMs = 500.0; // a render shorter than this shows no line at all
// A longer line is cut to 78 characters plus the ellipsis, 79 in all.
constexpr int largeurLigne = 79;

double maintenantMs() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

Progression::Progression (std::ostream& f, bool t, bool s, int n, double secondes)
    : flux (f), terminal (t), silencieux (s), fichiers (n), secondesTotal (secondes), debut (maintenantMs())
{
}

bool Progression::erreurEstUnTerminal()
{
#if JUCE_WINDOWS
    return _isatty (_fileno (stderr)) != 0;
#else
    return isatty (STDERR_FILENO) != 0;
#endif
}

juce::String Progression::texteDuree (double secondes)
{
    // Rounded before the unit is chosen, so 59.6 gives "1 min 00 s" and not "60 s". 3725 gives "1
    // h 02 min", and a negative duration "0 s".
    const auto s = (juce::int64) std::llround (std::max (secondes, 0.0));
    const auto deux = [] (juce::int64 v) { return juce::String (v).paddedLeft ('0', 2); };
    if (s < 60)
        return juce::String (s) + " s";
    if (s < 3600)
        return juce::String (s / 60) + " min " + deux (s % 60) + " s";
    return juce::String (s / 3600) + " h " + deux (s / 60 % 60) + " min";
}

void Progression::commencer (int indice, const juce::String& nom, double secondes)
{
    const std::lock_guard<std::mutex> garde (verrou);
    enCours[indice] = { nom, secondes, 0.0 };
}

void Progression::avancer (int indice, double part)
{
    const std::lock_guard<std::mutex> garde (verrou);
    if (auto e = enCours.find (indice); e != enCours.end())
        e->second.part = part;
    const auto t = maintenantMs();
    // The share is stored in any case; only the drawing is held back, by the first wait and then
    // by the interval between redraws.
    if (terminal && ! silencieux && t - debut >= attentePremiereMs && t - dernierDessin >= intervalleMs)
        dessiner();
}

void Progression::terminer (int indice, const juce::String& erreur)
{
    const std::lock_guard<std::mutex> garde (verrou);
    const auto e = enCours.find (indice);
    const auto nom = e != enCours.end() ? e->second.nom : juce::String();
    // The whole duration counts as done, even after a failure, so that the time left still shrinks
    // to zero.
    secondesFinies += e != enCours.end() ? e->second.secondes : 0.0;
    if (e != enCours.end())
        enCours.erase (e);
    ++finis;

    const auto rang = "[" + juce::String (finis) + "/" + juce::String (fichiers) + "] ";
    // Failures are written even in silent mode, with the program's name in place of the rank.
    if (erreur.isNotEmpty())
        ecrireLigne ((silencieux ? juce::String ("sonadrin-rendu : ") : rang) + fr ("échec de « ") + nom + fr (" » : ") + erreur);
    else if (! silencieux && ! terminal)
        ecrireLigne (rang + nom + fr (" : rendu"));

    // Refreshes a line already on screen. After a failure ecrireLigne has reset the length to 0,
    // so the redraw waits for the next avancer.
    if (terminal && ! silencieux && longueurAffichee > 0)
        dessiner();
}

// The file is dropped without being counted as finished or adding its seconds, and no line is
// written.
void Progression::abandonner (int indice)
{
    const std::lock_guard<std::mutex> garde (verrou);
    enCours.erase (indice);
}

void Progression::effacer()
{
    const std::lock_guard<std::mutex> garde (verrou);
    if (longueurAffichee > 0)
    {
        flux << '\r' << std::string ((size_t) longueurAffichee, ' ') << '\r' << std::flush;
        longueurAffichee = 0;
    }
}

// Expects the caller to hold `verrou`, as does dessiner: a std::mutex cannot be locked twice by
// the same thread.
void Progression::ecrireLigne (const juce::String& ligne)
{
    // Over the updating line, which the next redraw puts back below.
    if (longueurAffichee > 0)
    {
        flux << '\r' << std::string ((size_t) longueurAffichee, ' ') << '\r';
        longueurAffichee = 0;
    }
    flux << ligne.toStdString() << '\n' << std::flush;
}

void Progression::dessiner()
{
    dernierDessin = maintenantMs();
    double fait = secondesFinies;
    juce::StringArray courants;
    for (const auto& [indice, e] : enCours)
    {
        juce::ignoreUnused (indice);
        // A file half done with 60 s of sound adds 30 s.
        fait += e.part * e.secondes;
        courants.add (e.nom + " " + juce::String (juce::roundToInt (e.part * 100.0)) + " %");
    }
    const double ecoule = (dernierDessin - debut) / 1000.0;

    juce::String ligne;
    if (fichiers > 1)
        ligne << finis << "/" << fichiers << fr (" fichiers · ");
    if (! courants.isEmpty())
        ligne << courants.joinIntoString (", ") << fr (" · ");
    ligne << texteDuree (ecoule) << fr (" écoulées");
    // Assumes the pace so far holds: 60 s of 240 s done in 10 s leaves 10 × 180 / 60 = 30 s.
    // Without any progress there is no pace to divide by.
    if (fait > 0.0 && secondesTotal > fait)
        ligne << fr (", reste ~") << texteDuree (ecoule * (secondesTotal - fait) / fait);

    // One line of a narrow terminal: a longer one would wrap, and the next redraw not cover it.
    if (ligne.length() > largeurLigne)
        ligne = ligne.substring (0, largeurLigne - 1) + fr ("…");
    const auto texte = ligne.toStdString();
    // The line is UTF-8; its length in characters is what the terminal shows.
    const int longueur = ligne.length();
    flux << '\r' << texte;
    // Spaces cover the tail of a longer previous line: 40 characters after 60 need 20 more.
    if (longueur < longueurAffichee)
        flux << std::string ((size_t) (longueurAffichee - longueur), ' ');
    flux << std::flush;
    // The larger length is kept because the padding also fills those columns.
    longueurAffichee = std::max (longueur, longueurAffichee);
}
} // namespace quelmor::rendu

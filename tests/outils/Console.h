/*
 * Starts the program at CHEF_EXE with fork and execve, feeds it lines of text and lets a test wait
 * for given text in what it prints. Two threads drain its output and error pipes into shared
 * buffers under one mutex, and a condition variable wakes waiting calls when output arrives or
 * ends. Searches move a cursor forward through the stored lines, so a test must wait for lines in
 * the order they are printed. Destruction closes the input first, then waits for the process, then
 * joins the threads.
 */
#pragma once

// The leader console run as a child process, its three standard streams on pipes.

#include "commun/Texte.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace essai
{
using Horloge = std::chrono::steady_clock;

// Generous: only a broken chef ever makes a test wait this long.
constexpr int delai = 5000;

using quelmor::fr;

inline Horloge::time_point dans (int ms) { return Horloge::now() + std::chrono::milliseconds (ms); }

class Console
{
public:
    Console (int base, const std::vector<std::string>& options = {})
    {
        int entree[2], sortie[2], erreurs[2];
        // With O_CLOEXEC the child keeps only the copies dup2 makes on 0, 1 and 2. An inherited
        // write end of its own input would stop it from ever seeing end of file there.
        if (pipe2 (entree, O_CLOEXEC) != 0 || pipe2 (sortie, O_CLOEXEC) != 0 || pipe2 (erreurs, O_CLOEXEC) != 0)
            throw std::runtime_error ("pipe2");

        // Everything exec needs is ready before fork: the child may only call async-safe functions.
        std::vector<std::string> env;
        // Drops an inherited value, so the variable appears once, with this console's `base`; 19
        // is the length of the prefix including "=".
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp (*e, "QUELMOR_PORT_ESSAI=", 19) != 0)
                env.push_back (*e);
        env.push_back ("QUELMOR_PORT_ESSAI=" + std::to_string (base));
        std::vector<std::string> arguments { CHEF_EXE };
        arguments.insert (arguments.end(), options.begin(), options.end());
        // The pointers lead into the strings themselves, so `env` and `arguments` must stay alive
        // and unchanged until execve. The final null ends the array, as execve requires.
        const auto pointeurs = [] (std::vector<std::string>& v) {
            std::vector<char*> p;
            for (auto& s : v)
                p.push_back (s.data());
            p.push_back (nullptr);
            return p;
        };
        auto envp = pointeurs (env);
        auto argv = pointeurs (arguments);

        pid = fork();
        if (pid == 0)
        {
            dup2 (entree[0], 0);
            dup2 (sortie[1], 1);
            dup2 (erreurs[1], 2);
            execve (CHEF_EXE, argv.data(), envp.data());
            // Reached only if execve fails. _exit skips the exit handlers and stream buffers
            // copied from the test process; attendreFin then reports 127.
            _exit (127);
        }

        // While the parent held a write end of the output or error pipe, its reader would never
        // get end of file and finirLecture would block.
        close (entree[0]);
        close (sortie[1]);
        close (erreurs[1]);
        ecriture = entree[1];
        lecteurSortie = std::thread ([this, fd = sortie[0]] { lire (fd, true); });
        lecteurErreurs = std::thread ([this, fd = erreurs[0]] { lire (fd, false); });
    }

    ~Console()
    {
        fermerEntree();
        if (! attendreFin (delai))
        {
            // The process must be dead before finirLecture, whose joins last until the pipes
            // close; waitpid then reaps it.
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        finirLecture();
    }

    /** The port from its first line, 0 when it never said it was listening. */
    int port()
    {
        // This consumes the line: a second call searches beyond it.
        const auto i = attendre (fr ("À l'écoute sur 127.0.0.1:"));
        return i ? ligne (*i).fromFirstOccurrenceOf ("127.0.0.1:", false, false).getIntValue() : 0;
    }

    void ecrire (const std::string& texte)
    {
        const auto t = texte + "\n";
        for (size_t fait = 0; fait < t.size();)
        {
            // A pipe may accept only part of the text, so the rest is sent on the next turn.
            const auto n = ::write (ecriture, t.data() + fait, t.size() - fait);
            if (n <= 0)
            {
                ADD_FAILURE() << "the chef no longer reads its input";
                return;
            }
            fait += (size_t) n;
        }
    }

    void fermerEntree()
    {
        if (ecriture >= 0)
            close (ecriture);
        ecriture = -1;
    }

    /** Its exit code, once it has ended within `ms` (-1: killed by a signal). */
    std::optional<int> attendreFin (int ms)
    {
        // `code` is kept because a process can be reaped only once: later calls return it without
        // calling waitpid again. A timeout returns an empty value.
        for (const auto limite = dans (ms); ! code && Horloge::now() < limite;)
        {
            int statut = 0;
            if (waitpid (pid, &statut, WNOHANG) == pid)
                code = WIFEXITED (statut) ? WEXITSTATUS (statut) : -1;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        // Its last words may still be in the pipes.
        if (code)
            finirLecture();
        return code;
    }

    /** The index of the next line containing `motif`, searching on from the previous match. */
    std::optional<size_t> attendre (const juce::String& motif, int ms = delai)
    {
        std::unique_lock<std::mutex> verrou (garde);
        std::optional<size_t> trouvee;
        // Lines already received count too. A match at index 4 leaves the cursor at 5, passing
        // over any unmatched lines before it; a failed search leaves it where it was. The end of
        // output cuts the wait short.
        nouvelle.wait_until (verrou, dans (ms), [&] {
            for (size_t i = curseur; i < lignes.size() && ! trouvee; ++i)
                if (lignes[i].contains (motif))
                    trouvee = i;
            return trouvee.has_value() || fini;
        });
        if (trouvee)
            curseur = *trouvee + 1;
        return trouvee;
    }

    /** Sends "liste" and returns the lines of its answer after the header. */
    std::vector<juce::String> liste()
    {
        ecrire ("liste");
        const auto tete = attendre (fr ("Instances connectées : "));
        // A visible message, since an empty list would read as zero instances.
        if (! tete)
            return { fr ("(pas de réponse à « liste »)") };
        const auto nombre = (size_t) ligne (*tete).fromLastOccurrenceOf (" ", false, false).getIntValue();

        std::unique_lock<std::mutex> verrou (garde);
        nouvelle.wait_until (verrou, dans (delai), [&] { return lignes.size() >= *tete + 1 + nombre || fini; });
        std::vector<juce::String> reponse;
        for (size_t i = *tete + 1; i < juce::jmin (lignes.size(), *tete + 1 + nombre); ++i)
            reponse.push_back (lignes[i]);
        curseur = *tete + 1 + reponse.size();
        return reponse;
    }

    juce::String ligne (size_t i)
    {
        // Returns a copy made under the lock, as the reader may reallocate `lignes` at any moment.
        // An index out of range throws.
        const std::lock_guard<std::mutex> verrou (garde);
        return lignes.at (i);
    }

    juce::String sortie()
    {
        const std::lock_guard<std::mutex> verrou (garde);
        juce::StringArray tout;
        for (const auto& l : lignes)
            tout.add (l);
        return tout.joinIntoString ("\n");
    }

    juce::String erreurs()
    {
        const std::lock_guard<std::mutex> verrou (garde);
        return juce::String::fromUTF8 (texteErreurs.data(), (int) texteErreurs.size());
    }

private:
    void finirLecture()
    {
        // May run twice, from attendreFin and then the destructor, hence the joinable test. Never
        // call it holding `garde`, which the readers need to finish.
        for (auto* t : { &lecteurSortie, &lecteurErreurs })
            if (t->joinable())
                t->join();
    }

    void lire (int fd, bool parLignes)
    {
        std::string enCours;
        char octets[4096];
        for (ssize_t n; (n = ::read (fd, octets, sizeof (octets))) > 0;)
        {
            const std::lock_guard<std::mutex> verrou (garde);
            if (! parLignes)
            {
                // Kept as raw bytes and decoded as a whole in erreurs(), so a character split
                // between two reads survives.
                texteErreurs.append (octets, (size_t) n);
                continue;
            }
            // Text waits here until its newline arrives: a line may span several reads, and one
            // read may bring several lines.
            enCours.append (octets, (size_t) n);
            for (size_t fin; (fin = enCours.find ('\n')) != std::string::npos; enCours.erase (0, fin + 1))
                lignes.push_back (juce::String::fromUTF8 (enCours.data(), (int) fin));
            nouvelle.notify_all();
        }
        close (fd);
        const std::lock_guard<std::mutex> verrou (garde);
        // Only the end of standard output counts, since the waiting calls look at `lignes` alone.
        if (parLignes)
            fini = true;
        nouvelle.notify_all();
    }

    pid_t pid = -1;
    int ecriture = -1;
    std::optional<int> code;
    std::thread lecteurSortie, lecteurErreurs;

    std::mutex garde;
    std::condition_variable nouvelle;
    std::vector<juce::String> lignes;
    std::string texteErreurs;
    // Index of the first line not yet searched; it stays valid because lines are only ever
    // appended.
    size_t curseur = 0;
    bool fini = false;
};

} // namespace essai

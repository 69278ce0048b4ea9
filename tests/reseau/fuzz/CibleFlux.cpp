#include "tests/reseau/fuzz/CibleFlux.h"

#include "reseau/Messages.h"
#include "reseau/Trames.h"
#include "tests/reseau/TramesALaMain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace reseau = quelmor::reseau;

namespace
{
// The largest read the connection makes from its socket.
constexpr std::size_t lectureMaximum = 4096;

/** The sizes of the successive reads: the byte's low two bits choose the largest one (a byte, a
    few, a few hundred, a full read), the rest seeds the sizes up to it. */
class Decoupage
{
public:
    explicit Decoupage (std::uint8_t octet) : plafond (plafonds[octet & 3]), etat ((octet >> 2) + 1u) {}

    std::size_t suivante()
    {
        etat ^= etat << 13;
        etat ^= etat >> 17;
        etat ^= etat << 5;
        return 1 + etat % plafond;
    }

private:
    static constexpr std::size_t plafonds[] = { 1, 8, 300, lectureMaximum };
    const std::size_t plafond;
    std::uint32_t etat;
};

struct Lecture
{
    std::vector<std::string> charges;
    bool refusee = false;
};

/** The frames of the whole stream, read by hand: what any cutting must give. */
Lecture lireALaMain (const std::string& flux)
{
    Lecture lecture;
    for (std::size_t i = 0; flux.size() - i >= 8;)
    {
        const auto longueur = essai::lire32 (flux.data() + i + 4);
        if (essai::lire32 (flux.data() + i) != essai::magie || longueur > essai::maximum)
        {
            lecture.refusee = true;
            break;
        }
        if (flux.size() - i - 8 < longueur)
            break;
        if (longueur > 0)
            lecture.charges.push_back (flux.substr (i + 8, longueur));
        i += 8 + longueur;
    }
    return lecture;
}

struct Appel
{
    bool brut;
    juce::String id;
    float valeur;

    bool operator== (const Appel& autre) const
    {
        // NaN is a value a setter may be handed: it compares by its bits.
        return brut == autre.brut && id == autre.id
            && std::memcmp (&valeur, &autre.valeur, sizeof (valeur)) == 0;
    }
};

/** The member's handling of one payload, with setters that record what they are handed. */
std::vector<Appel> traiterCharge (const std::string& charge)
{
    std::vector<Appel> appels;
    const reseau::Regleurs regleurs {
        [&] (const juce::String& id, float v) { appels.push_back ({ true, id, v }); },
        [&] (const juce::String& id, float v) { appels.push_back ({ false, id, v }); }
    };
    reseau::traiter (reseau::lire ({ charge.data(), charge.size() }), regleurs);
    return appels;
}

/** Same kinds, same texts, same members in the same order, all the way down: `b` as written
    and read back from `a`. */
bool memeValeur (const juce::var& a, const juce::var& b)
{
    if (a.isArray() || b.isArray())
    {
        if (! (a.isArray() && b.isArray()) || a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i)
            if (! memeValeur (a[i], b[i]))
                return false;
        return true;
    }
    auto* oa = a.getDynamicObject();
    auto* ob = b.getDynamicObject();
    if (oa != nullptr || ob != nullptr)
    {
        if (oa == nullptr || ob == nullptr || oa->getProperties().size() != ob->getProperties().size())
            return false;
        for (int i = 0; i < oa->getProperties().size(); ++i)
            if (oa->getProperties().getName (i) != ob->getProperties().getName (i)
                || ! memeValeur (oa->getProperties().getValueAt (i), ob->getProperties().getValueAt (i)))
                return false;
        return true;
    }
    // JSON has no infinity: the writer puts null.
    if (a.isDouble() && ! std::isfinite ((double) a))
        return b.isVoid();
    if (a.isDouble() || b.isDouble())
        return a.isDouble() && b.isDouble() && (double) a == (double) b;
    return a.isString() == b.isString() && a.isBool() == b.isBool() && a.isVoid() == b.isVoid()
        && a.toString() == b.toString();
}
} // namespace

bool essayerFlux (const std::uint8_t* donnees, std::size_t taille)
{
    if (taille == 0)
        return true;

    const std::string flux (reinterpret_cast<const char*> (donnees) + 1, taille - 1);
    const auto attendue = lireALaMain (flux);

    reseau::Decodeur decodeur;
    Decoupage decoupage (donnees[0]);
    std::vector<std::string> charges;
    std::vector<Appel> appels;
    const auto traiter = [&] (const juce::MemoryBlock& charge) {
        charges.emplace_back (static_cast<const char*> (charge.getData()), charge.getSize());
        const auto recus = traiterCharge (charges.back());
        appels.insert (appels.end(), recus.begin(), recus.end());
    };

    // As the connection reads: until the stream is refused.
    bool ouverte = true;
    for (std::size_t debut = 0; debut < flux.size() && ouverte;)
    {
        const auto n = std::min (decoupage.suivante(), flux.size() - debut);
        ouverte = decodeur.recevoir (flux.data() + debut, n, traiter);
        debut += n;
    }

    if (charges != attendue.charges || ouverte == attendue.refusee)
        return false;

    // A refused stream believes nothing more, not even a good frame.
    if (! ouverte)
    {
        const auto regler = essai::trame (R"({"type":"regler","parametre":"bas","valeur":0.5})");
        const auto avant = charges.size();
        if (decodeur.recevoir (regler.data(), regler.size(), traiter) || charges.size() != avant)
            return false;
    }

    // Each payload acts at most once, and the same again on its own.
    std::vector<Appel> seules;
    for (const auto& charge : charges)
    {
        const auto recus = traiterCharge (charge);
        if (recus.size() > 1)
            return false;
        seules.insert (seules.end(), recus.begin(), recus.end());
    }
    if (seules != appels)
        return false;

    // What the member can read, its own writer writes so that it reads back the same.
    for (const auto& charge : charges)
    {
        const auto message = reseau::lire ({ charge.data(), charge.size() });
        if (message.isVoid())
            continue;
        const auto texte = reseau::enTexte (message).toStdString();
        if (! memeValeur (reseau::lire ({ texte.data(), texte.size() }), message))
            return false;
    }
    return true;
}

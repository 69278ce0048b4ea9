// The audio thread must never allocate. While a block is processed on this thread, every
// malloc, calloc and realloc of the statically linked code (JUCE and ours, wrapped at link time)
// and every aligned operator new is counted.

#include "processeur/Parametres.h"
#include "processeur/SonadrinProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
thread_local bool surveiller = false;
thread_local int allocations = 0;

// Through malloc, so that the wrapper below counts it.
void* allouer (std::size_t taille)
{
    if (void* p = std::malloc (taille == 0 ? 1 : taille))
        return p;
    throw std::bad_alloc();
}

void* allouerAligne (std::size_t taille, std::align_val_t alignement)
{
    if (surveiller)
        ++allocations;
    const auto a = (std::size_t) alignement;
    if (void* p = std::aligned_alloc (a, (taille + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

extern "C"
{
void* __real_malloc (std::size_t);
void* __real_calloc (std::size_t, std::size_t);
void* __real_realloc (void*, std::size_t);

void* __wrap_malloc (std::size_t n)
{
    allocations += surveiller ? 1 : 0;
    return __real_malloc (n);
}

void* __wrap_calloc (std::size_t n, std::size_t t)
{
    allocations += surveiller ? 1 : 0;
    return __real_calloc (n, t);
}

void* __wrap_realloc (void* p, std::size_t n)
{
    allocations += surveiller ? 1 : 0;
    return __real_realloc (p, n);
}
}

void* operator new (std::size_t n) { return allouer (n); }
void* operator new[] (std::size_t n) { return allouer (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { try { return allouer (n); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { try { return allouer (n); } catch (...) { return nullptr; } }
void* operator new (std::size_t n, std::align_val_t a) { return allouerAligne (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return allouerAligne (n, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

TEST (TempsReel, AucuneAllocationPendantLeTraitement)
{
    // The counter itself works.
    surveiller = true;
    void* volatile essai = std::malloc (16);
    std::free (essai);
    delete new int (1);
    surveiller = false;
    ASSERT_GE (allocations, 1);
    allocations = 0;

    for (double frequence : { 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (frequence);
        SonadrinProcessor p;
        p.prepareToPlay (frequence, 1024);

        juce::MidiBuffer midi;
        juce::Random hasard (9);
        const int longueurs[] = { 1, 511, 512, 513, 1024, 0, 37 };

        // The first frame after a preparation may still size what the display reads.
        juce::AudioBuffer<float> tampon (2, p.getLatencySamples());
        tampon.clear();
        p.processBlock (tampon, midi);

        int total = 0;
        for (int bloc = 0; bloc < 300; ++bloc)
        {
            // Automation between blocks, as a host sends it.
            auto* parametre = p.getParameters()[bloc % 8];
            parametre->setValueNotifyingHost (hasard.nextFloat());

            const int n = longueurs[(std::size_t) bloc % std::size (longueurs)];
            tampon.setSize (2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    tampon.setSample (c, i, hasard.nextFloat() - 0.5f);

            surveiller = true;
            p.processBlock (tampon, midi);
            surveiller = false;
            total += allocations;
            allocations = 0;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (std::isfinite (tampon.getSample (c, i)));
        }
        EXPECT_EQ (total, 0);
    }
}

/*
 * Counts heap requests by standing between the program and the C allocator. The __wrap_ functions
 * add to the calling thread's counter while its surveiller is true, record the size in plusGrande
 * whatever that flag says, then hand over to the __real_ ones. The replaced operator new goes
 * through malloc or aligned_alloc, so it is counted by the same wrappers and not a second time.
 */
#include "tests/Allocations.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace compteur
{
thread_local bool surveiller = false;
thread_local int allocations = 0;
std::atomic<std::size_t> plusGrande { 0 };
} // namespace compteur

namespace
{
using compteur::allocations;
using compteur::surveiller;

// Raises plusGrande to taille if it is larger. It runs inside malloc itself, so it must not
// allocate, which would recurse.
void noter (std::size_t taille)
{
    auto vue = compteur::plusGrande.load (std::memory_order_relaxed);
    // A failed exchange reloads vue, so the loop ends as soon as another thread has stored a size
    // at least as large.
    while (taille > vue && ! compteur::plusGrande.compare_exchange_weak (vue, taille, std::memory_order_relaxed))
    {
    }
}

// Through malloc, so that the wrapper below counts it.
void* allouer (std::size_t taille)
{
    // malloc (0) may return null, which would pass here for a lack of memory.
    if (void* p = std::malloc (taille == 0 ? 1 : taille))
        return p;
    throw std::bad_alloc();
}

// Through aligned_alloc, so that the wrapper below counts it.
void* allouerAligne (std::size_t taille, std::align_val_t alignement)
{
    const auto a = (std::size_t) alignement;
    // The size is rounded up to a multiple of the alignment: 20 bytes aligned on 16 ask for 35 /
    // 16 * 16 = 32, and 32 is what noter sees.
    if (void* p = std::aligned_alloc (a, (taille + a - 1) / a * a))
        return p;
    throw std::bad_alloc();
}
} // namespace

extern "C"
{
// The linker's wrap option binds these names to the real allocator; calling malloc from its own
// wrapper would come back to the wrapper.
void* __real_malloc (std::size_t);
void* __real_calloc (std::size_t, std::size_t);
void* __real_realloc (void*, std::size_t);

void* __wrap_malloc (std::size_t n)
{
    allocations += surveiller ? 1 : 0;
    noter (n);
    return __real_malloc (n);
}

void* __wrap_calloc (std::size_t n, std::size_t t)
{
    allocations += surveiller ? 1 : 0;
    // A product that would overflow is recorded as SIZE_MAX rather than as a small wrapped number.
    noter (t != 0 && n > SIZE_MAX / t ? SIZE_MAX : n * t);
    return __real_calloc (n, t);
}

void* __wrap_realloc (void* p, std::size_t n)
{
    allocations += surveiller ? 1 : 0;
    noter (n);
    return __real_realloc (p, n);
}

// The aligned ones, which FFTW's own allocator uses.
int __real_posix_memalign (void**, std::size_t, std::size_t);
void* __real_aligned_alloc (std::size_t, std::size_t);
void* __real_memalign (std::size_t, std::size_t);

int __wrap_posix_memalign (void** p, std::size_t a, std::size_t n)
{
    allocations += surveiller ? 1 : 0;
    noter (n);
    return __real_posix_memalign (p, a, n);
}

void* __wrap_aligned_alloc (std::size_t a, std::size_t n)
{
    allocations += surveiller ? 1 : 0;
    noter (n);
    return __real_aligned_alloc (a, n);
}

void* __wrap_memalign (std::size_t a, std::size_t n)
{
    allocations += surveiller ? 1 : 0;
    noter (n);
    return __real_memalign (a, n);
}
}

void* operator new (std::size_t n) { return allouer (n); }
void* operator new[] (std::size_t n) { return allouer (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept { try { return allouer (n); } catch (...) { return nullptr; } }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept { try { return allouer (n); } catch (...) { return nullptr; } }
void* operator new (std::size_t n, std::align_val_t a) { return allouerAligne (n, a); }
void* operator new[] (std::size_t n, std::align_val_t a) { return allouerAligne (n, a); }
// free releases blocks from both malloc and aligned_alloc, so the aligned forms below need nothing
// else.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

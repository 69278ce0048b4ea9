#pragma once

#include <atomic>
#include <cstddef>

// Allocations made on the calling thread while `surveiller` is true: every malloc, calloc,
// realloc, posix_memalign, aligned_alloc and memalign of the statically linked code (JUCE, FFTW
// and ours, wrapped at link time by sonadrin_compter_allocations) and every operator new.
namespace compteur
{
extern thread_local bool surveiller;
extern thread_local int allocations;

/** The largest single request of those, made by any thread, in bytes; a test sets it to 0
    before the stretch it watches. */
extern std::atomic<std::size_t> plusGrande;
} // namespace compteur

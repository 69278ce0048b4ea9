// What the plug-in's own processBlock does on the audio thread that a real-time path must not:
// allocate or free memory, or wait on a blocking lock of the operating system.
//
// The bundle is dlopened with its own copy of JUCE, out of reach of link-time wrapping. This host
// defines the C allocator and the blocking pthread locks itself and exports them
// (surveillance.syms), so that the bundle's calls, and those libstdc++ makes for it, come here
// first; each forwards to glibc's own.
//
// Only calls made inside the plug-in's processBlock count. Its first step is
// juce::ScopedNoDenormals, which sets the flush-to-zero and denormals-are-zero bits of this
// thread's MXCSR and restores them on return; this host's thread runs with both
// clear. So a call made while both are set, on the thread being watched, comes from the plug-in's
// processBlock, and the framework around it does not count: the JUCE VST3 wrapper's callback lock
// it holds across processBlock, and the parameter listeners it runs for automation before it.
// Try-locks are not watched, nor are spin locks, which never reach the operating system.

#define _GNU_SOURCE // RTLD_NEXT

#include "surveillance.h"

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stddef.h>
#include <xmmintrin.h>

void* __libc_malloc (size_t);
void __libc_free (void*);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void* __libc_valloc (size_t);
void* __libc_pvalloc (size_t);

static _Thread_local int surveiller;
static _Thread_local SonadrinBilan bilan;

enum { sansDenormaux = 0x8040 }; // MXCSR's FTZ and DAZ, as juce::ScopedNoDenormals sets them

static int dansLeTraitement (void)
{
    return surveiller && (_mm_getcsr() & sansDenormaux) == sansDenormaux;
}

static void noter (int* compte, char genre, void* appelant)
{
    ++*compte;
    if (bilan.notes < SONADRIN_APPELANTS)
    {
        bilan.genres[bilan.notes] = genre;
        bilan.appelants[bilan.notes] = appelant;
        ++bilan.notes;
    }
}

void sonadrin_surveillance_commencer (void)
{
    const SonadrinBilan vide = { 0 };
    bilan = vide;
    surveiller = 1;
}

SonadrinBilan sonadrin_surveillance_arreter (void)
{
    surveiller = 0;
    return bilan;
}

static _Thread_local unsigned int mxcsrAvant;

void sonadrin_surveillance_commencer_tout (void)
{
    mxcsrAvant = _mm_getcsr();
    _mm_setcsr (mxcsrAvant | sansDenormaux);
    sonadrin_surveillance_commencer();
}

SonadrinBilan sonadrin_surveillance_arreter_tout (void)
{
    const SonadrinBilan vu = sonadrin_surveillance_arreter();
    _mm_setcsr (mxcsrAvant);
    return vu;
}

int sonadrin_surveillance_fenetre_fermee (void)
{
    return (_mm_getcsr() & sansDenormaux) == 0;
}

//==============================================================================
void* malloc (size_t n)
{
    if (dansLeTraitement())
        noter (&bilan.allocations, 'a', __builtin_return_address (0));
    return __libc_malloc (n);
}

void free (void* p)
{
    if (p != NULL && dansLeTraitement())
        noter (&bilan.liberations, 'l', __builtin_return_address (0));
    __libc_free (p);
}

void* calloc (size_t n, size_t t)
{
    if (dansLeTraitement())
        noter (&bilan.allocations, 'a', __builtin_return_address (0));
    return __libc_calloc (n, t);
}

void* realloc (void* p, size_t n)
{
    if (dansLeTraitement())
        noter (&bilan.allocations, 'a', __builtin_return_address (0));
    return __libc_realloc (p, n);
}

void* memalign (size_t alignement, size_t n)
{
    if (dansLeTraitement())
        noter (&bilan.allocations, 'a', __builtin_return_address (0));
    return __libc_memalign (alignement, n);
}

void* aligned_alloc (size_t alignement, size_t n)
{
    if (dansLeTraitement())
        noter (&bilan.allocations, 'a', __builtin_return_address (0));
    return __libc_memalign (alignement, n);
}

int posix_memalign (void** p, size_t alignement, size_t n)
{
    if (dansLeTraitement())
        noter (&bilan.allocations, 'a', __builtin_return_address (0));
    if (alignement % sizeof (void*) != 0 || (alignement & (alignement - 1)) != 0)
        return EINVAL;
    void* q = __libc_memalign (alignement, n);
    if (q == NULL)
        return ENOMEM;
    *p = q;
    return 0;
}

void* valloc (size_t n)
{
    if (dansLeTraitement())
        noter (&bilan.allocations, 'a', __builtin_return_address (0));
    return __libc_valloc (n);
}

void* pvalloc (size_t n)
{
    if (dansLeTraitement())
        noter (&bilan.allocations, 'a', __builtin_return_address (0));
    return __libc_pvalloc (n);
}

//==============================================================================
// glibc exports no internal name for the locks to link against: each is found in the next object
// that defines it, once, at load time, before any processBlock.
typedef int (*VerrouMutex) (pthread_mutex_t*);
typedef int (*VerrouLecteurs) (pthread_rwlock_t*);
static VerrouMutex vraiMutex;
static VerrouLecteurs vraiLecture, vraiEcriture;

static void trouverLesVerrous (void)
{
    __atomic_store_n (&vraiMutex, (VerrouMutex) dlsym (RTLD_NEXT, "pthread_mutex_lock"), __ATOMIC_RELEASE);
    __atomic_store_n (&vraiLecture, (VerrouLecteurs) dlsym (RTLD_NEXT, "pthread_rwlock_rdlock"), __ATOMIC_RELEASE);
    __atomic_store_n (&vraiEcriture, (VerrouLecteurs) dlsym (RTLD_NEXT, "pthread_rwlock_wrlock"), __ATOMIC_RELEASE);
}

__attribute__ ((constructor)) static void auChargement (void) { trouverLesVerrous(); }

int pthread_mutex_lock (pthread_mutex_t* m)
{
    if (dansLeTraitement())
        noter (&bilan.verrous, 'v', __builtin_return_address (0));
    // A lock taken by a constructor that runs before this file's.
    if (__atomic_load_n (&vraiMutex, __ATOMIC_ACQUIRE) == NULL)
        trouverLesVerrous();
    return vraiMutex (m);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* v)
{
    if (dansLeTraitement())
        noter (&bilan.verrous, 'v', __builtin_return_address (0));
    if (__atomic_load_n (&vraiLecture, __ATOMIC_ACQUIRE) == NULL)
        trouverLesVerrous();
    return vraiLecture (v);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* v)
{
    if (dansLeTraitement())
        noter (&bilan.verrous, 'v', __builtin_return_address (0));
    if (__atomic_load_n (&vraiEcriture, __ATOMIC_ACQUIRE) == NULL)
        trouverLesVerrous();
    return vraiEcriture (v);
}

#pragma once

// What the plug-in's processBlock did on the thread that watches it (surveillance.c); in C, as the
// definitions of the allocator and the locks it replaces are.

#ifdef __cplusplus
extern "C" {
#endif

#define SONADRIN_APPELANTS 8

typedef struct SonadrinBilan
{
    int allocations;  // malloc, calloc, realloc and the aligned ones
    int liberations;  // free of a non-null pointer
    int verrous;      // blocking locks: pthread mutexes, read-write locks
    int notes;        // how many of the calls below are kept, in order
    char genres[SONADRIN_APPELANTS];          // 'a', 'l' or 'v'
    void* appelants[SONADRIN_APPELANTS];      // where each call came from
} SonadrinBilan;

/** Starts watching this thread, counts at zero. */
void sonadrin_surveillance_commencer (void);

/** Stops watching this thread and gives what the plug-in did since it started. */
SonadrinBilan sonadrin_surveillance_arreter (void);

/** Watches this thread, counts at zero, as if all it calls until the matching stop ran inside
    the plug-in's processBlock: for a host call a real host makes on its audio thread outside any
    processBlock (an activation), the framework around the plug-in included. */
void sonadrin_surveillance_commencer_tout (void);

/** Stops that and gives what this thread did since it started. */
SonadrinBilan sonadrin_surveillance_arreter_tout (void);

/** Whether this thread runs outside any processBlock, so that a window opened on it is the
    plug-in's alone. */
int sonadrin_surveillance_fenetre_fermee (void);

#ifdef __cplusplus
}
#endif

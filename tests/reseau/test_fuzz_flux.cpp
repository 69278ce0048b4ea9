// The member's stream fuzz target over its seed corpus and mutations of it, in the ordinary build.

#include "tests/Corpus.h"
#include "tests/reseau/fuzz/CibleFlux.h"

TEST (CibleFlux, CorpusEtMutations) { essai::rejouerCorpus (SONADRIN_CORPUS, essayerFlux); }

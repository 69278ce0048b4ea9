// The track-name fuzz target over its seed corpus and mutations of it, in the ordinary build.

#include "tests/Corpus.h"
#include "tests/autoreglage/fuzz/CibleNom.h"

TEST (CibleNom, CorpusEtMutations) { essai::rejouerCorpus (SONADRIN_CORPUS, essayerNom); }

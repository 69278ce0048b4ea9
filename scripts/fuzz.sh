#!/usr/bin/env bash
# Fuzzes the saved state and the memory texts with libFuzzer and AddressSanitizer.
#   scripts/fuzz.sh [seconds]   (60 by default)
# Builds its own clang tree in build-fuzz/; new inputs go to build-fuzz/corpus, crashes to
# build-fuzz/crash-* (an input that runs over 10 s counts as a hang: build-fuzz/timeout-*).
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-fuzz"
duree="${1:-60}"

bash "$racine/scripts/sonadrin.sh" installer clang libclang-rt-14-dev

cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSONADRIN_FUZZ=ON -DSONADRIN_TESTS=OFF >/dev/null
cmake --build "$construction" -j2 --target fuzz_etat

mkdir -p "$construction/corpus"
cd "$construction"
./tests/processeur/fuzz/fuzz_etat -max_total_time="$duree" -timeout=10 -print_final_stats=1 \
    corpus "$racine/tests/processeur/fuzz/corpus"

#!/usr/bin/env bash
# Runs the threaded tests under ThreadSanitizer, in a clang tree of its own (build-tsan/):
# the network member, the leader console, the Auto's worker, the settings search's render workers,
# the engine's display snapshot read from another thread, the processor that wires them, and the bundle hosted through JUCE's VST3
# host.
#   scripts/tsan.sh
# Reports go to build-tsan/rapports/; any report fails the run. Not part of CI.
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-tsan"

bash "$racine/scripts/sonadrin.sh" installer

# Each test program, and the tests of it to run (a gtest filter).
essais=(
    "test_membre:*"
    "test_chef_reseau:*"
    "test_chef:*"
    "test_auto:*"
    "test_auto_reel:*"
    "test_recherche:ChoisirReglages.*:EvaluateurParallele.*"
    "test_moteur:Apercu.*"
    "test_processeur:*"
    "test_hote_vst3:*"
)
cibles=("${essais[@]%%:*}")

options="-O1 -gline-tables-only -DNDEBUG"
cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$options" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$options" \
    -DSONADRIN_SANITISEUR=fil >/dev/null
cmake --build "$construction" -j2 --target "${cibles[@]}"

rapports="$construction/rapports"
rm -rf "$rapports"
mkdir -p "$rapports"
export TSAN_OPTIONS="log_path=$rapports/rapport:second_deadlock_stack=1${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
if command -v llvm-symbolizer-14 >/dev/null; then
    TSAN_OPTIONS+=":external_symbolizer_path=$(command -v llvm-symbolizer-14)"
fi

# One process per test, as under CTest: tests that open sockets reuse their ports from one test
# to the next, which a single process may still hold.
echec=0
for essai in "${essais[@]}"; do
    nom="${essai%%:*}"
    programme="$(find "$construction/tests" -type f -name "$nom" -perm -u+x | head -n 1)"
    [ -n "$programme" ] || { echo "$nom introuvable dans $construction" >&2; exit 1; }
    nombre=0
    while read -r test; do
        nombre=$((nombre + 1))
        if ! (cd "$construction" && "$programme" --gtest_filter="$test" --gtest_brief=1 </dev/null >"$rapports/sortie" 2>&1); then
            cat "$rapports/sortie" >&2
            echo "   échec : $nom $test" >&2
            echec=1
        fi
    done < <("$programme" --gtest_list_tests --gtest_filter="${essai#*:}" \
             | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
    echo "$nom : $nombre test(s)"
done
rm -f "$rapports/sortie"

if compgen -G "$rapports/rapport.*" >/dev/null; then
    echo "Rapports de ThreadSanitizer ($rapports) :" >&2
    grep -h "^WARNING: ThreadSanitizer\|^SUMMARY" "$rapports"/rapport.* | sort | uniq -c >&2
    echec=1
else
    echo "ThreadSanitizer : aucun rapport."
fi
exit $echec

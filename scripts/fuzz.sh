#!/usr/bin/env bash
# Fuzzes, one after the other, each for the same bounded time, with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer:
#   etat   the saved state and the memory texts          (tests/processeur/fuzz)
#   flux   the member's reading of a leader's stream     (tests/reseau/fuzz)
#   nom    the track-name classification                 (tests/autoreglage/fuzz)
#   scripts/fuzz.sh [secondes] [cible …]   (60 s per target, every target, by default)
# Builds its own clang tree in build-fuzz/. Each target grows its working corpus in
# build-fuzz/corpus/<cible>/ from its seeds in the repository, and keeps what it finds (crash-*,
# leak-*, timeout-* past 10 s, oom-*) in build-fuzz/trouvailles/<cible>/, its output in
# build-fuzz/journaux/<cible>.txt. Fails when a target found something.
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build-fuzz"

# cible → executable in the tree, seed corpus in the repository, libFuzzer options of its own.
declare -A executables=(
    [etat]=tests/processeur/fuzz/fuzz_etat
    [flux]=tests/reseau/fuzz/fuzz_flux
    [nom]=tests/autoreglage/fuzz/fuzz_nom)
declare -A graines=(
    [etat]=tests/processeur/fuzz/corpus
    [flux]=tests/reseau/fuzz/corpus
    [nom]=tests/autoreglage/fuzz/corpus)
declare -A options=(
    [etat]=""
    [flux]="-max_len=16384" # several frames, and payloads past the first read
    [nom]="")
toutes=(etat flux nom)

aide() {
    cat <<'FIN'
Usage : scripts/fuzz.sh [secondes] [cible …]

Construit les cibles de fuzzing (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
dans build-fuzz/, puis lance chaque cible demandée, l'une après l'autre, pendant le même nombre
de secondes (60 par défaut) :
  etat   l'état sauvegardé et les textes des mémoires
  flux   la lecture par le membre d'un flux venu du chef (trames et messages)
  nom    la classification des noms de piste

Pour chaque cible : corpus de travail dans build-fuzz/corpus/<cible>/, semé du corpus du dépôt ;
trouvailles (crash-*, leak-*, timeout-* au-delà de 10 s, oom-*) dans build-fuzz/trouvailles/<cible>/ ;
sortie de libFuzzer dans build-fuzz/journaux/<cible>.txt. Un bilan finit la sortie.
Code de sortie non nul si une cible a trouvé quelque chose.

Options :
  --aide   affiche ce texte
FIN
}

case "${1:-}" in
    --aide|-h|--help) aide; exit 0 ;;
esac

duree="${1:-60}"
if ! [[ "$duree" =~ ^[1-9][0-9]*$ ]]; then
    echo "fuzz.sh : durée « $duree » invalide : un nombre entier de secondes (voir --aide)." >&2
    exit 2
fi
shift || true
cibles=("$@")
[ ${#cibles[@]} -gt 0 ] || cibles=("${toutes[@]}")
for cible in "${cibles[@]}"; do
    if [ -z "${executables[$cible]:-}" ]; then
        echo "fuzz.sh : cible « $cible » inconnue (etat, flux ou nom ; voir --aide)." >&2
        exit 2
    fi
done

bash "$racine/scripts/sonadrin.sh" installer clang libclang-rt-14-dev

cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSONADRIN_FUZZ=ON -DSONADRIN_TESTS=OFF >/dev/null
cibles_cmake=()
for cible in "${cibles[@]}"; do
    cibles_cmake+=("$(basename "${executables[$cible]}")")
done
cmake --build "$construction" -j2 --target "${cibles_cmake[@]}"

# The last line of libFuzzer's that starts with #<executions>, and one of its final statistics.
derniere_mesure() { grep -E '^#[0-9]+' "$1" | tail -n 1 || true; }
statistique() { sed -n "s/^stat::$2: *//p" "$1" | tail -n 1; }

bilan=()
echec=0
for cible in "${cibles[@]}"; do
    corpus="$construction/corpus/$cible"
    trouvailles="$construction/trouvailles/$cible"
    journal="$construction/journaux/$cible.txt"
    mkdir -p "$corpus" "$trouvailles" "$(dirname "$journal")"

    echo "== $cible : $duree s"
    code=0
    # Single process; -timeout counts a 10 s input as a hang.
    # shellcheck disable=SC2086
    "$construction/${executables[$cible]}" -max_total_time="$duree" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$trouvailles/" ${options[$cible]} \
        "$corpus" "$racine/${graines[$cible]}" >"$journal" 2>&1 || code=$?

    mesure="$(derniere_mesure "$journal")"
    execs="$(statistique "$journal" number_of_executed_units)"
    vitesse="$(statistique "$journal" average_exec_per_sec)"
    couverture="$(sed -n 's/.*cov: \([0-9]*\) ft: \([0-9]*\).*/\1 arêtes, \2 traits/p' <<<"$mesure")"
    if [ "$code" -eq 0 ]; then
        resultat="rien trouvé"
    else
        echec=1
        trouve="$(grep -o "Test unit written to .*" "$journal" | tail -n 1 | sed 's/Test unit written to //')"
        resultat="TROUVAILLE (code $code) : ${trouve:-voir $journal}"
    fi
    bilan+=("$cible : ${execs:-?} exécutions, ${vitesse:-?}/s, couverture ${couverture:-?}, $(ls "$corpus" | wc -l) entrées au corpus ; $resultat")
done

echo
echo "Bilan ($duree s par cible) :"
printf '  %s\n' "${bilan[@]}"
if [ "$echec" -ne 0 ]; then
    echo "Une trouvaille se rejoue avec : build-fuzz/tests/…/fuzz_<cible> <fichier> ; la garder dans le corpus du dépôt sous un nom parlant." >&2
fi
exit "$echec"

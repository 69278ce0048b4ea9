#!/usr/bin/env bash
# Builds the Debian package twice from one commit, in two clean clones at paths of different
# lengths, and compares the two byte for byte; when they differ, lists what differs inside. Run by
# hand (two release builds: about twenty minutes on two cores), not by the tests command.
#   reproductible.sh [commit]     (HEAD by default)
# The packages and their builds stay in the folder it prints, for a closer look.
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
commit="$(git -C "$racine" rev-parse --verify "${1:-HEAD}^{commit}")"
travail="$(mktemp -d "${TMPDIR:-/tmp}/sonadrin-reproductible.XXXXXX")"
echo "Dossier de travail : $travail"

# Both builds date themselves by the commit, not the clock: the compiler's __DATE__ and __TIME__
# (which JUCE's core keeps as its compilation date), the manual pages' month, the package's files.
SOURCE_DATE_EPOCH="$(git -C "$racine" log -1 --format=%ct "$commit")"
export SOURCE_DATE_EPOCH

# construire <dossier>: a clone of the commit, its release build, its package in <dossier>/paquet.
construire() {
    local arbre="$1/source"
    git clone -q "$racine" "$arbre"
    git -C "$arbre" checkout -q --detach "$commit"
    # The build copies the bundles into HOME: a home of its own, not the user's.
    mkdir -p "$1/maison"
    HOME="$1/maison" cmake -S "$arbre" -B "$arbre/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DSONADRIN_TESTS=OFF >/dev/null
    HOME="$1/maison" cmake --build "$arbre/build" -j2 \
        --target Sonadrin_VST3 Sonadrin_LV2 sonadrin-rendu sonadrin-chef sonadrin_guide >/dev/null
    local b="$arbre/build" a="$arbre/build/processeur/Sonadrin_artefacts/Release"
    bash "$arbre/livraison/linux/paquet.sh" \
        --version "$(cat "$b/version.txt")" --vst3 "$a/VST3/Sonadrin.vst3" --lv2 "$a/LV2/Sonadrin.lv2" \
        --chef "$b/outils/chef/sonadrin-chef" --rendu "$b/outils/rendu/sonadrin-rendu" \
        --man "$b/man" --guide "$b/guide" --sortie "$1/paquet"
}
construire "$travail/un"
construire "$travail/le-second-arbre"

premier="$(find "$travail/un/paquet" -maxdepth 1 -name '*.deb')"
second="$(find "$travail/le-second-arbre/paquet" -maxdepth 1 -name '*.deb')"
if cmp -s "$premier" "$second"; then
    echo "Reproductible : les deux paquets sont identiques octet pour octet ($(sha256sum "$premier" | cut -d ' ' -f 1))."
    exit 0
fi

echo "NON reproductible : les deux paquets diffèrent."
dpkg-deb -R "$premier" "$travail/un/contenu"
dpkg-deb -R "$second" "$travail/le-second-arbre/contenu"
diff -rq "$travail/un/contenu" "$travail/le-second-arbre/contenu" || true
exit 1

#!/usr/bin/env bash
# Tries Sonadrin's Debian package as a new user would: lintian first, then, only when asked
# (SONADRIN_ESSAI_PAQUET=1: it installs a system package), apt-get installs it; the hosts load the
# installed VST3 and find the installed LV2 by its URI, the renderer runs from PATH, man renders both
# pages without a warning; then apt-get remove --purge must leave no file of ours behind.
#   installation.sh <sonadrin_X.Y.Z_amd64.deb> <arbre Linux>
# The tree is the build tree of the host test (tests/processeur/vst3/test_hote_vst3).
set -euo pipefail

if [ $# -ne 2 ] || [ ! -f "$1" ]; then
    echo "usage : $0 <sonadrin_X.Y.Z_amd64.deb> <arbre Linux>" >&2
    exit 2
fi
paquet="$(realpath "$1")"
hote="$(find "$2/tests/processeur/vst3" -name test_hote_vst3 -type f -perm -u+x -print -quit)"
[ -n "$hote" ] || { echo "test_hote_vst3 introuvable dans $2" >&2; exit 2; }

reussis=0
echecs=0
verifier() {
    local quoi="$1"
    shift
    if "$@"; then
        reussis=$((reussis + 1))
    else
        echo "  ÉCHEC  $quoi"
        echecs=$((echecs + 1))
    fi
}
resumer() {
    echo "Paquet Debian : $reussis vérifications réussies, $echecs en échec"
    echo "$reussis passed, $echecs failed"
    [ "$echecs" -eq 0 ]
}

# Errors and warnings fail; what remains is explained in the package's lintian overrides.
verifier "lintian" lintian --fail-on error,warning "$paquet"

if [ "${SONADRIN_ESSAI_PAQUET:-}" != 1 ]; then
    echo "Installation du paquet Debian NON essayée : elle installe un paquet du système ; SONADRIN_ESSAI_PAQUET=1 la demande."
    resumer
    exit
fi
if dpkg-query -W -f='${Status}' sonadrin 2>/dev/null | grep -qv '^unknown\|not-installed'; then
    echo "Installation du paquet Debian NON essayée : un paquet « sonadrin » est déjà sur cette machine, et l'essai ne l'enlèvera pas."
    resumer
    exit
fi
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

temporaire="$(mktemp -d)"
installe=non
nettoyer() {
    # Never left installed, whatever stopped the run.
    [ "$installe" = non ] || $sudo apt-get remove --purge -y -q sonadrin >/dev/null 2>&1 || true
    rm -rf "$temporaire"
}
trap nettoyer EXIT

# The system's files, but what apt, dpkg and man-db keep for their own bookkeeping.
inventaire() {
    find /usr /etc /opt /var/lib -xdev \
        \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/lib/ucf \) -prune -o -print \
        | LC_ALL=C sort
}
inventaire >"$temporaire/avant"

# Only the package itself: its dependencies are on the machine already (scripts/sonadrin.sh).
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y -q --no-install-recommends "$paquet" >"$temporaire/apt.txt" 2>&1; then
    cat "$temporaire/apt.txt"
    echo "  ÉCHEC  apt-get install $paquet"
    echecs=$((echecs + 1))
    resumer
    exit
fi
installe=oui
reussis=$((reussis + 1))

# Where hosts scan, not where the main job copies the build.
verifier "greffon VST3 installé dans /usr/lib/vst3" \
    env SONADRIN_PAQUET_VST3=/usr/lib/vst3/Sonadrin.vst3 "$hote" --gtest_brief=1 \
        --gtest_filter='HoteVst3.DescriptionVueParLHote:HoteVst3.LatenceSelonLaFrequence:*AudioVst3.*'
verifier "greffon LV2 installé, trouvé par son URI" \
    env SONADRIN_LV2_INSTALLE=1 "$hote" --gtest_brief=1 \
        --gtest_filter='HoteLv2.DescriptionEtParametresVusParLHote:HoteLv2.LatenceLueParLHoteEtSortieDuSon'

rendre() {
    [ "$(command -v sonadrin-rendu)" = /usr/bin/sonadrin-rendu ] || return 1
    (cd "$temporaire" && sonadrin-rendu >rendu.txt 2>&1) || { cat "$temporaire/rendu.txt"; return 1; }
    [ -s "$temporaire/sonadrin-demo-corrige.wav" ]
}
verifier "sonadrin-rendu depuis le PATH sur la démonstration" rendre

# Whatever the locale: the pages are in man1, not under a language's folder.
page_sans_avertissement() {
    local erreurs
    erreurs="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings "$1" 2>&1 >/dev/null)" || { echo "$erreurs"; return 1; }
    [ -z "$erreurs" ] || { echo "$erreurs"; return 1; }
    [ -n "$(LC_ALL=C.UTF-8 MANWIDTH=80 man "$1" 2>/dev/null | grep -m 1 "$1")" ]
}
for page in sonadrin-rendu sonadrin-chef; do
    verifier "man $page sans avertissement" page_sans_avertissement "$page"
done

if $sudo apt-get remove --purge -y -q sonadrin >"$temporaire/apt.txt" 2>&1; then
    installe=non
    reussis=$((reussis + 1))
else
    cat "$temporaire/apt.txt"
    echo "  ÉCHEC  apt-get remove --purge sonadrin"
    echecs=$((echecs + 1))
fi
inventaire >"$temporaire/apres"
restes() {
    local differences
    differences="$(LC_ALL=C comm -3 "$temporaire/avant" "$temporaire/apres")"
    [ -z "$differences" ] || { echo "Fichiers changés par l'installation puis la purge :"; echo "$differences"; return 1; }
}
verifier "rien de nous après apt-get remove --purge" restes

resumer

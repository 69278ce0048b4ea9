#!/usr/bin/env bash
# What the installed Sonadrin does under Wine, run by installation.sh while it is installed, in its
# prefix: a host loads the bundle from its installed place and plays it; the installed console and
# an installed instance find each other and a "regler" typed in the console reaches the instance;
# the installed renderer renders the demo as the Linux one does; the SDK's validator passes it.
#   installes.sh <arbre Windows> <arbre Linux> <paquet installé> <dossier des outils installés>
# The trees are the build trees of the Windows host test and of the Linux renderer.
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage : $0 <arbre Windows> <arbre Linux> <paquet installé> <dossier des outils installés>" >&2
    exit 2
fi
arbre_windows="$1" arbre_linux="$2" outils="$4"
hote="$(find "$arbre_windows/tests/processeur/vst3" -name test_hote_vst3.exe -print -quit)"
rendu_linux="$arbre_linux/outils/rendu/sonadrin-rendu"
[ -n "$hote" ] || { echo "test_hote_vst3.exe introuvable dans $arbre_windows" >&2; exit 2; }
[ -x "$rendu_linux" ] || { echo "sonadrin-rendu introuvable dans $arbre_linux" >&2; exit 2; }

# JUCE 7.0.5's Windows host opens the module inside the bundle.
export SONADRIN_PAQUET_VST3='C:\Program Files\Common Files\VST3\Sonadrin.vst3\Contents\x86_64-win\Sonadrin.vst3'

temporaire="$(mktemp -d)"
chef=""
nettoyer() {
    [ -z "$chef" ] || kill "$chef" 2>/dev/null || true
    rm -rf "$temporaire"
}
trap nettoyer EXIT

echecs=0
echouer() {
    echo "  ÉCHEC  $*"
    echecs=$((echecs + 1))
}

# 1. The installed bundle in a host: identity, latency, audio delayed by exactly the latency.
if ! wine "$hote" --gtest_brief=1 --gtest_filter='HoteVst3.DescriptionVueParLHote:HoteVst3.LatenceSelonLaFrequence:*AudioVst3.*'; then
    echouer "le greffon installé dans un hôte"
fi

# 2. The installed console and an installed instance, over loopback.
port_libre() {
    local p
    for _ in $(seq 50); do
        p=$((20000 + RANDOM % 12000))
        # A port nobody answers on, nor on the next five.
        if ! (for i in 0 1 2 3 4 5; do (exec 3<>"/dev/tcp/127.0.0.1/$((p + i))") 2>/dev/null && exit 0; done; exit 1); then
            echo "$p"
            return
        fi
    done
    return 1
}
export QUELMOR_PORT_ESSAI
QUELMOR_PORT_ESSAI="$(port_libre)"
mkfifo "$temporaire/entree"
wine "$outils/sonadrin-chef.exe" <"$temporaire/entree" >"$temporaire/chef.txt" 2>&1 &
chef=$!
exec 3>"$temporaire/entree"

attendre_ligne() { # <motif> <secondes>
    local fin=$((SECONDS + $2))
    until grep -q "$1" "$temporaire/chef.txt"; do
        [ $SECONDS -lt $fin ] || return 1
        sleep 0.2
    done
}
# An instance that arrived and has not left (the host's scan makes one of its own and drops it).
presente() {
    local n
    for n in $(grep -o 'Arrivée : [0-9]*' "$temporaire/chef.txt" | cut -d ' ' -f 3); do
        grep -q "Départ : $n " "$temporaire/chef.txt" || echo "$n"
    done | tail -n 1
}

if attendre_ligne "À l'écoute sur 127.0.0.1:$QUELMOR_PORT_ESSAI" 60; then
    SONADRIN_PROFONDEUR_ATTENDUE=0.25 wine "$hote" --gtest_brief=1 --gtest_filter='InstalleVst3.*' \
        >"$temporaire/hote.txt" 2>&1 &
    instance=$!
    # Each instance present gets the "regler" once: the scan's, if it is still there, is dropped.
    envoyes=" "
    while kill -0 "$instance" 2>/dev/null; do
        numero="$(presente)"
        if [ -n "$numero" ] && [[ "$envoyes" != *" $numero "* ]]; then
            echo "regler $numero profondeur 0.25 normalise" >&3
            envoyes+="$numero "
        fi
        sleep 0.5
    done
    wait "$instance" || {
        cat "$temporaire/hote.txt" "$temporaire/chef.txt"
        echouer "un « regler » de la console installée vers une instance installée"
    }
else
    echouer "la console installée n'écoute pas"
fi
echo quitter >&3
exec 3>&-
wait "$chef" || echouer "la console installée ne s'arrête pas proprement"
chef=""
grep -q "Chef arrêté." "$temporaire/chef.txt" || { cat "$temporaire/chef.txt"; echouer "la console installée"; }

# 3. The installed renderer: its own demo, then the Linux demo's file under a name a French
# Windows' ANSI code page (1252) cannot hold ("♪"), which only the wide command line and paths
# carry through, rendered as the Linux renderer renders it: at most −120 dB of error energy,
# measured by sox.
export LC_ALL=fr_FR.UTF-8
nom="Prise n°3 – chœur ♪"
mkdir -p "$temporaire/windows" "$temporaire/linux"
(cd "$temporaire/windows" && wine "$outils/sonadrin-rendu.exe" >/dev/null 2>&1) \
    && [ -s "$temporaire/windows/sonadrin-demo-corrige.wav" ] || echouer "le rendu installé de sa démonstration"
(cd "$temporaire/linux" && "$rendu_linux" >/dev/null) || echouer "le rendu Linux"
cp "$temporaire/linux/sonadrin-demo.wav" "$temporaire/windows/$nom.wav"
(cd "$temporaire/windows" && wine "$outils/sonadrin-rendu.exe" "$nom.wav" >/dev/null 2>&1) \
    || echouer "le rendu installé d'un fichier nommé « $nom.wav »"
a="$temporaire/linux/sonadrin-demo-corrige.wav" b="$temporaire/windows/$nom-corrige.wav"
if [ -f "$a" ] && [ -f "$b" ]; then
    if cmp -s "$a" "$b"; then
        echo "  Rendu Windows et rendu Linux identiques, bit pour bit."
    else
        niveau() { sox "$@" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'; }
        reference="$(niveau "$a")"
        ecart="$(niveau -m -v 1 "$a" -v -1 "$b")"
        echo "  Rendu Windows contre rendu Linux : écart ${ecart} dB RMS, signal ${reference} dB RMS."
        awk -v e="$ecart" -v r="$reference" 'BEGIN { exit !(e == "-inf" || e - r <= -120) }' \
            || echouer "le rendu installé s'écarte du rendu Linux de plus de −120 dB"
    fi
else
    ls "$temporaire/windows"
    echouer "les rendus du même fichier"
fi

# 4. Their French, in UTF-8 when redirected.
wine "$outils/sonadrin-rendu.exe" --aide >"$temporaire/aide.txt" 2>&1 || echouer "« sonadrin-rendu --aide »"
grep -q "ne lit pas le FLAC" "$temporaire/aide.txt" && grep -q "(défaut : " "$temporaire/aide.txt" \
    || { head -n 12 "$temporaire/aide.txt"; echouer "l'aide du rendu en UTF-8, qui dit qu'il ne lit pas le FLAC"; }
version="$(wine "$outils/sonadrin-chef.exe" --version 2>&1 | tr -d '\r')"
grep -qx "sonadrin-chef (Sonadrin, de Quelmor) version [0-9.]*" <<<"$version" || echouer "« sonadrin-chef --version » : $version"
unset LC_ALL

# 5. The VST3 SDK's validator built for Windows, on the installed bundle, when the machine has it.
validateurs="${SONADRIN_VALIDATEURS:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/../shared/validateurs}"
if [ -f "$validateurs/windows/validator.exe" ]; then
    sortie="$(wine "$validateurs/windows/validator.exe" -e 'C:\Program Files\Common Files\VST3\Sonadrin.vst3' 2>&1)" || true
    if grep -Eq 'Result: [0-9]+ tests passed, 0 tests failed' <<<"$sortie"; then
        echo "  Validateur du SDK sur le greffon installé : $(grep -Eo '[0-9]+ tests passed' <<<"$sortie")."
    else
        echo "$sortie" | tail -n 20
        echouer "le validateur du SDK sur le greffon installé"
    fi
else
    echo "  Validateur du SDK pour Windows absent ($validateurs) : PAS lancé sur le greffon installé."
fi

exit $((echecs > 0))

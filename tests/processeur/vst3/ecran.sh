#!/usr/bin/env bash
# Runs a program on an X screen of its own: a virtual server at 1280 × 1024 with a minimal window
# manager, both stopped however the program ends. JUCE cannot put a window on a screen that no
# window manager has prepared (the window properties it sets are then unknown atoms). The screen
# is a mid grey where no window is, a colour no check on the window's parts takes for them.
#   ecran.sh <programme> [argument …]
set -uo pipefail

[ $# -ge 1 ] || { echo "usage : $0 <programme> [argument …]" >&2; exit 2; }

travail="$(mktemp -d "${TMPDIR:-/tmp}/sonadrin-ecran.XXXXXX")"
serveur=""
gestionnaire=""
programme=""
arreter() {
    [ -n "$programme" ] && kill "$programme" 2>/dev/null && wait "$programme" 2>/dev/null
    [ -n "$gestionnaire" ] && kill "$gestionnaire" 2>/dev/null && wait "$gestionnaire" 2>/dev/null
    [ -n "$serveur" ] && kill "$serveur" 2>/dev/null && wait "$serveur" 2>/dev/null
    rm -rf "$travail"
}
trap arreter EXIT
trap 'exit 130' INT TERM

echec() {
    echo "ecran.sh : $1" >&2
    for journal in "$travail"/*.log; do
        [ -s "$journal" ] && { echo "--- $(basename "$journal")" >&2; tail -n 20 "$journal" >&2; }
    done
    exit 1
}

# The server takes the first display number from 90 on whose lock it can make, so two trees
# running at once never share a screen, and writes that number once it accepts connections. Never
# :0: a JUCE program with no DISPLAY tries :0 before going headless, and the other tests' windows
# and captures, running meanwhile, would land on this screen and die with it.
Xvfb :90 -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp \
    3>"$travail/numero" >"$travail/xvfb.log" 2>&1 &
serveur=$!
numero=""
for _ in $(seq 100); do
    numero="$(tr -dc 0-9 <"$travail/numero")"
    [ -n "$numero" ] && break
    kill -0 "$serveur" 2>/dev/null || echec "Xvfb s'est arrêté"
    sleep 0.1
done
[ -n "$numero" ] || echec "Xvfb ne donne pas de numéro d'écran"
export DISPLAY=":$numero"
xdpyinfo >/dev/null 2>&1 || echec "l'écran $DISPLAY ne répond pas"
xsetroot -solid '#808080' || echec "le fond de l'écran $DISPLAY ne se règle pas"

# No title bar nor border, so that the window's content lands exactly where it asks to.
cat >"$travail/twmrc" <<'FIN'
NoTitle
BorderWidth 0
RandomPlacement
FIN
twm -f "$travail/twmrc" >"$travail/twm.log" 2>&1 &
gestionnaire=$!
# Ready once it has declared the window-manager atoms JUCE looks up.
pret=""
for _ in $(seq 100); do
    if [ -n "$(xlsatoms -name WM_STATE 2>/dev/null)" ]; then pret=1; break; fi
    kill -0 "$gestionnaire" 2>/dev/null || echec "twm s'est arrêté"
    sleep 0.1
done
[ -n "$pret" ] || echec "twm ne prend pas l'écran $DISPLAY"

# In the background, so that a signal stops everything at once instead of after the program.
"$@" &
programme=$!
wait "$programme"
resultat=$?
programme=""
exit $resultat

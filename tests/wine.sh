#!/usr/bin/env bash
# Runs a Windows test program under Wine in the Wine prefix given first (the build tree's own, so
# that parallel trees and the user's ~/.wine never meet). The prefixes are made before the tests
# run (scripts/sonadrin.sh): Wine's first start is slow and must not race itself.
#   wine.sh [--ecran] <préfixe Wine> <programme.exe> [argument …]
# Headless by default. With --ecran the program draws on the X display it is given, through Wine's
# X11 driver, and the prefix's processes are stopped before that display goes.
set -euo pipefail
ecran=""
if [ "${1:-}" = --ecran ]; then
    ecran=1
    shift
fi
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
# No .NET nor Gecko installer prompts in a headless prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ -z "$ecran" ]; then
    unset DISPLAY
    exec wine "$@"
fi
if [ -z "${DISPLAY:-}" ]; then
    echo "wine.sh --ecran : aucun écran X (DISPLAY vide)" >&2
    exit 2
fi
resultat=0
wine "$@" || resultat=$?
# Wine's desktop process holds the display; left alive, it would die with it and its prefix's
# server would still be running for the next screen.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
exit $resultat

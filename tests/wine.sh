#!/usr/bin/env bash
# Runs a Windows test program under Wine, headless, in the Wine prefix given first (the build
# tree's own, so that parallel trees and the user's ~/.wine never meet). The prefix is made
# before the tests run (scripts/sonadrin.sh): Wine's first start is slow and must not race itself.
#   wine.sh <préfixe Wine> <programme.exe> [argument …]
set -euo pipefail
export WINEPREFIX="$1"
shift
export WINEDEBUG="${WINEDEBUG:--all}"
# No .NET nor Gecko installer prompts in a headless prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
unset DISPLAY
exec wine "$@"

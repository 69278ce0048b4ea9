#!/usr/bin/env bash
# One hour of audio through one processor, offline, with everything a long mixing session does
# to it (outils/endurance): prints the figures and fails when the output stopped being finite, a
# restored state did not save back the same, or the memory kept growing.
#   scripts/session-longue.sh [minutes]   (60 by default; other options: see sonadrin-endurance --aide)
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-60}"
[ $# -eq 0 ] || shift

bash "$racine/scripts/sonadrin.sh" installer
cmake -S "$racine" -B "$racine/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$racine/build" -j2 --target sonadrin-endurance
"$racine/build/outils/endurance/sonadrin-endurance" --minutes "$minutes" "$@"

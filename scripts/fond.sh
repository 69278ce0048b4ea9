#!/usr/bin/env bash
# Redraws the window's background picture, editeur/ressources/fond.jpg, with sonadrin-fond built
# in an existing build tree (build/ unless given). The picture is committed: builds embed it as
# it is and never run the generator.
#   scripts/fond.sh [dossier-de-construction]
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="${1:-$racine/build}"

if [ ! -f "$construction/CMakeCache.txt" ]; then
    echo "fond.sh : « $construction » n'est pas un dossier de construction configuré (voir scripts/sonadrin.sh)." >&2
    exit 2
fi

cmake --build "$construction" -j2 --target sonadrin-fond
"$construction/outils/fond/sonadrin-fond" "$racine/editeur/ressources/fond.jpg"

#!/usr/bin/env bash
# Redraws the user's guide's pictures, docs/guide/images/*.png: the plug-in's window after the
# built-in demo has played through it, drawn headless by the renderer (build/ tree's unless given),
# at the window's default size. The pictures are committed; the builds only copy them.
#   scripts/images-guide.sh [chemin/de/sonadrin-rendu]
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rendu="${1:-$racine/build/outils/rendu/sonadrin-rendu}"
images="$racine/docs/guide/images"

if [ ! -x "$rendu" ]; then
    echo "images-guide.sh : « $rendu » n'est pas le programme sonadrin-rendu construit (voir scripts/sonadrin.sh)." >&2
    exit 2
fi

mkdir -p "$images"

# capturer <image> [réglages…]: one picture, with the settings given as the renderer's options.
capturer() {
    local nom="$1"
    shift
    "$rendu" --capture-editeur "$images/$nom.png" --taille 700x480 "$@" >/dev/null
    echo "$images/$nom.png"
}

capturer fenetre
capturer onglet-instrument --mode Instrument
capturer zone-reduite --bas 200 --haut 8000
capturer ecoute-retrait --retrait oui

#!/usr/bin/env bash
# Sets up, builds and runs Sonadrin on a Debian machine.
#   scripts/sonadrin.sh rendu   installs, builds the plug-in (copied to ~/.vst3) and the tools, and renders the demo
#   scripts/sonadrin.sh tests   installs, builds everything and runs the tests
#   scripts/sonadrin.sh installer [paquet …]   installs the packages only (and any given)
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build"

paquets=(
    cmake ninja-build pkg-config g++
    juce-modules-source
    libasound2-dev libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev
    libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev
    fonts-dejavu-core fontconfig-config
    libfftw3-dev libflac-dev
    googletest libgtest-dev libbenchmark-dev
    locales
)

installer() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"

    local manquants=()
    for p in "${paquets[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
    done
    if [ ${#manquants[@]} -gt 0 ]; then
        echo "Installation des paquets : ${manquants[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${manquants[@]}" >/dev/null
    fi

    # Hosts run under the user's locale; the tests check that a French one changes no number.
    if ! locale -a 2>/dev/null | grep -qix 'fr_FR\.utf-\?8'; then
        echo "Génération de la locale fr_FR.UTF-8"
        grep -qx 'fr_FR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null \
            || echo 'fr_FR.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
        $sudo locale-gen >/dev/null
    fi
}

configurer() {
    cmake -S "$racine" -B "$construction" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
}

construire() {
    cmake --build "$construction" -j2 "$@"
}

case "${1:-}" in
    installer)
        shift
        installer "$@"
        ;;
    rendu)
        installer
        configurer
        construire --target Sonadrin_VST3 sonadrin-rendu sonadrin-chef
        echo "Greffon installé : $HOME/.vst3/Sonadrin.vst3"
        "$construction/outils/rendu/sonadrin-rendu"
        ;;
    tests)
        installer
        configurer
        construire
        cd "$construction"
        ctest --output-on-failure -j2
        ;;
    *)
        echo "usage : $0 rendu|tests|installer [paquet …]" >&2
        exit 2
        ;;
esac

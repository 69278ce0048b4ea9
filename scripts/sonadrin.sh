#!/usr/bin/env bash
# Sets up, builds and runs Sonadrin on a Debian machine.
#   scripts/sonadrin.sh rendu   installs, builds the plug-in (the VST3 copied to ~/.vst3, the LV2 to
#                               ~/.lv2) and the tools, renders the demo with the settings the Auto
#                               chooses for it, builds the Debian package, and cross-builds the
#                               Windows x64 VST3 and tools in build-windows/ (installed nowhere)
#                               and their installer
#   scripts/sonadrin.sh tests   installs, builds everything and runs the tests, builds the Debian
#                               package and tries it (installing it only when
#                               SONADRIN_ESSAI_PAQUET=1), then builds the tests
#                               again with clang, AddressSanitizer and UndefinedBehaviorSanitizer
#                               in build-asan/ and runs them there, then cross-builds the Windows
#                               x64 VST3 and tools in build-windows/, runs their tests under Wine,
#                               builds the installer and tests it under Wine
#   scripts/sonadrin.sh windows only the Windows part of the tests command
#   scripts/sonadrin.sh installer [paquet …]   installs the packages only (and any given)
set -euo pipefail

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
construction="$racine/build"
sanitiseurs="$racine/build-asan"
windows="$racine/build-windows"

paquets=(
    cmake ninja-build pkg-config g++
    juce-modules-source
    libasound2-dev libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev
    libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev
    fonts-dejavu-core fontconfig-config
    libfftw3-dev libflac-dev
    googletest libgtest-dev libbenchmark-dev
    locales
    clang libclang-rt-14-dev llvm-14
    # The window seen on a screen: a virtual X server, its window manager, a screenshot, and
    # XTest for clicks and keys sent through the server.
    xvfb x11-utils x11-xserver-utils twm imagemagick libxtst-dev
    # What the public validators link (scripts/validateurs.sh).
    libasound2 libbrotli1 libflac12 libfreetype6 libjpeg62-turbo libogg0 libpng16-16
    libvorbis0a libvorbisenc2 libvorbisfile3 zlib1g
    # The user's guide in HTML, the Linux package and its checks, the manual pages.
    cmark-gfm dpkg-dev fakeroot groff-base lintian man-db
)

# The Windows product: its cross compiler (scripts/dependances-windows.sh installs what it builds
# the libraries with), Wine, to load it as a Windows host does, NSIS for its installer, and sox to
# compare its renderer's output with the Linux one's.
paquets_windows=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 nsis sox)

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

# The tests in a clang tree with AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer.
# Only what the suite runs is built. -O1 with line tables keeps the build and the run short;
# NDEBUG as in the release tree, so the tests check what ships.
tester_sanitiseurs() {
    local options="-O1 -gline-tables-only -DNDEBUG"
    cmake -S "$racine" -B "$sanitiseurs" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="$options" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$options" \
        -DSONADRIN_SANITISEUR=adresse >/dev/null
    cmake --build "$sanitiseurs" -j2 --target sonadrin_tests

    # Every process the tests start, the tools they run included, writes its reports here: any
    # report fails the run, even from a process whose exit status no test looks at.
    local rapports="$sanitiseurs/rapports"
    rm -rf "$rapports"
    mkdir -p "$rapports"
    local communes="halt_on_error=1:log_path=$rapports/rapport"
    if command -v llvm-symbolizer-14 >/dev/null; then
        communes+=":external_symbolizer_path=$(command -v llvm-symbolizer-14)"
    fi

    local resultat=0
    (
        cd "$sanitiseurs"
        ASAN_OPTIONS="$communes:detect_leaks=1" \
        UBSAN_OPTIONS="$communes:print_stacktrace=1" \
            ctest --output-on-failure -j2
    ) || resultat=$?

    if compgen -G "$rapports/rapport.*" >/dev/null; then
        echo "Rapports des sanitiseurs ($rapports) :" >&2
        cat "$rapports"/rapport.* >&2
        resultat=1
    fi
    return $resultat
}

# The Debian package (livraison/linux/), from the Linux tree's bundles, tools, manual pages and
# guide; it prints its path, size and SHA-256.
paquet_linux() {
    echo "$construction/livraison/sonadrin_$(cat "$construction/version.txt")_amd64.deb"
}
construire_paquet_linux() {
    local a="$construction/processeur/Sonadrin_artefacts/Release"
    bash "$racine/livraison/linux/paquet.sh" --version "$(cat "$construction/version.txt")" \
        --vst3 "$a/VST3/Sonadrin.vst3" --lv2 "$a/LV2/Sonadrin.lv2" \
        --chef "$construction/outils/chef/sonadrin-chef" --rendu "$construction/outils/rendu/sonadrin-rendu" \
        --man "$construction/man" --guide "$construction/guide" --sortie "$construction/livraison"
}

# The Windows x64 product, cross-built with MinGW-w64 over the static libraries built from Debian's
# source packages (scripts/dependances-windows.sh, cached outside the clone), into build-windows/.
construire_windows() {
    local sortie prefixes
    sortie="$(bash "$racine/scripts/dependances-windows.sh")"
    echo "$sortie"
    prefixes="$(tail -n 1 <<<"$sortie" | sed -e 's/^SONADRIN_MINGW_PREFIXES=//' -e 's/ /;/g')"
    cmake -S "$racine" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$racine/cmake/windows-x64.cmake" -DSONADRIN_MINGW="$prefixes" >/dev/null
    cmake --build "$windows" -j2 "$@"
}

# The tree's own Wine prefixes, made once before the tests: Wine's first start is slow and must not
# race with itself. With no X display Wine makes no window at all unless it uses its null graphics
# driver; JUCE's message queue lives in a hidden window, and without one nothing posted from another
# thread (the network member's messages) ever reaches the message thread. The screen test's prefix
# keeps Wine's X11 driver (tests/wine.sh --ecran).
#   preparer_prefixe <préfixe> [pilote graphique]
preparer_prefixe() {
    (
        export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
        unset DISPLAY
        wineboot -i >/dev/null 2>&1
        if [ -n "${2:-}" ]; then
            wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$2" /f >/dev/null 2>&1
        fi
        wineserver -w
    )
}
preparer_wine() {
    preparer_prefixe "$windows/wine" null
    preparer_prefixe "$windows/wine-ecran"
}

annoncer_windows() {
    echo "Greffon pour Windows x64 (installé nulle part) : $windows/processeur/Sonadrin_artefacts/Release/VST3/Sonadrin.vst3"
}

# The Windows installer (livraison/windows/), from the Windows tree's bundle and tools; it prints
# its path, size and SHA-256.
installateur_windows() {
    echo "$windows/livraison/Sonadrin-$(cat "$windows/version.txt")-windows-x64.exe"
}
construire_installateur() {
    bash "$racine/livraison/windows/installateur.sh" --version "$(cat "$windows/version.txt")" \
        --paquet "$windows/processeur/Sonadrin_artefacts/Release/VST3/Sonadrin.vst3" \
        --chef "$windows/outils/chef/sonadrin-chef.exe" --rendu "$windows/outils/rendu/sonadrin-rendu.exe" \
        --licence "$racine/LICENSE" --guide "$windows/guide" --sortie "$windows/livraison"
}

# Under Wine, headless; then the installer in a fresh prefix of its own, where the installed
# bundle, console and renderer are tried too (the renderer against the Linux one in build/).
tester_windows() {
    construire_windows
    preparer_wine
    (cd "$windows" && ctest --output-on-failure -j2)
    construire_installateur
    SONADRIN_APRES_INSTALLATION="bash $racine/livraison/windows/tests/installes.sh $windows $construction" \
        bash "$racine/livraison/windows/tests/installation.sh" "$(installateur_windows)"
}

case "${1:-}" in
    installer)
        shift
        installer "$@"
        ;;
    rendu)
        installer "${paquets_windows[@]}"
        configurer
        construire --target Sonadrin_VST3 Sonadrin_LV2 sonadrin-rendu sonadrin-chef sonadrin_guide
        echo "Greffon installé : $HOME/.vst3/Sonadrin.vst3"
        echo "Greffon LV2 installé : $HOME/.lv2/Sonadrin.lv2"
        "$construction/outils/rendu/sonadrin-rendu" --auto
        construire_paquet_linux
        construire_windows --target Sonadrin_VST3 sonadrin-rendu sonadrin-chef sonadrin_guide
        annoncer_windows
        construire_installateur
        ;;
    tests)
        installer "${paquets_windows[@]}"
        configurer
        construire
        (cd "$construction" && ctest --output-on-failure -j2)
        # Installed on this machine only when SONADRIN_ESSAI_PAQUET=1 asks (.ci/run does).
        construire_paquet_linux
        bash "$racine/livraison/linux/tests/installation.sh" "$(paquet_linux)" "$construction"
        tester_sanitiseurs
        tester_windows
        ;;
    windows)
        installer "${paquets_windows[@]}"
        configurer
        construire --target sonadrin-rendu
        tester_windows
        annoncer_windows
        ;;
    *)
        echo "usage : $0 rendu|tests|windows|installer [paquet …]" >&2
        exit 2
        ;;
esac

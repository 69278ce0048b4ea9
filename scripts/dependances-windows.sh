#!/usr/bin/env bash
# Builds the static libraries that the Windows x64 cross build links, with Debian's MinGW-w64
# (posix threads variant), each from the Debian source package that the archive serves today:
# FFTW in single precision with its SIMD kernels (fftw3), libjpeg (libjpeg-turbo), libpng
# (libpng1.6) and, for the engine's benchmark under Wine, Google Benchmark (benchmark). zlib needs no build: Debian ships it for MinGW (libz-mingw-w64-dev, in
# /usr/x86_64-w64-mingw32; link its libz.a, not the import library of its DLL).
#   scripts/dependances-windows.sh          builds what is missing, skips what is built, prints the prefixes
#   scripts/dependances-windows.sh --aide   usage
#
# Each library is installed in its own prefix (include/, lib/):
#   ${XDG_CACHE_HOME:-$HOME/.cache}/sonadrin/mingw/<paquet>-<version>/
# What CMake reads: ${XDG_CACHE_HOME:-$HOME/.cache}/sonadrin/mingw/prefixes.cmake, to include()
# from the toolchain file. It sets SONADRIN_FFTW_MINGW, SONADRIN_JPEG_MINGW, SONADRIN_PNG_MINGW and
# SONADRIN_BENCHMARK_MINGW (the prefixes), their versions (SONADRIN_FFTW_MINGW_VERSION…) and the
# list SONADRIN_MINGW_PREFIXES of the four, to append to CMAKE_FIND_ROOT_PATH. The last line printed
# is that list for a shell:
#   SONADRIN_MINGW_PREFIXES=<fftw3>;<libjpeg-turbo>;<libpng1.6>;<benchmark>
set -euo pipefail

# The Debian packages this script needs; scripts/sonadrin.sh can install them with its own.
# Autoconf, automake and libtool are there for the day make regenerates FFTW's build files (a
# Debian patch newer than them); the current sources build from the shipped configure.
paquets_mingw=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    libz-mingw-w64-dev dpkg-dev cmake make autoconf automake libtool
)

# Debian source packages, in the order of SONADRIN_MINGW_PREFIXES.
paquets_source=(fftw3 libjpeg-turbo libpng1.6 benchmark)

cible=x86_64-w64-mingw32
cc_mingw="$cible-gcc-posix"
cxx_mingw="$cible-g++-posix"
# Where Debian installs its MinGW libraries (zlib among them).
racine_mingw="/usr/$cible"

cache="${XDG_CACHE_HOME:-$HOME/.cache}/sonadrin/mingw"
depot_sources="$cache/sources"
journaux="$cache/journaux"
fichier_cmake="$cache/prefixes.cmake"
# "paquet newest-version-listed version-fetched" per line: the archive may list a version it does
# not serve yet, and the next run must know which one was built without asking it again.
fichier_versions="$cache/versions"
# Written last into a prefix: a prefix without it is an interrupted build, redone.
marqueur=".construit"

apt_etc=/etc/apt
# Our own deb-src entries, kept apart from the machine's binary sources.
nom_deb_src=sonadrin-deb-src

# FFTW's x86-64 SIMD kernels; FFTW picks among them at run time from what the processor offers.
# (avx-128-fma is left out: it needs AMD's FMA4, which processors dropped with AMD's Zen. AVX-512
# is too: few studio desktops have it, AVX2 serves the engine's transforms as well at their sizes,
# and its kernels cost a quarter of FFTW's compile time.)
saveurs_fftw=(sse2 avx avx2)

sudo_si_besoin=()
[ "$(id -u)" -eq 0 ] || sudo_si_besoin=(sudo)

aide() {
    cat <<'FIN'
Usage : scripts/dependances-windows.sh [--aide]

Construit, pour la compilation croisée Windows x64 (MinGW-w64 de Debian, variante posix), les
bibliothèques statiques à partir des paquets source Debian que l'archive sert aujourd'hui :
  fftw3          FFTW simple précision avec ses noyaux SIMD (SSE2, AVX, AVX2)
  libjpeg-turbo  libjpeg, avec jpegint.h ; son jconfig.h déclare toujours « boolean »
  libpng1.6      libpng, avec la zlib MinGW de Debian (libz-mingw-w64-dev)
  benchmark      Google Benchmark, pour mesurer le moteur sous Wine

Installe au besoin les paquets Debian nécessaires, ajoute une source deb-src pour l'archive
Debian déjà configurée, télécharge les sources, et construit chaque bibliothèque dans
  ${XDG_CACHE_HOME:-~/.cache}/sonadrin/mingw/<paquet>-<version>/   (include/, lib/)
Une bibliothèque déjà construite pour la version servie n'est ni retéléchargée ni reconstruite.

Écrit ${XDG_CACHE_HOME:-~/.cache}/sonadrin/mingw/prefixes.cmake (SONADRIN_FFTW_MINGW,
SONADRIN_JPEG_MINGW, SONADRIN_PNG_MINGW, SONADRIN_BENCHMARK_MINGW, leurs versions et
SONADRIN_MINGW_PREFIXES) pour CMake, et affiche en dernière ligne :
  SONADRIN_MINGW_PREFIXES=<fftw3>;<libjpeg-turbo>;<libpng1.6>;<benchmark>

Options :
  --aide   affiche ce texte
FIN
}

installer() {
    local manquants=() p
    for p in "${paquets_mingw[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
    done
    if [ ${#manquants[@]} -gt 0 ]; then
        echo "Installation des paquets : ${manquants[*]}"
        "${sudo_si_besoin[@]}" apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${sudo_si_besoin[@]}" apt-get install -y -qq "${manquants[@]}" >/dev/null
    fi
}

# deb822 stanzas (RS = "" reads one per record). With mode "paires": "uri suite" for each deb-src
# entry. With mode "manquants": a deb-src copy of each binary stanza for this Debian release
# (suites named after its codename, so a third-party repository without sources is left alone),
# reduced to the suites that no deb-src entry covers yet.
# shellcheck disable=SC2016 # awk's own program, not expanded by the shell.
awk_deb822='BEGIN {
    RS = ""; FS = "\n"
    n = split(existants, e, "\n"); for (i = 1; i <= n; i++) deja[e[i]] = 1
}
{
    types = ""; uris = ""; suites = ""; actif = 1; champs = ""; garder = 0
    for (i = 1; i <= NF; i++) {
        if ($i ~ /^#/) continue
        # Continuation lines (an inline Signed-By key) follow their field.
        if ($i ~ /^[ \t]/) { if (garder) champs = champs $i "\n"; continue }
        if (index($i, ":") == 0) { garder = 0; continue }
        cle = tolower(substr($i, 1, index($i, ":") - 1))
        val = substr($i, index($i, ":") + 1)
        garder = (cle != "types" && cle != "suites")
        if (garder) champs = champs $i "\n"
        if (cle == "types") types = " " val " "
        else if (cle == "uris") uris = val
        else if (cle == "suites") suites = val
        else if (cle == "enabled" && val ~ /[Nn][Oo]/) actif = 0
    }
    gsub(/[ \t]+/, " ", types)
    if (!actif) next
    nu = split(uris, u, /[ \t]+/); ns = split(suites, s, /[ \t]+/)
    if (mode == "paires") {
        if (types !~ / deb-src /) next
        for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++)
            if (u[a] != "" && s[b] != "") { x = u[a]; sub(/\/$/, "", x); print x, s[b] }
        next
    }
    if (types !~ / deb / || types ~ / deb-src /) next
    manquantes = ""
    for (b = 1; b <= ns; b++) {
        if (s[b] != code && index(s[b], code "-") != 1) continue
        for (a = 1; a <= nu; a++) {
            x = u[a]; sub(/\/$/, "", x)
            if (x != "" && !((x " " s[b]) in deja)) { manquantes = manquantes " " s[b]; break }
        }
    }
    if (manquantes != "") printf "Types: deb-src\nSuites:%s\n%s\n", manquantes, champs
}'

# One-line entries, comments and [options] already removed: "uri suite" for each deb-src line.
paires_une_ligne() {
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$@" | awk '$1 == "deb-src" { sub(/\/$/, "", $2); print $2, $3 }'
}

# The machine's files of each format, our own left out so that a rerun writes the same thing.
fichiers_deb822() {
    local f
    for f in "$apt_etc"/sources.list.d/*.sources; do
        [ -f "$f" ] && [ "${f##*/}" != "$nom_deb_src.sources" ] && echo "$f"
    done
    return 0
}
fichiers_une_ligne() {
    local f
    for f in "$apt_etc"/sources.list "$apt_etc"/sources.list.d/*.list; do
        [ -f "$f" ] && [ "${f##*/}" != "$nom_deb_src.list" ] && echo "$f"
    done
    return 0
}

# Prints "uri suite" for every deb-src entry the machine already has, in either format.
deb_src_existants() {
    local f
    while read -r f; do awk -v mode=paires "$awk_deb822" "$f"; done < <(fichiers_deb822)
    while read -r f; do paires_une_ligne "$f"; done < <(fichiers_une_ligne)
}

# The deb-src counterparts of one format's binary entries that are still missing.
deb_src_manquants() {
    local format="$1" existants="$2" nom_code="$3" f
    if [ "$format" = deb822 ]; then
        while read -r f; do
            awk -v mode=manquants -v existants="$existants" -v code="$nom_code" "$awk_deb822" "$f"
        done < <(fichiers_deb822)
        return 0
    fi
    while read -r f; do
        sed -e 's/#.*//' "$f" | awk -v existants="$existants" -v code="$nom_code" 'BEGIN {
            n = split(existants, e, "\n"); for (i = 1; i <= n; i++) deja[e[i]] = 1
        }
        $1 == "deb" {
            ligne = $0; sub(/^[ \t]*deb[ \t]+/, "", ligne)
            options = ""
            if (ligne ~ /^\[/) {
                options = substr(ligne, 1, index(ligne, "]")) " "
                ligne = substr(ligne, index(ligne, "]") + 1); sub(/^[ \t]+/, "", ligne)
            }
            gsub(/[ \t]+/, " ", ligne); sub(/ $/, "", ligne)
            split(ligne, m, " ")
            x = m[1]; sub(/\/$/, "", x)
            if (m[2] != code && index(m[2], code "-") != 1) next
            if ((x " " m[2]) in deja) next
            deja[x " " m[2]] = 1
            print "deb-src " options ligne
        }'
    done < <(fichiers_une_ligne)
}

# Sources are needed once; a deb-src entry for the Debian archive the machine already uses, in a
# file of our own, written only when its content changes.
ajouter_deb_src() {
    local nom_code existants format contenu fichier
    # shellcheck source=/dev/null
    nom_code="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
    if [ -z "$nom_code" ]; then
        echo "dependances-windows.sh : nom de code de la version Debian introuvable (/etc/os-release)." >&2
        exit 1
    fi
    existants="$(deb_src_existants | sort -u)"
    for format in deb822 une-ligne; do
        contenu="$(deb_src_manquants "$format" "$existants" "$nom_code")"
        if [ "$format" = deb822 ]; then fichier="$apt_etc/sources.list.d/$nom_deb_src.sources"
        else fichier="$apt_etc/sources.list.d/$nom_deb_src.list"; fi
        if [ -z "$contenu" ]; then
            # Everything is covered elsewhere now: ours would only duplicate it.
            [ ! -f "$fichier" ] || "${sudo_si_besoin[@]}" rm -f "$fichier"
            continue
        fi
        # What this file adds is covered for the next format.
        [ "$format" != deb822 ] || existants+=$'\n'"$(printf '%s\n' "$contenu" | awk -v mode=paires -v existants= "$awk_deb822")"
        contenu="# Debian sources for Sonadrin's Windows libraries (scripts/dependances-windows.sh).
$contenu"
        if [ ! -f "$fichier" ] || [ "$(cat "$fichier")" != "$contenu" ]; then
            echo "Ajout des sources deb-src : $fichier"
            printf '%s\n' "$contenu" | "${sudo_si_besoin[@]}" tee "$fichier" >/dev/null
        fi
    done
}

# The versions of a source package in apt's current lists, newest first (none before the first
# update with deb-src entries).
versions_listees() {
    local listees=() v i j t
    mapfile -t listees < <(apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -u)
    for ((i = 0; i < ${#listees[@]}; i++)); do
        for ((j = i + 1; j < ${#listees[@]}; j++)); do
            if dpkg --compare-versions "${listees[$j]}" gt "${listees[$i]}"; then
                t="${listees[i]}"; listees[i]="${listees[j]}"; listees[j]="$t"
            fi
        done
    done
    for v in "${listees[@]}"; do echo "$v"; done
}

# Debian's own file names drop the epoch; so do our folders.
sans_epoque() { echo "${1#*:}"; }

prefixe_de() { echo "$cache/$1-$(sans_epoque "$2")"; }

# The version fetched last time for a package, if the lists still name the same newest one.
version_retenue() {
    local paquet="$1" recente
    recente="$(versions_listees "$paquet" | head -n 1)"
    [ -n "$recente" ] && [ -f "$fichier_versions" ] || return 0
    awk -v p="$paquet" -v r="$recente" '$1 == p && $2 == r { print $3 }' "$fichier_versions"
}

retenir_version() {
    local paquet="$1" recente="$2" obtenue="$3" autres=""
    [ ! -f "$fichier_versions" ] || autres="$(awk -v p="$paquet" '$1 != p' "$fichier_versions")"
    { [ -z "$autres" ] || echo "$autres"; echo "$paquet $recente $obtenue"; } >"$fichier_versions.nouveau"
    mv "$fichier_versions.nouveau" "$fichier_versions"
}

# Everything is built for what the lists name: no update, no download. Leaves the versions in
# versions_retenues.
versions_retenues=()
tout_construit() {
    local p v
    versions_retenues=()
    for p in "${paquets_source[@]}"; do
        v="$(version_retenue "$p")"
        [ -n "$v" ] && [ -f "$(prefixe_de "$p" "$v")/$marqueur" ] || return 1
        versions_retenues+=("$v")
    done
}

# Fetches a source package into the cache and prints the version that came (read from its .dsc).
# The archive's newest first, as `apt-get source` chooses it; a mirror may list a version whose
# files it does not serve (seen with bookworm-security), and then the next one listed is taken.
telecharger() {
    local paquet="$1" arrivee recente v dsc version="" erreurs
    version="$(version_retenue "$paquet")"
    if [ -n "$version" ] && [ -f "$depot_sources/${paquet}_$(sans_epoque "$version").dsc" ]; then
        echo "Source déjà téléchargée : $paquet $version" >&2
        echo "$version"
        return
    fi
    version=""
    arrivee="$(mktemp -d "${TMPDIR:-/tmp}/sonadrin-sources.XXXXXX")"
    # As root, apt downloads as its own user, which must be able to write there.
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$arrivee"; fi
    erreurs="$arrivee.erreurs"
    recente="$(versions_listees "$paquet" | head -n 1)"
    echo "Téléchargement de la source $paquet" >&2
    if (cd "$arrivee" && apt-get source --download-only -qq "$paquet" >/dev/null 2>"$erreurs"); then
        version="$recente"
    else
        while read -r v; do
            [ "$v" != "$recente" ] || continue
            echo "attention : la source $paquet $recente n'est pas téléchargeable ; repli sur $v" >&2
            rm -f "$arrivee"/*
            if (cd "$arrivee" && apt-get source --download-only -qq "$paquet=$v" >/dev/null 2>>"$erreurs"); then
                version="$v"
                break
            fi
        done < <(versions_listees "$paquet")
    fi
    if [ -z "$version" ]; then
        echo "dependances-windows.sh : impossible de télécharger la source $paquet :" >&2
        cat "$erreurs" >&2
        rm -rf "$arrivee" "$erreurs"
        exit 1
    fi
    dsc="$(find "$arrivee" -maxdepth 1 -name '*.dsc' | head -n 1)"
    version="$(awk '/^Version:/ { print $2; exit }' "$dsc")"
    mkdir -p "$depot_sources"
    # The .dsc last: its presence says the whole source is there.
    find "$arrivee" -maxdepth 1 -type f ! -name '*.dsc' -exec mv -f {} "$depot_sources"/ \;
    mv -f "$dsc" "$depot_sources"/
    rm -rf "$arrivee" "$erreurs"
    retenir_version "$paquet" "$recente" "$version"
    echo "$version"
}

journal=""
construit_ici=0
# Runs a build step with its output in the package's log, shown only when the step fails.
lancer() {
    if ! "$@" >>"$journal" 2>&1; then
        echo "dependances-windows.sh : échec de « $* » ; fin du journal $journal :" >&2
        tail -n 30 "$journal" >&2
        exit 1
    fi
}

# A CMake cross build for x86_64 Windows with the posix MinGW compilers.
options_cmake=(
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64
    -DCMAKE_C_COMPILER="$cc_mingw" -DCMAKE_CXX_COMPILER="$cxx_mingw" -DCMAKE_RC_COMPILER="$cible-windres"
    -DCMAKE_FIND_ROOT_PATH="$racine_mingw" -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
)

construire_fftw() {
    local source="$1" prefixe="$2" options=() s
    for s in "${saveurs_fftw[@]}"; do options+=("--enable-$s"); done
    # FFTW's own optimisation flags, less -mtune=native, which it adds even for a portable build
    # and which would tune for whichever machine builds. GCC for Win64 may spill AVX registers to
    # stack slots it believes 32- or 64-byte aligned where Windows aligns only 16: the assembler
    # turns every aligned vector move into an unaligned one, which costs nothing on aligned data.
    # Windows' C library has no memalign: FFTW's own aligned allocator.
    (cd "$source" && lancer ./configure --host="$cible" --prefix="$prefixe" CC="$cc_mingw" \
        CFLAGS="-O3 -fomit-frame-pointer -fstrict-aliasing -fno-schedule-insns -Wa,-muse-unaligned-vector-move" \
        --enable-float --enable-static --disable-shared --disable-fortran --disable-threads \
        --disable-doc --enable-portable-binary --with-our-malloc "${options[@]}")
    lancer make -C "$source" -j2
    lancer make -C "$source" install
    # Made for CMake builds of FFTW only: from autotools it includes a file that is not installed.
    rm -rf "$prefixe/lib/cmake"
}

# JUCE includes jpeglib.h inside its own namespace, after <windows.h>: jconfig.h must declare
# "boolean" there too, and not skip it because rpcndr.h already declared it globally. Same type
# (unsigned char) as rpcndr.h's, and the library is compiled with this very header.
declarer_boolean() {
    local entete="$1"
    awk '
        /^#ifndef __RPCNDR_H__/ { saute = 1; next }
        saute && /^typedef unsigned char boolean;/ {
            print "/* Always declared, even after rpcndr.h: C++ callers may include this file inside"
            print "   a namespace of their own (Sonadrin through JUCE). Same type as rpcndr.h'"'"'s. */"
            print; remplace = 1; next
        }
        saute && /^#endif/ { saute = 0; next }
        { print }
        END { exit !remplace }' "$entete" >"$entete.nouveau" || {
        echo "dependances-windows.sh : déclaration de « boolean » introuvable dans $entete" >&2
        exit 1
    }
    mv "$entete.nouveau" "$entete"
}

construire_jpeg() {
    local source="$1" prefixe="$2" arbre="$1/construction"
    declarer_boolean "$source/win/jconfig.h.in"
    # No SIMD: it needs nasm, and the plug-in decodes one picture when its window opens.
    lancer cmake -S "$source" -B "$arbre" "${options_cmake[@]}" -DCMAKE_INSTALL_PREFIX="$prefixe" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    lancer cmake --build "$arbre" -j2
    lancer cmake --install "$arbre"
    # JUCE defines JPEG_INTERNALS, and jpeglib.h then includes jpegint.h.
    cp "$source/jpegint.h" "$prefixe/include/"
}

construire_png() {
    local source="$1" prefixe="$2" arbre="$1/construction"
    lancer cmake -S "$source" -B "$arbre" "${options_cmake[@]}" -DCMAKE_INSTALL_PREFIX="$prefixe" \
        -DZLIB_INCLUDE_DIR="$racine_mingw/include" -DZLIB_LIBRARY="$racine_mingw/lib/libz.a" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
    lancer cmake --build "$arbre" -j2
    lancer cmake --install "$arbre"
}

# Its own tests and their GoogleTest are not built; its CMake package is kept for find_package.
# The version is given as Debian's build gives it: its patch stops reading it from git.
construire_benchmark() {
    local source="$1" prefixe="$2" version="$3" arbre="$1/construction"
    version="$(sans_epoque "$version")"
    lancer cmake -S "$source" -B "$arbre" "${options_cmake[@]}" -DCMAKE_INSTALL_PREFIX="$prefixe" \
        -DGIT_VERSION="${version%-*}" -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
        -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_INSTALL_DOCS=OFF
    lancer cmake --build "$arbre" -j2
    lancer cmake --install "$arbre"
}

construire() {
    local paquet="$1" version="$2" prefixe travail source debut
    prefixe="$(prefixe_de "$paquet" "$version")"
    if [ -f "$prefixe/$marqueur" ]; then
        echo "déjà construit : $paquet $version ($prefixe)"
        return
    fi
    mkdir -p "$journaux"
    journal="$journaux/$paquet-$(sans_epoque "$version").log"
    echo "Construction de $paquet $version pour $cible (journal : $journal)…"
    debut=$SECONDS
    rm -rf "$prefixe"
    : >"$journal"
    travail="$(mktemp -d "$cache/construction.XXXXXX")"
    source="$travail/source"
    # Nothing a build writes by a relative path lands where the script was started.
    cd "$travail"
    lancer dpkg-source --no-check -x "$depot_sources/${paquet}_$(sans_epoque "$version").dsc" "$source"
    case "$paquet" in
        fftw3) construire_fftw "$source" "$prefixe" ;;
        libjpeg-turbo) construire_jpeg "$source" "$prefixe" ;;
        libpng1.6) construire_png "$source" "$prefixe" ;;
        benchmark) construire_benchmark "$source" "$prefixe" "$version" ;;
    esac
    # The link needs only include/ and lib/: no tools, manuals or libtool archives.
    rm -rf "${prefixe:?}/bin" "${prefixe:?}/share" "${prefixe:?}"/lib/*.la
    cd "$cache"
    rm -rf "$travail"
    # A build that fails its checks is never marked finished.
    verifier_paquet "$paquet" "$prefixe"
    [ "$paquet" != fftw3 ] || verifier_alignement "$prefixe"
    if [ "$echec_verification" -ne 0 ]; then
        echo "dependances-windows.sh : $paquet $version construit mais non conforme." >&2
        exit 1
    fi
    echo "$paquet $version" >"$prefixe/$marqueur"
    construit_ici=1
    echo "construit : $paquet $version en $((SECONDS - debut)) s ($prefixe, $(du -sh "$prefixe" | cut -f1))"
}

ecrire_cmake() {
    local fftw="$1" v_fftw="$2" jpeg="$3" v_jpeg="$4" png="$5" v_png="$6" bench="$7" v_bench="$8" contenu
    contenu="# Written by scripts/dependances-windows.sh: Sonadrin's MinGW-w64 static libraries, built
# from Debian's source packages. Include it from the Windows toolchain file.
set(SONADRIN_FFTW_MINGW \"$fftw\")
set(SONADRIN_FFTW_MINGW_VERSION \"$v_fftw\")
set(SONADRIN_JPEG_MINGW \"$jpeg\")
set(SONADRIN_JPEG_MINGW_VERSION \"$v_jpeg\")
set(SONADRIN_PNG_MINGW \"$png\")
set(SONADRIN_PNG_MINGW_VERSION \"$v_png\")
set(SONADRIN_BENCHMARK_MINGW \"$bench\")
set(SONADRIN_BENCHMARK_MINGW_VERSION \"$v_bench\")
set(SONADRIN_MINGW_PREFIXES \"\${SONADRIN_FFTW_MINGW};\${SONADRIN_JPEG_MINGW};\${SONADRIN_PNG_MINGW};\${SONADRIN_BENCHMARK_MINGW}\")"
    # Rewritten only when it changes, so that a configured tree is not configured again for nothing.
    if [ ! -f "$fichier_cmake" ] || [ "$(cat "$fichier_cmake")" != "$contenu" ]; then
        printf '%s\n' "$contenu" >"$fichier_cmake.nouveau"
        mv "$fichier_cmake.nouveau" "$fichier_cmake"
    fi
}

echec_verification=0
signaler() { echo "vérification : $*" >&2; echec_verification=1; }

# Every member of the archive is an x86-64 Windows object.
verifier_archive() {
    local archive="$1" formats
    if [ ! -f "$archive" ]; then signaler "$archive manque"; return; fi
    formats="$("$cible-objdump" -f "$archive" | awk '/file format/ { print $NF }' | sort -u | tr '\n' ' ')"
    [ "$formats" = "pe-x86-64 " ] || signaler "$archive : formats « $formats», pe-x86-64 attendu"
}

verifier_fftw() {
    local archive="$1/lib/libfftw3f.a" s symboles
    verifier_archive "$archive"
    [ -f "$archive" ] || return 0
    symboles="$("$cible-nm" --defined-only "$archive" 2>/dev/null | awk 'NF == 3 { print $3 }')"
    grep -qx 'fftwf_plan_dft_r2c_1d' <<<"$symboles" || signaler "fftwf_plan_dft_r2c_1d absent de $archive"
    for s in "${saveurs_fftw[@]}"; do
        grep -q "^fftwf_codelet_.*_${s}\$" <<<"$symboles" || signaler "pas de noyau $s dans $archive"
        grep -qx "fftwf_have_simd_$s" <<<"$symboles" || signaler "pas de détection $s dans $archive"
    done
}

# What the assembler option promises: no aligned vector move left for a misaligned stack. Checked
# once, after the build (a second or two of disassembly).
verifier_alignement() {
    local archive="$1/lib/libfftw3f.a" alignes
    alignes="$("$cible-objdump" -d --no-show-raw-insn "$archive" | grep -cE '\bv?mov(aps|apd|dqa|dqa32|dqa64)\b' || true)"
    [ "$alignes" -eq 0 ] || signaler "$alignes déplacements vectoriels alignés dans $archive"
}

verifier_jpeg() {
    local prefixe="$1"
    verifier_archive "$prefixe/lib/libjpeg.a"
    [ -f "$prefixe/include/jpegint.h" ] || signaler "jpegint.h n'est pas installé dans $prefixe"
    if ! grep -qx 'typedef unsigned char boolean;' "$prefixe/include/jconfig.h" 2>/dev/null \
        || grep -q '__RPCNDR_H__' "$prefixe/include/jconfig.h"; then
        signaler "le jconfig.h de $prefixe ne déclare pas toujours « boolean »"
    fi
}

verifier_png() {
    local prefixe="$1"
    verifier_archive "$prefixe/lib/libpng16.a"
    if [ ! -f "$prefixe/include/png.h" ] || [ ! -f "$prefixe/include/pngconf.h" ]; then
        signaler "png.h ou pngconf.h manque dans $prefixe"
    fi
}

verifier_benchmark() {
    local prefixe="$1"
    verifier_archive "$prefixe/lib/libbenchmark.a"
    [ -f "$prefixe/lib/cmake/benchmark/benchmarkConfig.cmake" ] || signaler "le paquet CMake de benchmark manque dans $prefixe"
}

verifier_paquet() {
    case "$1" in
        fftw3) verifier_fftw "$2" ;;
        libjpeg-turbo) verifier_jpeg "$2" ;;
        libpng1.6) verifier_png "$2" ;;
        benchmark) verifier_benchmark "$2" ;;
    esac
}

# jpeglib.h as JUCE includes it (after <windows.h>, inside a namespace, boolean taken from there),
# and the three archives linked into a Windows program with Debian's MinGW zlib. Run when something
# was built (a few seconds of compiling).
verifier_liaison() {
    local fftw="$1" jpeg="$2" png="$3" essai
    essai="$(mktemp -d)"
    cat >"$essai/essai.cpp" <<'FIN'
#include <windows.h>
#include <cstdio>
namespace espace
{
    #define JPEG_INTERNALS
    #undef FAR
    #include <jpeglib.h>
}
#include <png.h>
#include <fftw3.h>

namespace aides
{
    using namespace espace;
    using espace::boolean;
    static boolean remplir (j_decompress_ptr) { return TRUE; }

    static bool essayer()
    {
        jpeg_decompress_struct jpeg {};
        jpeg_error_mgr erreurs {};
        jpeg_source_mgr source {};
        source.fill_input_buffer = remplir;
        jpeg.err = jpeg_std_error (&erreurs);
        jpeg_create_decompress (&jpeg);
        jpeg.src = &source;
        jpeg_destroy_decompress (&jpeg);
        return source.fill_input_buffer != nullptr;
    }
}

int main()
{
    const bool jpeg = aides::essayer();

    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_destroy_read_struct (&png, nullptr, nullptr);

    auto* donnees = fftwf_alloc_real (64);
    auto* plan = fftwf_plan_dft_r2c_1d (62, donnees, reinterpret_cast<fftwf_complex*> (donnees), FFTW_ESTIMATE);
    fftwf_destroy_plan (plan);
    fftwf_free (donnees);
    return jpeg ? 0 : 1;
}
FIN
    "$cxx_mingw" -std=c++17 -O1 -o "$essai/essai.exe" "$essai/essai.cpp" \
        -I"$jpeg/include" -I"$png/include" -I"$fftw/include" \
        "$fftw/lib/libfftw3f.a" "$jpeg/lib/libjpeg.a" "$png/lib/libpng16.a" "$racine_mingw/lib/libz.a" \
        -static-libgcc -static-libstdc++ 2>"$essai/erreurs" \
        || { signaler "le programme d'essai ne se compile ou ne se lie pas :"; cat "$essai/erreurs" >&2; }
    rm -rf "$essai"
}

principal() {
    case "${1:-}" in
        --aide|-h|--help) aide; exit 0 ;;
        "") ;;
        *) echo "dependances-windows.sh : option inconnue « $1 » (voir --aide)." >&2; exit 2 ;;
    esac

    installer
    mkdir -p "$cache"
    # One run at a time per cache: a second one waits, then finds everything built.
    exec 9>"$cache/.verrou"
    flock 9
    # What a run killed outright left behind (the lock says that none is running).
    rm -rf "$cache"/construction.*

    local p i versions=() prefixes=()
    if tout_construit; then
        echo "Tout est construit pour les versions que listent les sources apt : ni mise à jour ni téléchargement."
        versions=("${versions_retenues[@]}")
    else
        ajouter_deb_src
        echo "Mise à jour des listes apt"
        "${sudo_si_besoin[@]}" apt-get update -qq
        for p in "${paquets_source[@]}"; do
            versions+=("$(telecharger "$p")")
        done
    fi
    for i in "${!paquets_source[@]}"; do
        echo "Source Debian : ${paquets_source[$i]} ${versions[$i]}"
    done
    for i in "${!paquets_source[@]}"; do
        construire "${paquets_source[$i]}" "${versions[$i]}"
        prefixes+=("$(prefixe_de "${paquets_source[$i]}" "${versions[$i]}")")
    done

    ecrire_cmake "${prefixes[0]}" "${versions[0]}" "${prefixes[1]}" "${versions[1]}" "${prefixes[2]}" "${versions[2]}" \
        "${prefixes[3]}" "${versions[3]}"
    for i in "${!paquets_source[@]}"; do verifier_paquet "${paquets_source[$i]}" "${prefixes[$i]}"; done
    [ "$construit_ici" -eq 0 ] || verifier_liaison "${prefixes[0]}" "${prefixes[1]}" "${prefixes[2]}"
    if [ "$echec_verification" -ne 0 ]; then
        echo "dependances-windows.sh : vérification échouée ; supprimer le dossier en cause le fait reconstruire." >&2
        exit 1
    fi
    if [ "$construit_ici" -eq 0 ]; then
        echo "Vérification : archives pe-x86-64, noyaux SIMD de FFTW (${saveurs_fftw[*]}), jconfig.h et jpegint.h en place."
    else
        echo "Vérification : archives pe-x86-64, noyaux SIMD de FFTW (${saveurs_fftw[*]}), jconfig.h et jpegint.h en place, programme d'essai lié."
    fi
    echo "Fichier CMake : $fichier_cmake"
    local IFS=';'
    echo "SONADRIN_MINGW_PREFIXES=${prefixes[*]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    principal "$@"
fi

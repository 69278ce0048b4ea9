#!/usr/bin/env bash
# Builds Sonadrin's Windows installer from the cross-built binaries: stages them stripped into
# <sortie>/paquet/, their debug information kept in <sortie>/symboles/ and linked from them so that
# a crash report can be read, then runs makensis on Sonadrin.nsi next to this script.
#   installateur.sh --version X.Y.Z --paquet <Sonadrin.vst3> --chef <sonadrin-chef.exe>
#                   --rendu <sonadrin-rendu.exe> --licence <LICENSE> [--guide <dossier>] --sortie <dossier>
set -euo pipefail

ici="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

usage() {
    echo "usage : $0 --version X.Y.Z --paquet <Sonadrin.vst3> --chef <sonadrin-chef.exe> --rendu <sonadrin-rendu.exe> --licence <LICENSE> [--guide <dossier>] --sortie <dossier>" >&2
    exit 2
}

echouer() {
    echo "$*" >&2
    exit 1
}

version="" greffon="" chef="" rendu="" licence="" guide="" sortie=""
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case "$1" in
        --version) version="$2" ;;
        --paquet) greffon="$2" ;;
        --chef) chef="$2" ;;
        --rendu) rendu="$2" ;;
        --licence) licence="$2" ;;
        --guide) guide="$2" ;;
        --sortie) sortie="$2" ;;
        *) usage ;;
    esac
    shift 2
done
if [ -z "$version" ] || [ -z "$greffon" ] || [ -z "$chef" ] || [ -z "$rendu" ] || [ -z "$licence" ] || [ -z "$sortie" ]; then
    usage
fi

[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || echouer "Version invalide : « $version » (attendu : X.Y.Z)."
command -v makensis >/dev/null \
    || echouer "makensis est introuvable : installez le paquet Debian « nsis » (apt-get install nsis)."
for commande in x86_64-w64-mingw32-objcopy x86_64-w64-mingw32-strip; do
    command -v "$commande" >/dev/null \
        || echouer "$commande est introuvable : installez le paquet Debian « binutils-mingw-w64-x86-64 »."
done

dll="$greffon/Contents/x86_64-win/Sonadrin.vst3"
[ -f "$dll" ] || echouer "Greffon introuvable : $dll"
for outil in "$chef" "$rendu"; do
    [ -f "$outil" ] || echouer "Outil introuvable : $outil"
done
[ -f "$licence" ] || echouer "Licence introuvable : $licence"
[ -z "$guide" ] || [ -f "$guide/guide.html" ] || echouer "Le guide n’a pas de guide.html : $guide"

mkdir -p "$sortie"
sortie="$(cd "$sortie" && pwd)"
paquet="$sortie/paquet"
symboles="$sortie/symboles"
rm -rf "$paquet" "$symboles"
mkdir -p "$paquet" "$symboles"

cp -RL "$greffon" "$paquet/Sonadrin.vst3"
cp "$chef" "$paquet/sonadrin-chef.exe"
cp "$rendu" "$paquet/sonadrin-rendu.exe"
# The licence page shows Windows line ends.
sed 's/\r*$/\r/' "$licence" >"$paquet/LICENSE"
[ -z "$guide" ] || cp -RL "$guide" "$paquet/guide"

# depouiller <binaire construit> <copie préparée> : the copy ships without its debug information,
# which goes to symboles/ and which the copy names through its debug link.
depouiller() {
    local debogage
    debogage="$symboles/$(basename "$1").debug"
    x86_64-w64-mingw32-objcopy --only-keep-debug "$1" "$debogage"
    x86_64-w64-mingw32-strip --strip-debug --strip-unneeded "$2"
    x86_64-w64-mingw32-objcopy --add-gnu-debuglink="$debogage" "$2"
}
depouiller "$dll" "$paquet/Sonadrin.vst3/Contents/x86_64-win/Sonadrin.vst3"
depouiller "$chef" "$paquet/sonadrin-chef.exe"
depouiller "$rendu" "$paquet/sonadrin-rendu.exe"

installateur="$sortie/Sonadrin-$version-windows-x64.exe"
rm -f "$installateur"
makensis -V2 -WX -NOCD -INPUTCHARSET UTF8 \
    "-DVERSION=$version" "-DPAQUET=$paquet" "-DSORTIE=$installateur" "$ici/Sonadrin.nsi"

taille="$(LC_ALL=C awk -v octets="$(stat -c %s "$installateur")" 'BEGIN { printf "%.1f", octets / 1048576 }')"
empreinte="$(sha256sum "$installateur" | cut -d ' ' -f 1)"
echo "Symboles de débogage : $symboles"
echo "Installateur Windows : $installateur (${taille/./,} Mo) SHA-256 : $empreinte"

#!/usr/bin/env bash
# Builds Sonadrin's Debian package from the Linux build: stages the bundles and the tools stripped
# (their debug information kept in <sortie>/symboles/ and linked from them, so that a crash report
# can still be read), the manual pages and the guide, then computes the dependencies and runs
# dpkg-deb. Every file's time is the commit's (SOURCE_DATE_EPOCH), so that two builds of one
# commit give the same package.
#   paquet.sh --version X.Y.Z --vst3 <Sonadrin.vst3> --lv2 <Sonadrin.lv2> --chef <sonadrin-chef>
#             --rendu <sonadrin-rendu> --man <dossier des pages .1> --guide <dossier> --sortie <dossier>
set -euo pipefail

ici="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

usage() {
    echo "usage : $0 --version X.Y.Z --vst3 <Sonadrin.vst3> --lv2 <Sonadrin.lv2> --chef <sonadrin-chef> --rendu <sonadrin-rendu> --man <dossier> --guide <dossier> --sortie <dossier>" >&2
    exit 2
}

echouer() {
    echo "$*" >&2
    exit 1
}

version="" vst3="" lv2="" chef="" rendu="" man="" guide="" sortie=""
while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case "$1" in
        --version) version="$2" ;;
        --vst3) vst3="$2" ;;
        --lv2) lv2="$2" ;;
        --chef) chef="$2" ;;
        --rendu) rendu="$2" ;;
        --man) man="$2" ;;
        --guide) guide="$2" ;;
        --sortie) sortie="$2" ;;
        *) usage ;;
    esac
    shift 2
done
for valeur in "$version" "$vst3" "$lv2" "$chef" "$rendu" "$man" "$guide" "$sortie"; do
    [ -n "$valeur" ] || usage
done

[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || echouer "Version invalide : « $version » (attendu : X.Y.Z)."
for commande in dpkg-deb dpkg-shlibdeps objcopy strip; do
    command -v "$commande" >/dev/null \
        || echouer "$commande est introuvable : installez les paquets Debian « dpkg-dev » et « binutils »."
done
# The changelog's newest entry is the version being packaged: a release that forgot it fails here.
enTete="$(head -n 1 "$ici/changelog")"
[[ "$enTete" == "sonadrin ($version) "* ]] \
    || echouer "livraison/linux/changelog ne commence pas par la version $version : « $enTete »."

so_vst3="$vst3/Contents/x86_64-linux/Sonadrin.so"
so_lv2="$lv2/libSonadrin.so"
for fichier in "$so_vst3" "$so_lv2" "$lv2/manifest.ttl" "$chef" "$rendu" \
               "$man/sonadrin-rendu.1" "$man/sonadrin-chef.1" "$guide/guide.html"; do
    [ -f "$fichier" ] || echouer "Introuvable : $fichier"
done

# The commit's time when none is given, and the build's own time outside a clone.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(git -C "$ici" log -1 --format=%ct 2>/dev/null || date +%s)"
fi
export SOURCE_DATE_EPOCH

mkdir -p "$sortie"
sortie="$(cd "$sortie" && pwd)"
racine="$sortie/racine"
symboles="$sortie/symboles"
rm -rf "$racine" "$symboles"
mkdir -p "$symboles"
umask 022

doc="$racine/usr/share/doc/sonadrin"
mkdir -p "$racine/DEBIAN" "$racine/usr/bin" "$racine/usr/lib/vst3" "$racine/usr/lib/lv2" \
    "$racine/usr/share/man/man1" "$racine/usr/share/lintian/overrides" "$racine/usr/share/doc-base" "$doc"

cp -RL "$vst3" "$racine/usr/lib/vst3/Sonadrin.vst3"
cp -RL "$lv2" "$racine/usr/lib/lv2/Sonadrin.lv2"
install -m 0755 "$chef" "$racine/usr/bin/sonadrin-chef"
install -m 0755 "$rendu" "$racine/usr/bin/sonadrin-rendu"
for page in sonadrin-rendu sonadrin-chef; do
    gzip -9n <"$man/$page.1" >"$racine/usr/share/man/man1/$page.1.gz"
done
cp -RL "$guide/." "$doc/"
install -m 0644 "$ici/copyright" "$doc/copyright"
gzip -9n <"$ici/changelog" >"$doc/changelog.gz"
install -m 0644 "$ici/lintian-overrides" "$racine/usr/share/lintian/overrides/sonadrin"
# Lists the guide in the system's documentation browsers.
install -m 0644 "$ici/doc-base" "$racine/usr/share/doc-base/sonadrin-guide"

# depouiller <binaire construit> <copie préparée>: the copy ships without its debug information,
# which goes to symboles/ and which the copy names through its debug link.
depouiller() {
    local debogage
    debogage="$symboles/$(basename "$1").debug"
    objcopy --only-keep-debug "$1" "$debogage"
    strip --strip-debug --strip-unneeded --remove-section=.comment --remove-section=.note "$2"
    objcopy --add-gnu-debuglink="$debogage" "$2"
}
depouiller "$so_vst3" "$racine/usr/lib/vst3/Sonadrin.vst3/Contents/x86_64-linux/Sonadrin.so"
depouiller "$so_lv2" "$racine/usr/lib/lv2/Sonadrin.lv2/libSonadrin.so"
depouiller "$chef" "$racine/usr/bin/sonadrin-chef"
depouiller "$rendu" "$racine/usr/bin/sonadrin-rendu"

# Plug-in modules are loaded, not executed, and shared objects in Debian are not executable.
find "$racine" -type d -exec chmod 0755 {} +
find "$racine" -type f -exec chmod 0644 {} +
chmod 0755 "$racine/usr/bin/"*

# What the binaries link, as dpkg-shlibdeps reads it (it wants a source package's control file),
# plus what JUCE opens only at run time, which it cannot see: the X11 libraries the window
# needs, and the fonts without which the window's text is not drawn.
travail="$sortie/shlibdeps"
rm -rf "$travail"
mkdir -p "$travail/debian"
printf 'Source: sonadrin\n\nPackage: sonadrin\nArchitecture: amd64\n' >"$travail/debian/control"
liens="$(cd "$travail" && dpkg-shlibdeps -O --warnings=0 \
    "$racine/usr/bin/sonadrin-chef" "$racine/usr/bin/sonadrin-rendu" \
    "$racine/usr/lib/vst3/Sonadrin.vst3/Contents/x86_64-linux/Sonadrin.so" \
    "$racine/usr/lib/lv2/Sonadrin.lv2/libSonadrin.so")"
rm -rf "$travail"
liens="${liens#shlibs:Depends=}"
[ -n "$liens" ] || echouer "dpkg-shlibdeps n'a trouvé aucune dépendance."
depend="$liens, libx11-6, libxrandr2, libxinerama1, libxext6, libxcursor1, fonts-dejavu-core, fontconfig-config"

installe="$(du -sk --apparent-size "$racine/usr" | cut -f 1)"
sed -e "s/@VERSION@/$version/" -e "s/@DEPENDS@/$depend/" -e "s/@TAILLE@/$installe/" \
    "$ici/control.in" >"$racine/DEBIAN/control"
(cd "$racine" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$racine/DEBIAN/md5sums"
chmod 0644 "$racine/DEBIAN/control" "$racine/DEBIAN/md5sums"

find "$racine" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
paquet="$sortie/sonadrin_${version}_amd64.deb"
rm -f "$paquet"
dpkg-deb --root-owner-group -Zxz --build "$racine" "$paquet" >/dev/null

taille="$(LC_ALL=C awk -v octets="$(stat -c %s "$paquet")" 'BEGIN { printf "%.1f", octets / 1048576 }')"
empreinte="$(sha256sum "$paquet" | cut -d ' ' -f 1)"
echo "Symboles de débogage : $symboles"
echo "Paquet Debian : $paquet (${taille/./,} Mo) SHA-256 : $empreinte"

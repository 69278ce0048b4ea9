#!/usr/bin/env bash
# Runs Sonadrin's Windows installer under Wine, in a fresh 64-bit prefix of its own, headless, and
# checks what it leaves: a silent install, a reinstall in place, an upgrade, the refusal to go back
# over a newer version, the refusal to touch a file a program holds open, and uninstalls that
# remove all of ours and nothing else.
#   installation.sh <Sonadrin-X.Y.Z-windows-x64.exe>
# SONADRIN_APRES_INSTALLATION=<commande> runs while Sonadrin is installed, in the test's prefix
# (WINEPREFIX set), with two more arguments: the Linux paths of the installed bundle and of the
# tools folder. Its failure counts as one failed check.
set -euo pipefail

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage : $0 <Sonadrin-X.Y.Z-windows-x64.exe>" >&2
    exit 2
fi
installateur="$(realpath "$1")"
# Wine writes file names in the locale's encoding; the Start menu's French names are checked as
# UTF-8, whatever locale the tests command was started under (none, on a fresh CI machine).
export LC_ALL=C.UTF-8
if ! [[ "$(basename "$installateur")" =~ ^Sonadrin-(([0-9]+)\.[0-9]+\.[0-9]+)-windows-x64\.exe$ ]]; then
    echo "Nom d’installateur inattendu : $(basename "$installateur")" >&2
    exit 2
fi
version="${BASH_REMATCH[1]}"
plus_recente="$((BASH_REMATCH[2] + 1)).0.0"

debut=$SECONDS
reussis=0
echecs=0
fini=non
resumer() {
    echo "Installateur Windows sous Wine : $reussis vérifications réussies, $echecs en échec ($((SECONDS - debut)) s)"
    echo "$reussis passed, $echecs failed"
}
temporaire="$(realpath "$(mktemp -d)")"
# A step that finds things other than it expects stops the run: that counts as one failure.
ecrivain=""
nettoyer() {
    local statut=$?
    [ -z "$ecrivain" ] || kill "$ecrivain" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    rm -rf "$temporaire"
    if [ "$fini" = non ]; then
        echecs=$((echecs + 1))
        echo "  ÉCHEC  arrêt du test avant la fin (code $statut)"
        resumer
    fi
}
trap nettoyer EXIT

# Nothing of the user's: neither their prefix, nor their home, nor their display.
export WINEPREFIX="$temporaire/prefixe" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
export HOME="$temporaire/maison" XDG_CONFIG_HOME="$temporaire/maison/.config"
export XDG_DATA_HOME="$temporaire/maison/.local/share" XDG_CACHE_HOME="$temporaire/maison/.cache"
export XDG_RUNTIME_DIR="$temporaire/execution"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

c="$WINEPREFIX/drive_c"
vst3="$c/Program Files/Common Files/VST3"
greffon="$vst3/Sonadrin.vst3"
dll="$greffon/Contents/x86_64-win/Sonadrin.vst3"
dll_windows='C:\Program Files\Common Files\VST3\Sonadrin.vst3\Contents\x86_64-win\Sonadrin.vst3'
quelmor="$c/Program Files/Quelmor"
outils="$quelmor/Sonadrin"
outils_windows='C:\Program Files\Quelmor\Sonadrin'
menu="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Sonadrin"
cle='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Sonadrin'
reference="$temporaire/reference"

# verifier <libellé> <commande …> : one counted check.
verifier() {
    local libelle="$1"
    shift
    if "$@"; then
        reussis=$((reussis + 1))
        echo "  ok     $libelle"
    else
        echecs=$((echecs + 1))
        echo "  ÉCHEC  $libelle"
    fi
}

# Sets $code to the exit status of the command.
code=0
executer() {
    code=0
    "$@" || code=$?
}

installer() {
    wine "$installateur" /S
}

# Runs a copy of the installed uninstaller on the install folder, as NSIS's own launcher does,
# but waits for it and returns its status. Through a batch file: Wine quotes an argument holding
# spaces, and NSIS reads _?= only unquoted.
desinstaller_en_place() {
    cp "$outils/uninstall.exe" "$c/desinstallation.exe"
    printf '@"C:\\desinstallation.exe" /S _?=%s\r\n@exit /b %%errorlevel%%\r\n' "$outils_windows" \
        >"$c/desinstallation.bat"
    local resultat=0
    wine cmd /c 'C:\desinstallation.bat' || resultat=$?
    rm -f "$c/desinstallation.exe" "$c/desinstallation.bat"
    return $resultat
}

cle_lue=""
lire_cle() {
    cle_lue="$(wine reg query "$cle" /reg:64 2>/dev/null | tr -d '\r')" || cle_lue=""
}
# valeur <nom> : the data of one value in the key as last read.
valeur() {
    awk -v nom="$1" '$1 == nom && NF >= 3 { sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print }' <<<"$cle_lue"
}
# The strings of the installer's version resource, each after its name.
ressources="$(strings -el "$installateur")"
ressource() {
    awk -v nom="$1" 'precedente == nom { print; exit } { precedente = $0 }' <<<"$ressources"
}
# a_pour_valeur <lecteur> <nom> <attendu>
a_pour_valeur() {
    [ "$("$1" "$2")" = "$3" ]
}
# verifier_valeurs <sujet> <lecteur> : one check for each "nom=attendu" line of the input.
verifier_valeurs() {
    local nom attendu
    while IFS='=' read -r nom attendu; do
        verifier "$1 : $nom = $attendu" a_pour_valeur "$2" "$nom" "$attendu"
    done
}
# cle_absente 32|64 : the key is not in that view of the registry.
cle_absente() {
    ! wine reg query "$cle" "/reg:$1" >/dev/null 2>&1
}
changer_version() {
    wine reg add "$cle" /v DisplayVersion /d "$1" /f /reg:64 >/dev/null
}

raccourci_vers() {
    [ -f "$menu/$1" ] && grep -aqF "$2" "$menu/$1"
}
sans_dossier_temporaire() {
    ! compgen -G "$greffon.*" >/dev/null
}
absent() {
    [ ! -e "$1" ]
}
taille_annoncee_juste() {
    local annoncee reelle
    annoncee="$(($(valeur EstimatedSize)))"
    reelle="$(find "$greffon" "$outils" -type f -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1024) }')"
    [ "$annoncee" -gt 0 ] && [ "$((annoncee * 10))" -ge "$((reelle * 9))" ] \
        && [ "$((annoncee * 10))" -le "$((reelle * 11 + 40))" ]
}

# Keeps a file open for writing in a Windows process, as a host keeps its plug-ins, until liberer:
# cmd holds its redirection while set /p waits for a line on a pipe. The pipe's one writer is a
# process of its own, which nothing started meanwhile inherits: its end is the release.
tenir() {
    printf '@set /p attente= 2>>"%s"\r\n' "$2" >"$c/tenir.bat"
    mkfifo "$temporaire/tenir"
    wine cmd /c 'C:\tenir.bat' <"$temporaire/tenir" >/dev/null 2>&1 &
    teneur=$!
    sleep 600 >"$temporaire/tenir" &
    ecrivain=$!
    local essais=0
    until [ -n "$(find /proc/[0-9]*/fd -lname "$1" -print -quit 2>/dev/null || true)" ]; do
        essais=$((essais + 1))
        [ $essais -lt 300 ] || return 1
        sleep 0.1
    done
}
liberer() {
    kill "$ecrivain"
    wait "$ecrivain" "$teneur" || true
    rm -f "$temporaire/tenir" "$c/tenir.bat"
}

verifier_installe() {
    verifier "greffon : la DLL dans Sonadrin.vst3\\Contents\\x86_64-win" test -s "$dll"
    local fichier
    for fichier in sonadrin-chef.exe sonadrin-rendu.exe uninstall.exe; do
        verifier "outils : $fichier" test -s "$outils/$fichier"
    done
    verifier "aucun dossier temporaire à côté du greffon" sans_dossier_temporaire
    verifier "menu Démarrer : la console du chef" \
        raccourci_vers "Sonadrin – console du chef.lnk" "$outils_windows\\sonadrin-chef.exe"
    verifier "menu Démarrer : la désinstallation" \
        raccourci_vers "Désinstaller Sonadrin.lnk" "$outils_windows\\uninstall.exe"
    if [ -d "$outils/guide" ]; then
        verifier "menu Démarrer : le guide" raccourci_vers "Guide de Sonadrin.lnk" "$outils_windows\\guide\\guide.html"
    else
        verifier "menu Démarrer : pas de guide sans guide" absent "$menu/Guide de Sonadrin.lnk"
    fi

    lire_cle
    verifier_valeurs registre valeur <<EOF
DisplayName=Sonadrin
Publisher=Quelmor
DisplayVersion=$version
DisplayIcon=$outils_windows\\uninstall.exe
InstallLocation=$outils_windows
UninstallString="$outils_windows\\uninstall.exe"
QuietUninstallString="$outils_windows\\uninstall.exe" /S
NoModify=0x1
NoRepair=0x1
EOF
    verifier "registre : EstimatedSize proche de la taille installée" taille_annoncee_juste
    verifier "registre : rien dans la vue 32 bits" cle_absente 32
}

verifier_desinstalle() {
    verifier "désinstallation : greffon retiré" absent "$greffon"
    verifier "désinstallation : rien d’autre de Sonadrin dans le dossier VST3" sans_dossier_temporaire
    verifier "désinstallation : dossier des outils retiré" absent "$outils"
    verifier "désinstallation : dossier du menu Démarrer retiré" absent "$menu"
    verifier "désinstallation : clé de désinstallation retirée" cle_absente 64
}

echo "Installateur Sonadrin $version"
verifier_valeurs "ressources de version" ressource <<EOF
CompanyName=Quelmor
ProductName=Sonadrin
ProductVersion=$version
FileVersion=$version
LegalCopyright=GPL-3.0-or-later
EOF

echo "Préfixe Wine neuf : $WINEPREFIX"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# The desktop process wineboot started keeps the driver it had: only the next session has none
# but the null one, and without it no message posted from another thread reaches a plug-in.
wineserver -w
if [ ! -d "$c/windows/syswow64" ]; then
    echo "Le préfixe Wine n’est pas en 64 bits (paquet Debian wine64 ?)." >&2
    exit 1
fi

echo "Installation silencieuse de Sonadrin $version"
executer installer
verifier "installation : code de sortie 0" [ "$code" -eq 0 ]
verifier_installe
mkdir -p "$reference"
cp -R "$greffon" "$reference/greffon"

if [ -n "${SONADRIN_APRES_INSTALLATION:-}" ]; then
    verifier "vérifications supplémentaires ($SONADRIN_APRES_INSTALLATION)" \
        bash -c "$SONADRIN_APRES_INSTALLATION \"\$@\"" apres-installation "$greffon" "$outils"
fi

echo "Réinstallation de la même version sur une installation abîmée"
echo "abîmé" >"$dll"
echo "périmé" >"$greffon/Contents/perime.txt"
rm -f "$outils/sonadrin-chef.exe" "$menu/Sonadrin – console du chef.lnk"
executer installer
verifier "réinstallation : code de sortie 0" [ "$code" -eq 0 ]
verifier "réinstallation : greffon remis à l’identique" diff -r "$reference/greffon" "$greffon"
verifier "réinstallation : console remise" test -s "$outils/sonadrin-chef.exe"
verifier "réinstallation : raccourci de la console remis" test -f "$menu/Sonadrin – console du chef.lnk"
verifier "réinstallation : aucun dossier temporaire" sans_dossier_temporaire

echo "Mise à jour depuis une version plus ancienne"
changer_version 0.0.0
executer installer
lire_cle
verifier "mise à jour : code de sortie 0" [ "$code" -eq 0 ]
verifier "mise à jour : DisplayVersion = $version" a_pour_valeur valeur DisplayVersion "$version"

echo "Installation par-dessus une version plus récente ($plus_recente)"
changer_version "$plus_recente"
echo "plus récent" >"$greffon/Contents/plus-recent.txt"
executer installer
lire_cle
verifier "retour en arrière : code de sortie 2" [ "$code" -eq 2 ]
verifier "retour en arrière : DisplayVersion inchangée" a_pour_valeur valeur DisplayVersion "$plus_recente"
verifier "retour en arrière : greffon intact" test -f "$greffon/Contents/plus-recent.txt"
rm -f "$greffon/Contents/plus-recent.txt"
changer_version "$version"

echo "Greffon tenu ouvert par un programme"
if tenir "$dll" "$dll_windows"; then
    executer installer
    verifier "installation refusée : code de sortie 3" [ "$code" -eq 3 ]
    verifier "installation refusée : greffon intact" diff -r "$reference/greffon" "$greffon"
    verifier "installation refusée : aucun dossier temporaire" sans_dossier_temporaire
    executer desinstaller_en_place
    verifier "désinstallation refusée : code de sortie 3" [ "$code" -eq 3 ]
    verifier "désinstallation refusée : greffon intact" diff -r "$reference/greffon" "$greffon"
    verifier "désinstallation refusée : outils en place" test -s "$outils/sonadrin-chef.exe"
    verifier "désinstallation refusée : raccourcis en place" test -f "$menu/Désinstaller Sonadrin.lnk"
    lire_cle
    verifier "désinstallation refusée : clé en place" a_pour_valeur valeur DisplayVersion "$version"
    liberer
else
    verifier "un programme Windows tient le greffon ouvert" false
fi

echo "Désinstallation silencieuse, à côté d’autres produits"
mkdir -p "$vst3/Autre.vst3" "$quelmor/Autre"
echo "autre" >"$vst3/Autre.vst3/autre.txt"
echo "autre" >"$quelmor/Autre/autre.txt"
executer desinstaller_en_place
verifier "désinstallation : code de sortie 0" [ "$code" -eq 0 ]
verifier_desinstalle
verifier "désinstallation : l’autre greffon reste" test -f "$vst3/Autre.vst3/autre.txt"
verifier "désinstallation : l’autre produit Quelmor reste" test -f "$quelmor/Autre/autre.txt"
rm -rf "$vst3/Autre.vst3" "$quelmor/Autre"

echo "Désinstallation par la commande que Windows lit dans le registre"
executer installer
verifier "installation : code de sortie 0" [ "$code" -eq 0 ]
lire_cle
commande="$(valeur QuietUninstallString)"
if [[ "$commande" =~ ^\"([^\"]+)\"\ (.+)$ ]]; then
    read -ra arguments <<<"${BASH_REMATCH[2]}"
    executer wine "${BASH_REMATCH[1]}" "${arguments[@]}"
    verifier "désinstallation : code de sortie 0" [ "$code" -eq 0 ]
    # The uninstaller runs on from a copy of itself in TEMP; its last step empties Quelmor.
    for _ in $(seq 600); do
        [ -e "$quelmor" ] || break
        sleep 0.1
    done
    verifier_desinstalle
    verifier "désinstallation : Program Files\\Quelmor retiré, vide" absent "$quelmor"
else
    verifier "QuietUninstallString lisible : $commande" false
fi

fini=oui
resumer
[ "$echecs" -eq 0 ]

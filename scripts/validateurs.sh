#!/usr/bin/env bash
# Runs the two public plug-in validators on the release tree's VST3 bundle and fails on any failed
# check: the strict host-behaviour validator at strictness 10, headless and then with its editor
# tests on a virtual X screen, and the VST3 SDK's own validator with its extended checks; then the
# SDK's validator built for Windows on the Windows bundle under Wine, when the folder has it and the
# Windows tree is built.
#   scripts/validateurs.sh [dossier des validateurs]
# The folder defaults to $SONADRIN_VALIDATEURS, then to ../shared/validateurs beside the clone.
# The tests command must have built the release tree (build/) first.
set -euo pipefail

case "${1:-}" in
    --aide|-h|--help)
        echo "Usage : scripts/validateurs.sh [dossier des validateurs]"
        echo "Passe pluginval (niveau 10, sans puis avec éditeur sous Xvfb) et le validator du SDK VST3 (-e)"
        echo "sur build/processeur/Sonadrin_artefacts/Release/VST3/Sonadrin.vst3 ; échoue si un contrôle échoue."
        echo "Dossier par défaut : \$SONADRIN_VALIDATEURS, sinon ../shared/validateurs à côté du clone."
        exit 0 ;;
esac

racine="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dossier="${1:-${SONADRIN_VALIDATEURS:-$racine/../shared/validateurs}}"
paquet="$racine/build/processeur/Sonadrin_artefacts/Release/VST3/Sonadrin.vst3"
windows="$racine/build-windows"
paquet_windows="$windows/processeur/Sonadrin_artefacts/Release/VST3/Sonadrin.vst3"

if [ ! -x "$dossier/pluginval" ] || [ ! -x "$dossier/validator" ]; then
    echo "validateurs.sh : pluginval et validator introuvables dans $dossier" >&2
    exit 2
fi
[ -d "$paquet" ] || { echo "validateurs.sh : greffon introuvable ($paquet) ; lancer d'abord les tests" >&2; exit 2; }

echecs=()
journaux="$racine/build/validateurs"
rm -rf "$journaux"
mkdir -p "$journaux"

# Each run's output goes to its log, shown whole when it fails.
etape() {
    local nom="$1" debut=$SECONDS
    shift
    echo "Validation : $nom"
    if "$@" >"$journaux/$nom.log" 2>&1; then
        echo "  réussie en $((SECONDS - debut)) s"
    else
        echo "  ÉCHEC (journal : $journaux/$nom.log)" >&2
        cat "$journaux/$nom.log" >&2
        echecs+=("$nom")
    fi
}

# The SDK's validator may end with status 0 and failed checks: its summary line decides.
#   validateur_sdk <commande du validateur …> <paquet>
validateur_sdk() {
    local sortie
    sortie="$("$@" 2>&1)" || { echo "$sortie"; return 1; }
    echo "$sortie"
    grep -Eq 'Result: [0-9]+ tests passed, 0 tests failed' <<<"$sortie"
}

etape pluginval-sans-ecran "$dossier/pluginval" --strictness-level 10 --skip-gui-tests --validate "$paquet"
# Its editor tests, on a screen of its own with a window manager.
etape pluginval-avec-editeur bash "$racine/tests/processeur/vst3/ecran.sh" \
    "$dossier/pluginval" --strictness-level 10 --validate "$paquet"
etape validator-sdk validateur_sdk "$dossier/validator" -e "$paquet"
# In the Windows tree's own prefix (scripts/sonadrin.sh made it), headless.
if [ -f "$dossier/windows/validator.exe" ] && [ -d "$paquet_windows" ] && [ -d "$windows/wine" ]; then
    etape validator-sdk-windows validateur_sdk bash "$racine/tests/wine.sh" "$windows/wine" \
        "$dossier/windows/validator.exe" -e "Z:$paquet_windows"
fi

if [ ${#echecs[@]} -gt 0 ]; then
    echo "Validateurs en échec : ${echecs[*]}" >&2
    exit 1
fi
echo "Validateurs : tout est passé ($(grep -Eo '[0-9]+ tests passed' "$journaux/validator-sdk.log"), pluginval niveau 10 avec et sans éditeur)."

; The Windows x64 installer of Sonadrin, for all users: the VST3 bundle in the common VST3 folder,
; the console and the renderer (and the guide when staged) in Program Files, a Start-menu folder
; and an uninstaller. installateur.sh stages the files and calls, from any folder:
;   makensis -NOCD -INPUTCHARSET UTF8 -DVERSION=X.Y.Z -DPAQUET=<staging> -DSORTIE=<installer.exe> Sonadrin.nsi
; Exit codes of our own, for silent runs: 2 a newer version is installed, 3 a file of Sonadrin is
; in use, 4 not 64-bit Windows or no administrator rights.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!ifdef VERSION & PAQUET & SORTIE
!else
  !error "makensis -DVERSION=X.Y.Z -DPAQUET=<dossier préparé> -DSORTIE=<installateur.exe> Sonadrin.nsi"
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include Sections.nsh
!include x64.nsh
!include FileFunc.nsh
!include WordFunc.nsh

!define CLE "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sonadrin"
!define GREFFON "$COMMONFILES64\VST3\Sonadrin.vst3"
!define MENU "$SMPROGRAMS\Sonadrin"
!define RACCOURCI_CHEF "${MENU}\Sonadrin – console du chef.lnk"
!define RACCOURCI_GUIDE "${MENU}\Guide de Sonadrin.lnk"
!define RACCOURCI_DESINSTALLER "${MENU}\Désinstaller Sonadrin.lnk"

Name "Sonadrin ${VERSION}"
OutFile "${SORTIE}"
InstallDir "$PROGRAMFILES64\Quelmor\Sonadrin"
BrandingText "Quelmor – Sonadrin ${VERSION}"

Var occupe ; the first file of ours found in use, empty when none

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Cet assistant va installer Sonadrin ${VERSION}, le greffon VST3 de Quelmor, pour tous les utilisateurs de cet ordinateur.$\r$\n$\r$\nDes droits d’administrateur sont nécessaires : le greffon est copié dans le dossier VST3 commun ($COMMONFILES64\VST3) et les outils dans $INSTDIR.$\r$\n$\r$\nFermez les logiciels audio qui utilisent Sonadrin avant de continuer.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
; The GPL asks for no acceptance: the page informs, its button only goes on.
!define MUI_LICENSEPAGE_TEXT_TOP "Sonadrin est un logiciel libre, publié sous la licence publique générale GNU, version 3 ou ultérieure."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Cette licence vous permet d’utiliser, d’étudier, de modifier et de redistribuer Sonadrin ; il n’est pas nécessaire de l’accepter pour l’installer."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${PAQUET}/LICENSE"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "French"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductName" "Sonadrin"
VIAddVersionKey /LANG=${LANG_FRENCH} "CompanyName" "Quelmor"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileDescription" "Installation de Sonadrin ${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "LegalCopyright" "GPL-3.0-or-later"
VIAddVersionKey /LANG=${LANG_FRENCH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_FRENCH} "ProductVersion" "${VERSION}"

; What both the installer and the uninstaller need before anything else.
!macro PREALABLES
  ; Always true for the amd64 stub, which 32-bit Windows never starts; it says so should the target change.
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Sonadrin demande Windows 64 bits." /SD IDOK
    SetErrorLevel 4
    Quit
  ${EndIf}
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "Des droits d’administrateur sont nécessaires : relancez ce programme en tant qu’administrateur." /SD IDOK
    SetErrorLevel 4
    Quit
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
!macroend

; Both sides refuse to touch anything while a host holds one of our files: Windows lets no one
; open a loaded DLL or a running program for writing.
!macro VERIFICATION un
  Function ${un}fichier_libre
    ; The uninstaller may be the very program running.
    ${If} $R9 != "$INSTDIR\uninstall.exe"
      ClearErrors
      FileOpen $0 $R9 a
      ${If} ${Errors}
        StrCpy $occupe $R9
        ClearErrors
        Push "StopLocate"
        Return
      ${EndIf}
      FileClose $0
    ${EndIf}
    Push ""
  FunctionEnd

  Function ${un}verifier_fichiers_libres
    recommencer:
      StrCpy $occupe ""
      ${Locate} "${GREFFON}" "/L=F" ${un}fichier_libre
      ${Locate} "$INSTDIR" "/L=F" ${un}fichier_libre
      ClearErrors
      ${If} $occupe != ""
        ; Locate leaves its own status line, in English; ours replaces it.
        SetDetailsPrint textonly
        DetailPrint "Sonadrin est en cours d’utilisation."
        SetDetailsPrint both
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Sonadrin est en cours d’utilisation : un logiciel audio (hôte) qui a chargé le greffon, ou la console du chef, tient ce fichier ouvert :$\r$\n$\r$\n$occupe$\r$\n$\r$\nFermez ce logiciel, puis réessayez." /SD IDCANCEL IDRETRY recommencer
        SetErrorLevel 3
        Abort
      ${EndIf}
  FunctionEnd
!macroend
!insertmacro VERIFICATION ""
!insertmacro VERIFICATION "un."

Function .onInit
  !insertmacro PREALABLES
  ; The places are fixed: hosts look in the VST3 folder, and an upgrade must find the old files.
  StrCpy $INSTDIR "$PROGRAMFILES64\Quelmor\Sonadrin"
  ReadRegStr $0 HKLM "${CLE}" "DisplayVersion"
  ${If} $0 != ""
    ${VersionCompare} $0 "${VERSION}" $1
    ${If} $1 == 1
      MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "Une version plus récente de Sonadrin ($0) est déjà installée.$\r$\n$\r$\nLa remplacer par la version ${VERSION} ?" /SD IDNO IDYES remplacer
      SetErrorLevel 2
      Quit
      remplacer:
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro PREALABLES
FunctionEnd

Function echec_greffon
  MessageBox MB_ICONSTOP "Le greffon n’a pas pu être remplacé : un logiciel audio l’utilise peut-être. La version déjà installée reste en place ; fermez les logiciels audio, puis relancez l’installation." /SD IDOK
  SetErrorLevel 3
  Abort
FunctionEnd

Section "-Vérification"
  Call verifier_fichiers_libres
SectionEnd

Section "Greffon VST3" SecGreffon
  SectionIn RO
  ; The new bundle is unpacked next to the old one, under names no host scans, and swapped in
  ; with two renames: a host never finds half a bundle, and a failure puts the old one back.
  RMDir /r "${GREFFON}.nouveau"
  RMDir /r "${GREFFON}.ancien"
  SetOutPath "${GREFFON}.nouveau"
  File /r "${PAQUET}/Sonadrin.vst3/*"
  ; Windows renames no folder that is a process's current one.
  SetOutPath "$COMMONFILES64\VST3"
  ClearErrors
  ${If} ${FileExists} "${GREFFON}\*.*"
    Rename "${GREFFON}" "${GREFFON}.ancien"
    ${If} ${Errors}
      RMDir /r "${GREFFON}.nouveau"
      Call echec_greffon
    ${EndIf}
  ${EndIf}
  Rename "${GREFFON}.nouveau" "${GREFFON}"
  ${If} ${Errors}
    Rename "${GREFFON}.ancien" "${GREFFON}"
    RMDir /r "${GREFFON}.nouveau"
    Call echec_greffon
  ${EndIf}
  RMDir /r "${GREFFON}.ancien"
SectionEnd

Section "Console du chef" SecChef
  SetOutPath "$INSTDIR"
  File "${PAQUET}/sonadrin-chef.exe"
SectionEnd

Section "Rendu hors ligne" SecRendu
  SetOutPath "$INSTDIR"
  File "${PAQUET}/sonadrin-rendu.exe"
SectionEnd

!if /FileExists "${PAQUET}/guide/guide.html"
  !define AVEC_GUIDE
  Section "Guide de l’utilisateur" SecGuide
    ; Pages the new guide dropped must not linger.
    RMDir /r "$INSTDIR\guide"
    SetOutPath "$INSTDIR\guide"
    File /r "${PAQUET}/guide/*"
  SectionEnd
!endif

Section "-Fin"
  ; An upgrade that leaves a component out takes the old copy away.
  ${IfNot} ${SectionIsSelected} ${SecChef}
    Delete "$INSTDIR\sonadrin-chef.exe"
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecRendu}
    Delete "$INSTDIR\sonadrin-rendu.exe"
  ${EndIf}
  !ifdef AVEC_GUIDE
    ${IfNot} ${SectionIsSelected} ${SecGuide}
      RMDir /r "$INSTDIR\guide"
    ${EndIf}
  !else
    RMDir /r "$INSTDIR\guide"
  !endif

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  Delete "${RACCOURCI_CHEF}"
  Delete "${RACCOURCI_GUIDE}"
  CreateDirectory "${MENU}"
  ${If} ${FileExists} "$INSTDIR\sonadrin-chef.exe"
    CreateShortcut "${RACCOURCI_CHEF}" "$INSTDIR\sonadrin-chef.exe"
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\guide\guide.html"
    CreateShortcut "${RACCOURCI_GUIDE}" "$INSTDIR\guide\guide.html"
  ${EndIf}
  CreateShortcut "${RACCOURCI_DESINSTALLER}" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${CLE}" "DisplayName" "Sonadrin"
  WriteRegStr HKLM "${CLE}" "Publisher" "Quelmor"
  WriteRegStr HKLM "${CLE}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${CLE}" "DisplayIcon" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${CLE}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${CLE}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${CLE}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${CLE}" "NoModify" 1
  WriteRegDWORD HKLM "${CLE}" "NoRepair" 1
  ${GetSize} "${GREFFON}" "/S=0K" $0 $1 $2
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  IntOp $0 $0 + $1
  WriteRegDWORD HKLM "${CLE}" "EstimatedSize" $0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecGreffon} "Le greffon VST3, indispensable, dans le dossier VST3 commun où les logiciels audio le trouvent."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecChef} "La console du chef (sonadrin-chef), qui réunit les instances de Sonadrin de cet ordinateur."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecRendu} "Le rendu hors ligne (sonadrin-rendu), qui traite des fichiers audio en ligne de commande."
  !ifdef AVEC_GUIDE
    !insertmacro MUI_DESCRIPTION_TEXT ${SecGuide} "Le guide de l’utilisateur, en HTML, ouvert depuis le menu Démarrer."
  !endif
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  Call un.verifier_fichiers_libres
  ; Windows removes no folder that is a process's current one.
  SetOutPath "$TEMP"
  ; The bundle first leaves under a name no host scans: a failure never leaves half of it.
  RMDir /r "${GREFFON}.nouveau"
  RMDir /r "${GREFFON}.ancien"
  RMDir /r "${GREFFON}.suppression"
  ${If} ${FileExists} "${GREFFON}\*.*"
    ClearErrors
    Rename "${GREFFON}" "${GREFFON}.suppression"
    ${If} ${Errors}
      MessageBox MB_ICONSTOP "Le greffon n’a pas pu être supprimé : un logiciel audio l’utilise peut-être. Fermez les logiciels audio, puis relancez la désinstallation." /SD IDOK
      SetErrorLevel 3
      Abort
    ${EndIf}
    RMDir /r "${GREFFON}.suppression"
  ${EndIf}

  Delete "${RACCOURCI_CHEF}"
  Delete "${RACCOURCI_GUIDE}"
  Delete "${RACCOURCI_DESINSTALLER}"
  RMDir "${MENU}"

  Delete "$INSTDIR\sonadrin-chef.exe"
  Delete "$INSTDIR\sonadrin-rendu.exe"
  RMDir /r "$INSTDIR\guide"
  DeleteRegKey HKLM "${CLE}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; Other Quelmor products may live there.
  RMDir "$PROGRAMFILES64\Quelmor"
SectionEnd

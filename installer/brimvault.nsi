; Brimvault's setup program: a per-user install, no administrator rights.
;
; The settings file lives beside the program and must stay writable by its user, so the
; program goes into the user's own programs folder ($LOCALAPPDATA\Programs\Brimvault, changeable
; on the folder page). Built by scripts/release.sh:
;
;   makensis -DVERSION=1.0.1.21 -DFILES=<folder with Brimvault.exe, Brimvault.ENG, guide\>
;            -DOUTFILE=<setup.exe> -DICON=resources/brimvault.ico installer/brimvault.nsi
;
; The setup program never writes Brimvault.ini: an install over an earlier one keeps its
; settings and any language module found there. The uninstaller leaves the settings unless the
; user ticks their removal, and never touches backup sets (the default destination lies in
; the program's folder, which is removed only when nothing is left in it).
;
; Silent: "setup.exe /S [/D=folder]" installs with the defaults (no desktop shortcut);
; "uninstall.exe /S" removes the program and keeps the settings. Exit code 0 when done, 2 when
; the folder cannot be written or Brimvault stayed open.

; A 64-bit setup program, like the program it installs (the release is x86_64 only).
Target amd64-unicode
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include TextFunc.nsh

!ifndef VERSION
  !error "VERSION is not defined (makensis -DVERSION=1.2.3.4)"
!endif
!ifndef FILES
  !error "FILES is not defined: the folder that holds Brimvault.exe, Brimvault.ENG and guide\"
!endif
!ifndef OUTFILE
  !define OUTFILE "Brimvault-${VERSION}-setup.exe"
!endif

!define PRODUCT "Brimvault"
!define PUBLISHER "Pellwin"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Brimvault"
; The program holds this mutex while it runs, its window or a command-line run.
!define RUNNING_MUTEX "Brimvault"
; SYNCHRONIZE: enough to learn that the mutex exists.
!define SYNCHRONIZE 0x00100000
; A silent install or uninstall waits this many seconds for a running Brimvault to end.
!define SILENT_WAIT_SECONDS 120

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Brimvault"
; An install over an earlier one goes where that one is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Brimvault.exe"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one of a system that speaks neither; a French system (any
; country) gets French.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "French"

LangString SectionProgram ${LANG_ENGLISH} "Brimvault (program, English module, user guide)"
LangString SectionProgram ${LANG_FRENCH} "Brimvault (programme, module anglais, guide)"
LangString SectionDesktop ${LANG_ENGLISH} "Desktop shortcut"
LangString SectionDesktop ${LANG_FRENCH} "Raccourci sur le bureau"
LangString SectionUninstallProgram ${LANG_ENGLISH} "Brimvault (program, shortcuts)"
LangString SectionUninstallProgram ${LANG_FRENCH} "Brimvault (programme, raccourcis)"
LangString SectionSettings ${LANG_ENGLISH} "Also remove the settings"
LangString SectionSettings ${LANG_FRENCH} "Supprimer aussi les réglages"
LangString Running ${LANG_ENGLISH} "Brimvault is running (its window, or a backup started by the Task Scheduler).$\r$\n$\r$\nClose it, then try again, or cancel."
LangString Running ${LANG_FRENCH} "Brimvault est en cours d'exécution (sa fenêtre, ou une sauvegarde lancée par le Planificateur de tâches).$\r$\n$\r$\nFermez-le puis réessayez, ou annulez."
LangString CannotWrite ${LANG_ENGLISH} "Brimvault cannot be installed in this folder: it cannot be written.$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\nChoose a folder of your own (the program keeps its settings beside it)."
LangString CannotWrite ${LANG_FRENCH} "Brimvault ne peut pas être installé dans ce dossier : il n'est pas possible d'y écrire.$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\nChoisissez un dossier à vous (le programme garde ses réglages à côté de lui)."
LangString GuideName ${LANG_ENGLISH} "guide-en.html"
LangString GuideName ${LANG_FRENCH} "guide-fr.html"

; --- shared by the setup program and the uninstaller ---

; Waits until no Brimvault runs: asks the user to close it (Retry / Cancel), or, when silent,
; waits for it a while. Aborts the install or uninstall when it stays open; nothing is written
; or removed before this.
!macro DEFINE_WAIT_FOR_BRIMVAULT prefix
Function ${prefix}WaitForBrimvault
  StrCpy $R9 0
  ${Do}
    System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${RUNNING_MUTEX}") p .r0'
    ${If} $0 P= 0
      Return
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    ${If} ${Silent}
      IntOp $R9 $R9 + 1
      ${If} $R9 > ${SILENT_WAIT_SECONDS}
        ${Break}
      ${EndIf}
      Sleep 1000
    ${Else}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(Running)" IDRETRY retry
      ${Break}
      retry:
    ${EndIf}
  ${Loop}
  DetailPrint "$(Running)"
  SetErrorLevel 2
  Abort
FunctionEnd
!macroend
!insertmacro DEFINE_WAIT_FOR_BRIMVAULT ""
!insertmacro DEFINE_WAIT_FOR_BRIMVAULT "un."

; --- setup program ---

; A folder given with /D= that the setup program finds unusable at its start (a file stands in
; its way, say) would be dropped for the default one without a word: it is refused instead.
Function .onInit
  System::Call 'kernel32::GetCommandLineW() w .r0'
  ClearErrors
  ${GetOptions} $0 "/D=" $1
  ${IfNot} ${Errors}
    ${TrimNewLines} $1 $1
    ${Do}
      StrCpy $2 $1 1 -1
      ${If} $2 == "\"
      ${OrIf} $2 == " "
        StrCpy $1 $1 -1
      ${Else}
        ${Break}
      ${EndIf}
    ${Loop}
    ${If} $1 != $INSTDIR
      StrCpy $INSTDIR $1
      MessageBox MB_OK|MB_ICONSTOP "$(CannotWrite)" /SD IDOK
      SetErrorLevel 2
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

; $R0 = 1 when $INSTDIR can be made and written. What the test creates is removed again: the
; folders it made (up to the deepest one that existed) and its file.
Function FolderWritable
  StrCpy $R1 $INSTDIR
  ${DoUntil} ${FileExists} "$R1\*.*"
    ${GetParent} $R1 $R2
    ${If} $R2 == ""
    ${OrIf} $R2 == $R1
      ${Break}
    ${EndIf}
    StrCpy $R1 $R2
  ${Loop}
  StrCpy $R0 0
  ClearErrors
  CreateDirectory "$INSTDIR"
  FileOpen $0 "$INSTDIR\Brimvault-setup-test.tmp" w
  ${IfNot} ${Errors}
    FileClose $0
    Delete "$INSTDIR\Brimvault-setup-test.tmp"
    StrCpy $R0 1
  ${EndIf}
  StrCpy $R2 $INSTDIR
  ${Do}
    ${If} $R2 == $R1
    ${OrIf} $R2 == ""
      ${Break}
    ${EndIf}
    RMDir "$R2"
    ${GetParent} $R2 $R3
    ${If} $R3 == $R2
      ${Break}
    ${EndIf}
    StrCpy $R2 $R3
  ${Loop}
FunctionEnd

; The folder page keeps the user until the folder can be written.
Function DirectoryLeave
  Call FolderWritable
  ${If} $R0 != 1
    MessageBox MB_OK|MB_ICONSTOP "$(CannotWrite)"
    Abort
  ${EndIf}
FunctionEnd

Section "!$(SectionProgram)" SectionProgram
  SectionIn RO
  Call WaitForBrimvault
  ; A silent install has seen no folder page.
  Call FolderWritable
  ${If} $R0 != 1
    MessageBox MB_OK|MB_ICONSTOP "$(CannotWrite)" /SD IDOK
    DetailPrint "$(CannotWrite)"
    SetErrorLevel 2
    Abort
  ${EndIf}

  SetOutPath "$INSTDIR"
  SetOverwrite on
  File "${FILES}\Brimvault.exe"
  File "${FILES}\Brimvault.ENG"
  SetOutPath "$INSTDIR\guide"
  File /r "${FILES}\guide\*.*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Brimvault.lnk" "$INSTDIR\Brimvault.exe" "" "$INSTDIR\Brimvault.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Brimvault.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "HelpLink" "$INSTDIR\guide\$(GuideName)"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section /o "$(SectionDesktop)" SectionDesktop
  CreateShortcut "$DESKTOP\Brimvault.lnk" "$INSTDIR\Brimvault.exe" "" "$INSTDIR\Brimvault.exe" 0
SectionEnd

; --- uninstaller ---

Section "!un.$(SectionUninstallProgram)" SectionUninstallProgram
  SectionIn RO
  Call un.WaitForBrimvault
  Delete "$INSTDIR\Brimvault.exe"
  Delete "$INSTDIR\Brimvault.ENG"
  RMDir /r "$INSTDIR\guide"
  Delete "$SMPROGRAMS\Brimvault.lnk"
  Delete "$DESKTOP\Brimvault.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
SectionEnd

Section /o "un.$(SectionSettings)" SectionSettings
  Delete "$INSTDIR\Brimvault.ini"
  ; The record of the last backup run from the command line, and its note.
  Delete "$INSTDIR\Brimvault.lastrun"
  Delete "$INSTDIR\Brimvault.lastrun.log"
SectionEnd

Section "-un.folder"
  ; Only when empty: backup sets, the settings or anything else of the user's keep it.
  RMDir "$INSTDIR"
SectionEnd

; The Windows installer of Vantrel, built by makensis from the staged
; program (package/windows/Stage.cmake):
;   makensis -DVERSION=<x.y.z.w> -DSTAGE=<stage folder> -DICON=<Vantrel.ico>
;            -DUNINSTALL_LIST=<uninstall-files.nsh> -DOUTFILE=<setup.exe> Vantrel.nsi
; /S installs silently; /D=<folder> (last on the command line) chooses the folder.
; A 64-bit installer for a 64-bit program (it also runs where no 32-bit
; Windows layer is installed).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "x64.nsh"
!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PUBLISHER "Vantrel developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel"
; Where the system's HTML Help control looks for a help file given by its bare name.
!define HTML_HELP_KEY "SOFTWARE\Microsoft\Windows\HTML Help"

Name "Vantrel ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vantrel"
; An upgrade goes where the installed copy is.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; Vantrel's own licence, as staged beside the program.
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE RefuseWhileRunning
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Start Vantrel"
!define MUI_FINISHPAGE_RUN_FUNCTION StartVantrel
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The version block of setup.exe, as Explorer's properties show it.
VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Vantrel"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Vantrel Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${PUBLISHER}; GPL-3.0-or-later"
VIAddVersionKey /LANG=${LANG_ENGLISH} "OriginalFilename" "Vantrel-${VERSION}-setup.exe"

; While vantrel.exe runs from $INSTDIR, neither it nor its DLLs can be
; replaced or removed: the installer and the uninstaller stop before they
; change anything (run silently: at once, with exit code 2). The running
; programs are looked up by their full path (a copy elsewhere does not count).
!define PROCESSENTRY32W_SIZE 568  ; 64-bit layout; the name at offset 44
!macro RefuseWhileRunning UN
; $0: 1 when a vantrel.exe from $INSTDIR runs, else 0.
Function ${UN}VantrelRunning
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  StrCpy $0 0
  System::Call 'kernel32::CreateToolhelp32Snapshot(i 2, i 0) p .r1'
  ${If} $1 P= -1
    Goto done
  ${EndIf}
  System::Alloc ${PROCESSENTRY32W_SIZE}
  Pop $2
  System::Call '*$2(i ${PROCESSENTRY32W_SIZE})'
  System::Call 'kernel32::Process32FirstW(p r1, p r2) i .r3'
  ${DoWhile} $3 <> 0
    IntPtrOp $4 $2 + 44
    System::Call '*$4(&w260 .r4)'
    ${If} $4 == "vantrel.exe"
      System::Call '*$2(i, i, i .r4)'
      System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r4) p .r5'
      StrCpy $4 ""
      ${If} $5 P<> 0
        System::Call 'kernel32::QueryFullProcessImageNameW(p r5, i 0, w .r4, *i ${NSIS_MAX_STRLEN})'
        System::Call 'kernel32::CloseHandle(p r5)'
      ${EndIf}
      ; A process whose path cannot be read counts as ours.
      ${If} $4 == ""
      ${OrIf} $4 == "$INSTDIR\vantrel.exe"
        StrCpy $0 1
        ${Break}
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::Process32NextW(p r1, p r2) i .r3'
  ${Loop}
  System::Free $2
  System::Call 'kernel32::CloseHandle(p r1)'
  done:
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

Function ${UN}RefuseWhileRunning
  retry:
  Call ${UN}VantrelRunning
  ${If} $0 == 0
    Return
  ${EndIf}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
    "Vantrel is running from $INSTDIR.$\r$\n$\r$\nClose Vantrel, then choose Retry." \
    /SD IDCANCEL IDRETRY retry
  SetErrorLevel 2
  Quit
FunctionEnd
!macroend
!insertmacro RefuseWhileRunning ""
!insertmacro RefuseWhileRunning "un."

Function .onInit
  ; A 64-bit program: its folder and keys are the 64-bit ones.
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
  Call un.RefuseWhileRunning
FunctionEnd

; The finish page's check box. The installer runs with administrator
; rights; the program is started through the desktop's shell instead, with
; the rights of the user who is logged on.
Function StartVantrel
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\vantrel.exe"'
FunctionEnd

Section "Vantrel"
  SetShellVarContext all
  ; The folder may also have come from /D in a silent run.
  Call RefuseWhileRunning
  ; Whether the help folders' key is there before us: if we make it, the
  ; uninstaller takes it away again (an upgrade keeps what the first
  ; installation found).
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "MadeHtmlHelpKey"
  ${If} $1 != 1
    StrCpy $1 0
    ClearErrors
    EnumRegKey $2 HKLM "${HTML_HELP_KEY}" 0
    ${If} ${Errors}
      StrCpy $1 1
    ${EndIf}
  ${EndIf}
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; The shortcut starts the program in its own folder.
  CreateShortCut "$SMPROGRAMS\Vantrel.lnk" "$INSTDIR\vantrel.exe" "" "$INSTDIR\vantrel.exe" 0
  WriteRegStr HKLM "${HTML_HELP_KEY}" "Vantrel.chm" "$INSTDIR"
  WriteRegStr HKLM "${HTML_HELP_KEY}" "Vantrel_de.chm" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vantrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vantrel.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; In KiB: the files of this section, as makensis counted them.
  SectionGetSize 0 $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeHtmlHelpKey" $1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Vantrel.lnk"
  !include "${UNINSTALL_LIST}"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegValue HKLM "${HTML_HELP_KEY}" "Vantrel.chm"
  DeleteRegValue HKLM "${HTML_HELP_KEY}" "Vantrel_de.chm"
  ; The key itself only when we made it and nothing else has come into it.
  ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "MadeHtmlHelpKey"
  ${If} $1 == 1
    EnumRegValue $2 HKLM "${HTML_HELP_KEY}" 0
    ${If} $2 == ""
      DeleteRegKey /ifempty HKLM "${HTML_HELP_KEY}"
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

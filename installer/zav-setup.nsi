; SPDX-License-Identifier: BSD-2-Clause
; The Windows setup program: both architectures in one file. On 64-bit
; Windows the 64-bit libraries, filter and programs go to Program Files\zav
; and the 32-bit libraries and filter to Program Files (x86)\zav; on 32-bit
; Windows the 32-bit ones go to Program Files\zav. Each filter is registered
; with the regsvr32 of its own architecture.
;
; Made by scripts/package-windows-setup.sh, which passes:
;   VERSION   the release, e.g. 1.75
;   STAGE32   the 32-bit build installed into a folder (bin\, README.md, LICENSE)
;   STAGE64   the 64-bit one
;   OUTFILE   the setup program to write
;   FILTER    the decoder filter's file name in bin\ (VelmMpegAudio.ax)
;
; Exit codes (also with /S): 0 installed; 740 not run as administrator;
; 1150 Windows or the processor too old; 1603 a filter could not be
; registered (nothing stays installed); 1638 a newer version is installed;
; 1 cancelled, 2 stopped by an error of NSIS's own.
Unicode true
ManifestSupportedOS all
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
CRCCheck on
AllowSkipFiles off

!include LogicLib.nsh
!include x64.nsh
!include WinVer.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include MUI2.nsh
!include "files.nsh"

!define FOLDER_NAME "zav"
!define PUBLISHER "zav developers"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zav"
!define SHORTCUT "Velm Q8 Configurator"
; Where the filter keeps the user's settings.
!define SETTINGS_KEY "Software\Velm\MPEG Audio Decoder"
!define SETTINGS_PARENT_KEY "Software\Velm"

Name "zav ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "zav ${VERSION}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 ProductName "zav"
VIAddVersionKey /LANG=1033 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=1033 FileDescription "zav ${VERSION} setup"
VIAddVersionKey /LANG=1033 LegalCopyright "BSD-2-Clause"

Var Folder32         ; the 32-bit folder on 64-bit Windows, else empty
Var Folder           ; the folder that RemoveFile deletes from
Var Upgrade          ; 1: removing for an upgrade (see RemoveInstallation)
Var InstalledVersion ; the version already installed, if any
Var InstalledFolder
Var WelcomeText
Var UninstallText

!define MUI_ICON "../configurator/velmconfig.ico"
!define MUI_UNICON "../configurator/velmconfig.ico"
!define MUI_ABORTWARNING

!define MUI_WELCOMEPAGE_TEXT "$WelcomeText"
!insertmacro MUI_PAGE_WELCOME
; The license asks nothing of those who use the programs: the page informs.
!define MUI_LICENSEPAGE_TEXT_BOTTOM "zav is free software under this license."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE32}/LICENSE"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "zav ${VERSION} is installed.$\r$\n$\r$\nDirectShow players can now decode MPEG audio (MP3, MP2) with the Velm Q8 MPEG Audio Decoder. Its settings are in the ${SHORTCUT}, in the Start menu."
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "$UninstallText"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; $INSTDIR is the native architecture's folder; the 64-bit registry view is
; the native one on 64-bit Windows.
!macro ChooseFolders
    ${If} ${RunningX64}
        SetRegView 64
        StrCpy $INSTDIR "$PROGRAMFILES64\${FOLDER_NAME}"
        StrCpy $Folder32 "$PROGRAMFILES32\${FOLDER_NAME}"
    ${Else}
        StrCpy $INSTDIR "$PROGRAMFILES\${FOLDER_NAME}"
        StrCpy $Folder32 ""
    ${EndIf}
!macroend

!macro Refuse CODE TEXT
    MessageBox MB_ICONSTOP|MB_OK "${TEXT}" /SD IDOK
    SetErrorLevel ${CODE}
    Abort
!macroend

; The functions that the installer (on an upgrade and to take back a failed
; installation) and the uninstaller share.
!macro DefineSharedFunctions UN
    ; regsvr32 of the architecture $1 (32 or 64) on the server $0, with the
    ; option $2 ("" or "/u"); its exit code in $3, -1 when it did not start.
    ; A 32-bit process on 64-bit Windows sees the 32-bit System32, so the
    ; 64-bit regsvr32 is reached with the redirection turned off.
    Function ${UN}Regsvr32
        ${If} $1 == 64
            ${DisableX64FSRedirection}
        ${EndIf}
        ClearErrors
        ExecWait '"$SYSDIR\regsvr32.exe" /s $2 "$0"' $3
        ${If} ${Errors}
            StrCpy $3 -1
        ${EndIf}
        ${If} $1 == 64
            ${EnableX64FSRedirection}
        ${EndIf}
    FunctionEnd

    ; Unregisters the filter in folder $0 with architecture $1, when it is there.
    Function ${UN}UnregisterFilter
        StrCpy $0 "$0\${FILTER}"
        ${If} ${FileExists} $0
            DetailPrint "Unregistering the $1-bit filter $0"
            StrCpy $2 /u
            Call ${UN}Regsvr32
            ${If} $3 != 0
                DetailPrint "regsvr32 /u exited with $3"
            ${EndIf}
        ${EndIf}
    FunctionEnd

    ; Removes everything that Setup installs: the filters' registrations,
    ; the files, the folders when nothing else is in them, the shortcut, the
    ; uninstall entry and the user's settings. Files that a running program
    ; holds go at the next restart.
    ; For an upgrade ($Upgrade 1) the settings stay, and nothing waits for a
    ; restart, which would delete the new version's files: the new setup
    ; replaces what is left, and the uninstaller, which runs in place then.
    Function ${UN}RemoveInstallation
        ; A folder that is the present one stays.
        SetOutPath $TEMP
        ${If} $Folder32 != ""
            StrCpy $0 $INSTDIR
            StrCpy $1 64
            Call ${UN}UnregisterFilter
            StrCpy $0 $Folder32
            StrCpy $1 32
            Call ${UN}UnregisterFilter
        ${Else}
            StrCpy $0 $INSTDIR
            StrCpy $1 32
            Call ${UN}UnregisterFilter
        ${EndIf}

        DetailPrint "Deleting the files in $INSTDIR"
        StrCpy $Folder $INSTDIR
        !insertmacro RuntimeFiles RemoveFile ""
        !insertmacro ProgramFiles RemoveFile ""
        ${If} $Upgrade != 1
            Delete /REBOOTOK "$INSTDIR\${UNINSTALLER}"
            RMDir /REBOOTOK $INSTDIR
        ${EndIf}
        ${If} $Folder32 != ""
            DetailPrint "Deleting the files in $Folder32"
            StrCpy $Folder $Folder32
            !insertmacro RuntimeFiles RemoveFile ""
            ${If} $Upgrade == 1
                RMDir $Folder32
            ${Else}
                RMDir /REBOOTOK $Folder32
            ${EndIf}
        ${EndIf}

        SetShellVarContext all
        Delete "$SMPROGRAMS\${SHORTCUT}.lnk"
        DeleteRegKey HKLM "${UNINSTALL_KEY}"
        ${If} $Upgrade != 1
            DeleteRegKey HKCU "${SETTINGS_KEY}"
            DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT_KEY}"
        ${EndIf}
    FunctionEnd
!macroend
!insertmacro DefineSharedFunctions ""
!insertmacro DefineSharedFunctions "un."

Function .onInit
    !insertmacro ChooseFolders
    ; The libraries' runtime calls GetTickCount64, which came with Vista.
    ${IfNot} ${AtLeastWinVista}
        !insertmacro Refuse 1150 "zav ${VERSION} needs Windows Vista or later."
    ${EndIf}
    ; PF_XMMI64_INSTRUCTIONS_AVAILABLE: the libraries compute with SSE2.
    System::Call 'kernel32::IsProcessorFeaturePresent(i 10) i .r0'
    ${If} $0 == 0
        !insertmacro Refuse 1150 "zav ${VERSION} needs a processor with SSE2."
    ${EndIf}
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        !insertmacro Refuse 740 "Setup installs for every user of this computer and must be run as an administrator."
    ${EndIf}

    ReadRegStr $InstalledVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ReadRegStr $InstalledFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $1 ""
    ${If} $InstalledVersion != ""
        ${VersionCompare} $InstalledVersion ${VERSION} $0
        ${If} $0 == 1
            !insertmacro Refuse 1638 "zav $InstalledVersion, a newer version, is installed. Remove it in Apps & Features first to install version ${VERSION}."
        ${ElseIf} $0 == 0
            StrCpy $1 "zav ${VERSION} is installed already: Setup installs it again and keeps your settings.$\r$\n$\r$\n"
        ${Else}
            StrCpy $1 "zav $InstalledVersion is installed: Setup replaces it with version ${VERSION} and keeps your settings.$\r$\n$\r$\n"
        ${EndIf}
    ${EndIf}

    ; The welcome page's text shows a single & as an underline.
    StrCpy $2 "the decoder filter ${FILTER}, zavgen.dll, zavopt.dll"
    ${If} $Folder32 != ""
        StrCpy $WelcomeText "$1Setup installs zav ${VERSION}:$\r$\n$\r$\nfor 64-bit programs, in $INSTDIR:$\r$\n    $2, VelmConfig.exe (the configurator), zavdecode.exe (the command-line decoder);$\r$\n$\r$\nfor 32-bit programs, in $Folder32:$\r$\n    $2.$\r$\n$\r$\nThe decoder filter is registered for 32-bit and 64-bit players. "
    ${Else}
        StrCpy $WelcomeText "$1Setup installs zav ${VERSION} in $INSTDIR:$\r$\n    $2, VelmConfig.exe (the configurator), zavdecode.exe (the command-line decoder).$\r$\n$\r$\nThe decoder filter is registered for DirectShow players. "
    ${EndIf}
    StrCpy $4 "A Start menu shortcut opens the ${SHORTCUT}; Apps && Features removes everything again.$\r$\n$\r$\nClose your media players before you continue."
    StrCpy $WelcomeText "$WelcomeText$4"
FunctionEnd

; An installation found in .onInit goes first, through its own uninstaller
; (which knows what it installed), run in place and kept waiting for.
Function RemovePrevious
    StrCpy $Upgrade 1
    ${If} ${FileExists} "$InstalledFolder\${UNINSTALLER}"
        DetailPrint "Removing zav $InstalledVersion from $InstalledFolder"
        ClearErrors
        ExecWait '"$InstalledFolder\${UNINSTALLER}" /S /UPGRADE _?=$InstalledFolder' $0
        ${IfNot} ${Errors}
        ${AndIf} $0 == 0
            Delete "$InstalledFolder\${UNINSTALLER}"
            RMDir "$InstalledFolder"
            Return
        ${EndIf}
    ${EndIf}
    ; Without a working uninstaller what this version installs goes.
    DetailPrint "Removing what is left of zav $InstalledVersion"
    Call RemoveInstallation
    Delete "$INSTDIR\${UNINSTALLER}"
FunctionEnd

; Registers the filter in folder $0 with architecture $1; a failure takes
; the whole installation back.
Function RegisterFilter
    StrCpy $0 "$0\${FILTER}"
    DetailPrint "Registering the $1-bit filter $0"
    StrCpy $2 ""
    Call Regsvr32
    ${If} $3 != 0
        DetailPrint "regsvr32 exited with $3"
        MessageBox MB_ICONSTOP|MB_OK "The $1-bit decoder filter could not be registered (regsvr32 exit code $3). Setup removes what it installed." /SD IDOK
        ; Undone as an uninstallation would (no uninstaller runs in place here).
        StrCpy $Upgrade 0
        Call RemoveInstallation
        SetErrorLevel 1603
        Abort
    ${EndIf}
FunctionEnd

Section "-zav"
    ${If} $InstalledVersion != ""
        Call RemovePrevious
    ${EndIf}

    ${If} $Folder32 != ""
        DetailPrint "64-bit files in $INSTDIR"
        SetOutPath $INSTDIR
        !insertmacro RuntimeFiles InstallFile "${STAGE64}"
        !insertmacro ProgramFiles InstallFile "${STAGE64}"
        DetailPrint "32-bit files in $Folder32"
        SetOutPath $Folder32
        !insertmacro RuntimeFiles InstallFile "${STAGE32}"
    ${Else}
        DetailPrint "32-bit files in $INSTDIR"
        SetOutPath $INSTDIR
        !insertmacro RuntimeFiles InstallFile "${STAGE32}"
        !insertmacro ProgramFiles InstallFile "${STAGE32}"
    ${EndIf}
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    ${If} $Folder32 != ""
        StrCpy $0 $INSTDIR
        StrCpy $1 64
        Call RegisterFilter
        StrCpy $0 $Folder32
        StrCpy $1 32
        Call RegisterFilter
    ${Else}
        StrCpy $0 $INSTDIR
        StrCpy $1 32
        Call RegisterFilter
    ${EndIf}

    SetShellVarContext all
    SetOutPath $INSTDIR
    CreateShortcut "$SMPROGRAMS\${SHORTCUT}.lnk" "$INSTDIR\VelmConfig.exe"

    ; The uninstall entry of Apps & Features (Programs and Features).
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "zav ${VERSION} (MPEG audio decoder for DirectShow)"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\VelmConfig.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} $INSTDIR "/S=0K" $0 $1 $2
    ${If} $Folder32 != ""
        ${GetSize} $Folder32 "/S=0K" $1 $2 $3
        IntOp $0 $0 + $1
    ${EndIf}
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
    ; $INSTDIR is the uninstaller's own folder, the native one.
    ${If} ${RunningX64}
        SetRegView 64
        StrCpy $Folder32 "$PROGRAMFILES32\${FOLDER_NAME}"
    ${Else}
        StrCpy $Folder32 ""
    ${EndIf}
    StrCpy $0 $INSTDIR
    ${If} $Folder32 != ""
        StrCpy $0 "$INSTDIR and $Folder32"
    ${EndIf}
    StrCpy $UninstallText "zav ${VERSION} will be removed from this computer: the decoder filter is unregistered, the files that Setup installed in $0 are deleted, with the Start menu shortcut and your settings."
    ; /UPGRADE: run in place by the setup of the same or a newer version.
    ${un.GetParameters} $0
    ClearErrors
    ${un.GetOptions} $0 "/UPGRADE" $1
    ${IfNot} ${Errors}
        StrCpy $Upgrade 1
    ${EndIf}
FunctionEnd

Section "Uninstall"
    Call un.RemoveInstallation
    ${If} ${RebootFlag}
        MessageBox MB_ICONINFORMATION|MB_OK "Some files are still in use by a running program; Windows deletes them when it restarts." /SD IDOK
    ${EndIf}
    ; Started from the uninstall entry, the uninstaller runs as a copy of
    ; itself in the temporary folder, which NSIS deletes at the next restart,
    ; folder before file, so that the folder would stay. Asked for here
    ; first, the file goes before its folder.
    ${If} $EXEDIR != $INSTDIR
        SetDetailsPrint none
        Delete /REBOOTOK "$EXEPATH"
        RMDir /REBOOTOK "$EXEDIR"
        SetDetailsPrint both
    ${EndIf}
SectionEnd

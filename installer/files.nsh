; SPDX-License-Identifier: BSD-2-Clause
; What each installation folder holds, listed once for the installer and the
; uninstaller: ACTION is InstallFile (the file from the staged tree STAGE
; into $OUTDIR) or RemoveFile (the file from the folder in $Folder).

; The libraries and the filter, in the folder of each architecture.
!macro RuntimeFiles ACTION STAGE
    !insertmacro ${ACTION} "${STAGE}\bin" zavgen.dll
    !insertmacro ${ACTION} "${STAGE}\bin" zavopt.dll
    !insertmacro ${ACTION} "${STAGE}\bin" "${FILTER}"
!macroend

; The programs and documents, in the folder of the native architecture only.
!macro ProgramFiles ACTION STAGE
    !insertmacro ${ACTION} "${STAGE}\bin" VelmConfig.exe
    !insertmacro ${ACTION} "${STAGE}\bin" zavdecode.exe
    !insertmacro ${ACTION} "${STAGE}" README.md
    !insertmacro ${ACTION} "${STAGE}" LICENSE
!macroend

!macro InstallFile FROM NAME
    File "${FROM}\${NAME}"
!macroend

; A file that a running player still holds goes at the next restart, but
; not on an upgrade, whose new files would go with it.
!macro RemoveFile FROM NAME
    ${If} $Upgrade == 1
        Delete "$Folder\${NAME}"
    ${Else}
        Delete /REBOOTOK "$Folder\${NAME}"
    ${EndIf}
!macroend

# The Windows installer of Kordava: puts Kordava.scr and its folder Kordava\ into System32, where
# Windows lists screen savers, makes it the user's screen saver if asked, and registers an
# uninstaller in Installed apps. Built by CMake (installer/CMakeLists.txt), which defines the
# version, the maker and the paths of the payload in Package.nsh.
#
# Switches: /S installs silently with the defaults (Kordava becomes the screen saver). Exit codes:
# 0 done, 3010 done but Kordava.scr is replaced at the next start of Windows, 740 no
# administrator rights, 2 a file could not be written (nothing is left half-way).

Target amd64-unicode
!include "Package.nsh"
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kordava"
!define SETTINGS_PARENT "Software\VB and VBA Program Settings"
!define DESKTOP_KEY "Control Panel\Desktop"
!define REMOVER "Kordava\remove.exe"

Name "Kordava"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
ManifestDPIAware true
SetCompressor /SOLID lzma
BrandingText "Kordava ${VERSION_TEXT}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"

Var finishText  # the finish page's text: done, and what happened to a running saver
Var created     # which files this run made (bits, see PutFile), removed again if it fails
Var failed      # 1 once something could not be written
Var ended       # 1 when a running saver was ended

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
# A file in use is replaced at the next start of Windows; the finish text says so and the page
# keeps its two choices rather than offering to restart at once.
!define MUI_FINISHPAGE_NOREBOOTSUPPORT
!define MUI_FINISHPAGE_TEXT "$finishText"
!define MUI_FINISHPAGE_TEXT_LARGE  # room for the note on a saver that was running
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(MakeMySaver)"
!define MUI_FINISHPAGE_RUN_FUNCTION MakeMySaver
!define MUI_FINISHPAGE_SHOWREADME
!define MUI_FINISHPAGE_SHOWREADME_TEXT "$(OpenSettings)"
!define MUI_FINISHPAGE_SHOWREADME_FUNCTION OpenSettings
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

# Without a match for the user's interface language the first one, English, is taken.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Czech"
!include "Texts.nsh"

VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "Kordava"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "© 2026 ${COMPANY}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "Kordava ${VERSION_TEXT} for 64-bit Windows"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION_TEXT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION_TEXT}"

# Copies NAME (a path under System32) from the unpacked payload over the installed file, noting
# in $created (bit BIT) a file that was not there before. A file in use (a saver that could not be
# ended) is put beside it and replaced at the next start of Windows. Sets $failed when the file
# cannot be written at all.
!macro PutFile NAME BIT
  ${IfNot} ${FileExists} "$SYSDIR\${NAME}"
    IntOp $created $created | ${BIT}
  ${EndIf}
  System::Call 'kernel32::CopyFileW(w "$PLUGINSDIR\${NAME}", w "$SYSDIR\${NAME}", i 0) i .r0 ?e'
  Pop $1
  ${If} $0 = 0
    ${If} $1 = 32  # ERROR_SHARING_VIOLATION
      System::Call 'kernel32::CopyFileW(w "$PLUGINSDIR\${NAME}", w "$SYSDIR\${NAME}.new", i 0) i .r0'
      ${If} $0 = 0
        StrCpy $failed 1
      ${Else}
        Rename /REBOOTOK "$SYSDIR\${NAME}.new" "$SYSDIR\${NAME}"
      ${EndIf}
    ${Else}
      StrCpy $failed 1
    ${EndIf}
  ${EndIf}
!macroend

# Removes a file this run made (bit BIT of $created).
!macro TakeBack NAME BIT
  IntOp $0 $created & ${BIT}
  ${If} $0 <> 0
    Delete "$SYSDIR\${NAME}"
  ${EndIf}
!macroend

# Ends every running Kordava.scr, so its file can be replaced or removed: it is a screen saver,
# and ending one loses nothing. Sets $ended to 1 when one ran.
!macro EndRunningSaver un
  Function ${un}EndRunningSaver
    StrCpy $ended 0
    nsExec::Exec '"$SYSDIR\taskkill.exe" /F /IM Kordava.scr'
    Pop $0
    ${If} $0 == 0
      StrCpy $ended 1
      DetailPrint "$(SaverEnded)"
      # The system releases the file a moment after the process is told to end.
      Sleep 1000
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro EndRunningSaver ""
!insertmacro EndRunningSaver "un."

# Screen savers live in System32, which only an administrator may write.
!macro NeedAdministrator
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_OK|MB_ICONSTOP "$(NeedsAdmin)" /SD IDOK
    SetErrorLevel 740  # ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro NeedAdministrator
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "Kordava.Installer") p .r0 ?e'
  Pop $0
  ${If} $0 = 183  # ERROR_ALREADY_EXISTS
    MessageBox MB_OK|MB_ICONEXCLAMATION "$(AlreadyRunning)" /SD IDOK
    SetErrorLevel 1
    Quit
  ${EndIf}
FunctionEnd

Section "Kordava"
  StrCpy $created 0
  StrCpy $failed 0
  InitPluginsDir
  SetOutPath "$PLUGINSDIR"
  File "${PAYLOAD}\Kordava.scr"
  SetOutPath "$PLUGINSDIR\Kordava"
  File "${PAYLOAD}\Kordava\model1.3ds"
  File "${PAYLOAD}\Kordava\textura1.jpg"
  SetOutPath "$SYSDIR"

  Call EndRunningSaver
  CreateDirectory "$SYSDIR\Kordava"
  !insertmacro PutFile "Kordava.scr" 1
  !insertmacro PutFile "Kordava\model1.3ds" 2
  !insertmacro PutFile "Kordava\textura1.jpg" 4
  # The error flag is cleared by each test of it, so the outcome is kept in $failed.
  ${If} $failed == 0
    ${IfNot} ${FileExists} "$SYSDIR\${REMOVER}"
      IntOp $created $created | 8
    ${EndIf}
    ClearErrors
    WriteUninstaller "$SYSDIR\${REMOVER}"
    ${If} ${Errors}
      StrCpy $failed 1
    ${EndIf}
  ${EndIf}
  ${If} $failed == 0
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayName"
    ${If} $0 == ""
      IntOp $created $created | 16
    ${EndIf}
    ClearErrors
    SectionGetSize 0 $0
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kordava"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION_TEXT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$SYSDIR\Kordava.scr,0"
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$SYSDIR\${REMOVER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$SYSDIR\${REMOVER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${If} ${Errors}
      StrCpy $failed 1
    ${EndIf}
  ${EndIf}

  # What could not be written is undone: the files this run made go again, so that a first
  # install leaves nothing behind, and over an earlier install everything left is a file of that
  # install's uninstaller.
  ${If} $failed == 1
    !insertmacro TakeBack "Kordava.scr" 1
    !insertmacro TakeBack "Kordava\model1.3ds" 2
    !insertmacro TakeBack "Kordava\textura1.jpg" 4
    !insertmacro TakeBack "${REMOVER}" 8
    RMDir "$SYSDIR\Kordava"
    IntOp $0 $created & 16
    ${If} $0 <> 0
      DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${EndIf}
    MessageBox MB_OK|MB_ICONSTOP "$(CannotWrite)" /SD IDOK
    SetErrorLevel 2
    Abort "$(CannotWrite)"
  ${EndIf}

  StrCpy $finishText "$(Done)"
  ${If} $ended == 1
    StrCpy $finishText "$finishText$\r$\n$\r$\n$(SaverEnded)"
  ${EndIf}
  ${If} ${RebootFlag}
    DetailPrint "$(AtNextStart)"
    StrCpy $finishText "$finishText$\r$\n$\r$\n$(AtNextStart)"
  ${EndIf}
SectionEnd

Function .onInstSuccess
  ${If} ${Silent}
    Call MakeMySaver
    ${If} ${RebootFlag}
      SetErrorLevel 3010  # ERROR_SUCCESS_REBOOT_REQUIRED
    ${EndIf}
  ${EndIf}
FunctionEnd

# Makes the installed Kordava.scr the user's screen saver and tells running programs.
Function MakeMySaver
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$SYSDIR\Kordava.scr"
  WriteRegStr HKCU "${DESKTOP_KEY}" "ScreenSaveActive" "1"
  # SPI_SETSCREENSAVEACTIVE, on, SPIF_SENDCHANGE
  System::Call 'user32::SystemParametersInfoW(i 17, i 1, p 0, i 2)'
FunctionEnd

Function OpenSettings
  Exec '"$SYSDIR\Kordava.scr" /c'
FunctionEnd

Function un.onInit
  !insertmacro NeedAdministrator
FunctionEnd

Section "Uninstall"
  Call un.EndRunningSaver
  Delete /REBOOTOK "$SYSDIR\Kordava.scr"
  Delete "$SYSDIR\Kordava.scr.new"
  Delete "$SYSDIR\Kordava\model1.3ds"
  Delete "$SYSDIR\Kordava\textura1.jpg"
  Delete "$SYSDIR\${REMOVER}"
  # Only when empty: files of the user's own in the folder stay.
  RMDir "$SYSDIR\Kordava"

  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${GetFileName} "$0" $1
  ${If} $1 == "Kordava.scr"
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${EndIf}

  # The settings stay unless the user says otherwise; a silent removal keeps them.
  ClearErrors
  EnumRegValue $0 HKCU "${SETTINGS_PARENT}\Kordava\Setup" 0
  ${IfNot} ${Errors}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(RemoveSettings)" /SD IDNO IDNO keep
    DeleteRegKey HKCU "${SETTINGS_PARENT}\Kordava"
    DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT}"
    keep:
  ${EndIf}

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

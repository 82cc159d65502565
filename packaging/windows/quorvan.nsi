; The Windows installer of Quorvan: a per-user install (no administrator
; rights) after the licence page, a Start-menu shortcut and an uninstaller.
;
; makensis -INPUTCHARSET UTF8 -DVERSION=x.y.z -DSTAGE=DIR -DOUTFILE=FILE -DICON=FILE quorvan.nsi
;   STAGE holds the files of the zip package (scripts/package.sh).
;
; The program keeps its settings (fendral.json) beside quorvan.exe when that
; folder is writable, else in %APPDATA%\Nalvoro. So the installer puts no
; settings file beside the program (the example stays in examples\), and the
; uninstaller deletes only the files it installed: the user's settings, and
; the copies the program keeps aside from a damaged one, stay where they are
; (and so does the folder that holds them).

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define APP "Quorvan"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvan"
; The program's single-instance mutex: files in use cannot be replaced.
!define APP_MUTEX "Quorvan_Single"

Name "${APP} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
BrandingText "${APP} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${APP}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Cài đặt ${APP} ${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "© ${APP}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\quorvan.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\đọc trước.txt"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Vietnamese"

; Waits while the program runs: its files cannot be replaced or deleted
; then. A silent run gives up at once with exit code 2.
!macro WaitForProgram
  retry:
    ; SYNCHRONIZE access is enough to see that the mutex exists.
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${APP_MUTEX}") p .r0'
    ${If} $0 != 0
      System::Call 'kernel32::CloseHandle(p r0)'
      ${If} ${Silent}
        SetErrorLevel 2
        Quit
      ${EndIf}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Quorvan đang chạy. Hãy đóng cửa sổ Quorvan rồi bấm Thử lại." IDRETRY retry
      Quit
    ${EndIf}
!macroend

; The ready-made designs and their logos: CMD is File when installing,
; Delete when uninstalling, DIR the folder they are taken from or removed in.
!macro Designs CMD DIR
  ${CMD} "${DIR}\buu-dien.json"
  ${CMD} "${DIR}\fendral.json"
  ${CMD} "${DIR}\mot-cua.json"
  ${CMD} "${DIR}\ngan-hang.json"
  ${CMD} "${DIR}\nha-thuoc.json"
  ${CMD} "${DIR}\phong-kham.json"
  ${CMD} "${DIR}\quan-an.json"
!macroend
!macro Logos CMD DIR
  ${CMD} "${DIR}\mot-cua.png"
  ${CMD} "${DIR}\nha-thuoc.png"
  ${CMD} "${DIR}\phong-kham.png"
!macroend

Function .onInit
  !insertmacro WaitForProgram
FunctionEnd

Function un.onInit
  !insertmacro WaitForProgram
FunctionEnd

Section "Quorvan"
  SetOutPath "$INSTDIR"
  File "${STAGE}\quorvan.exe"
  File "${STAGE}\quorvan-cli.exe"
  File "${STAGE}\quorvan-printer.exe"
  File "${STAGE}\README.md"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  File "${STAGE}\đọc trước.txt"
  File "${STAGE}\huong-dan.html"
  ; The files of examples/, named one by one so that the uninstaller
  ; removes these and no design the user saved beside them
  ; (tests/package/check_packages.py checks the list against the folder).
  SetOutPath "$INSTDIR\examples"
  !insertmacro Designs File "${STAGE}\examples"
  SetOutPath "$INSTDIR\examples\logos"
  !insertmacro Logos File "${STAGE}\examples\logos"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\quorvan.exe"

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${APP}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\quorvan.exe"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\quorvan.exe"
  Delete "$INSTDIR\quorvan-cli.exe"
  Delete "$INSTDIR\quorvan-printer.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\đọc trước.txt"
  Delete "$INSTDIR\huong-dan.html"
  !insertmacro Designs Delete "$INSTDIR\examples"
  !insertmacro Logos Delete "$INSTDIR\examples\logos"
  RMDir "$INSTDIR\examples\logos"
  RMDir "$INSTDIR\examples"
  Delete "$INSTDIR\uninstall.exe"
  ; Not /r: the folder stays while it holds the user's settings.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"
  ; "Khởi động cùng Windows", set from the program's menus.
  DeleteRegValue HKCU "Software\Microsoft\Windows\CurrentVersion\Run" "Quorvan"
SectionEnd

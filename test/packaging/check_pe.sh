#!/bin/sh
# Checks a built executable's PE header: word size, subsystem, and that it
# imports nothing but Windows' own DLLs (no MinGW runtime, no zlib1.dll...),
# so the file runs on its own.
# Usage: check_pe.sh OBJDUMP EXE pe32|pe32+ gui|console
set -eu
objdump=$1 exe=$2 want_magic=$3 want_subsystem=$4
headers=$("$objdump" -p "$exe")
magic=$(printf '%s\n' "$headers" | awk '/^Magic/ {print $2}')
case "$want_magic" in
  pe32) [ "$magic" = 010b ] || { echo "FAIL: $exe is not PE32 (magic $magic)"; exit 1; } ;;
  pe32+) [ "$magic" = 020b ] || { echo "FAIL: $exe is not PE32+ (magic $magic)"; exit 1; } ;;
esac
subsystem=$(printf '%s\n' "$headers" | awk '/^Subsystem/ {print $2}')
case "$want_subsystem" in
  gui) [ "$subsystem" = 00000002 ] || { echo "FAIL: $exe is not a GUI program ($subsystem)"; exit 1; } ;;
  console) [ "$subsystem" = 00000003 ] || { echo "FAIL: $exe is not a console program ($subsystem)"; exit 1; } ;;
esac
allowed=' kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll
 version.dll iphlpapi.dll ws2_32.dll msvcrt.dll comctl32.dll comdlg32.dll bcrypt.dll crypt32.dll
 wininet.dll gdiplus.dll msimg32.dll dbghelp.dll shlwapi.dll secur32.dll winmm.dll opengl32.dll
 userenv.dll wintrust.dll psapi.dll ntdll.dll normaliz.dll uxtheme.dll imm32.dll winspool.drv
 oleacc.dll '
allowed=" $(echo $allowed) "  # one space between names, line ends included
bad=0
for dll in $(printf '%s\n' "$headers" | awk '/DLL Name:/ {print tolower($3)}'); do
  case "$allowed" in
    *" $dll "*) ;;
    *) case "$dll" in api-ms-win-*) ;; *) echo "FAIL: $exe imports $dll"; bad=1 ;; esac ;;
  esac
done
[ $bad = 0 ] && echo "ok: $exe ($want_magic, $want_subsystem, Windows DLLs only)"
exit $bad

#!/bin/sh
# Checks that a program binds only the listed DLLs when it starts (its other
# DLLs are delay-loaded): a DLL that slipped back into the load-time imports
# makes every run of the program pay for loading it.
# Usage: check_start_imports.sh OBJDUMP EXE DLL...
set -eu
objdump=$1 exe=$2
shift 2
allowed=" $(echo "$*" | tr 'A-Z' 'a-z') "
bad=0
for dll in $("$objdump" -p "$exe" | awk '/DLL Name:/ {print tolower($3)}'); do
  case "$allowed" in
    *" $dll "*) ;;
    *) echo "FAIL: $exe binds $dll when it starts (delay-load it)"; bad=1 ;;
  esac
done
[ $bad = 0 ] && echo "ok: $exe binds only $* when it starts"
exit $bad

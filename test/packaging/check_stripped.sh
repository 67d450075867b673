#!/bin/sh
# Checks that a shipped executable carries no symbols: no debug sections and
# no symbol table. With DEBUGFILE, also that the symbols were kept: DEBUGFILE
# exists beside it with the DWARF information, and the executable names it in
# its .gnu_debuglink section.
# Usage: check_stripped.sh OBJDUMP EXE [DEBUGFILE]
set -eu
objdump=$1 exe=$2 debug=${3:-}
sections=$("$objdump" -h "$exe")
if printf '%s\n' "$sections" | grep -q ' \.debug_'; then
  echo "FAIL: $exe carries debug sections:"; printf '%s\n' "$sections" | grep ' \.debug_'; exit 1
fi
if ! "$objdump" -t "$exe" | grep -q '^no symbols'; then
  echo "FAIL: $exe carries a symbol table"; exit 1
fi
if [ -n "$debug" ]; then
  [ -f "$debug" ] || { echo "FAIL: $debug is missing"; exit 1; }
  "$objdump" -h "$debug" | grep -q ' \.debug_info' || { echo "FAIL: $debug holds no .debug_info"; exit 1; }
  link=$("$objdump" -s -j .gnu_debuglink "$exe" 2>/dev/null | awk '/^ [0-9a-f]+ / {print $2 $3 $4 $5}' | tr -d '\n')
  name=$(basename "$debug")
  want=$(printf '%s' "$name" | od -An -tx1 | tr -d ' \n')
  case "$link" in
    "$want"00*) ;;
    *) echo "FAIL: $exe does not name $name in .gnu_debuglink"; exit 1 ;;
  esac
fi
echo "ok: $exe stripped${debug:+, symbols in $(basename "$debug")}"

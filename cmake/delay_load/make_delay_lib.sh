#!/bin/sh
# Makes a delay-import library that stands in for a MinGW import library:
# every function of IMPORT_LIB is bound on its first call instead of when the
# program starts, and the library's plain objects (GUIDs, helpers) are kept.
# Data imports cannot be bound late and are left out (a program that used one
# would fail to link, not misbehave).
# 32-bit import libraries decorate their names (_Name@n for stdcall, _Name
# for cdecl): the leading underscore is dropped for dlltool, which adds it
# back, and -k binds the entry by its exported name without "@n".
# Usage: make_delay_lib.sh NM DLLTOOL AR IMPORT_LIB DLL_NAME OUT_LIB
set -eu
nm=$1 dlltool=$2 ar=$3 implib=$4 dll=$5 out=$6
work=$out.d
rm -rf "$work" "$out"
mkdir -p "$work"
symbols=$work/symbols.txt
"$nm" -A "$implib" 2>/dev/null >"$symbols" || true
case $(basename "$dlltool") in i686-*|i386-*) decorated=1 ;; *) decorated=0 ;; esac
# A function has both its __imp_ pointer and its call thunk in the library.
{
  echo "LIBRARY $dll"
  echo "EXPORTS"
  awk '{ sym = $NF; type = $(NF - 1)
         if (type == "I" && sym ~ /^__imp_/) imp[substr(sym, 7)] = 1
         else if (type == "T") thunk[sym] = 1 }
       END { for (n in imp) if (n in thunk) print n }' "$symbols" | LC_ALL=C sort |
    if [ "$decorated" = 1 ]; then sed 's/^_//'; else cat; fi
} >"$work/exports.def"
# dlltool names the library's descriptor symbols after the path it writes
# to: run it inside the work folder on a name of the library's own, so that
# the symbols (kept in the symbol file) carry no build folder and stay
# unique across the delay libraries linked together.
lib=$(basename "$out" .a)_delay.a
if [ "$decorated" = 1 ]; then
  (cd "$work" && "$dlltool" -k -d exports.def -y "$lib" -D "$dll")
else
  (cd "$work" && "$dlltool" -d exports.def -y "$lib" -D "$dll")
fi
# Members that are not part of the import machinery (no __imp_, head or tail
# symbol): copied as they are.
plain=$(awk '{ split($1, p, ":"); m = p[2]; all[m] = 1
               if ($0 ~ /__imp_|_head_|_iname/) imp[m] = 1 }
             END { for (m in all) if (!(m in imp)) print m }' "$symbols" | LC_ALL=C sort)
if [ -n "$plain" ]; then
  (cd "$work" && "$ar" x "$implib" $plain && "$ar" rs "$lib" $plain)
fi
mv "$work/$lib" "$out"
rm -rf "$work"

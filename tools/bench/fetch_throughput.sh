#!/usr/bin/env bash
# Benchmark: one FETCH_FILE download of a 200 MB file from the local API
# stand-in through `vyntool fetch` (WinINet under Wine) against Linux
# `curl -o` of the same file in the same run. Prints whole-process
# throughput, their ratio and the UI thread's longest gap between two
# processed tasks during the transfer (goal: under 50 ms).
# Usage: tools/bench/fetch_throughput.sh [SIZE_MB] [RUNS]   (after scripts/build x64)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
size_mb=${1:-200}
runs=${2:-3}
source "$repo/scripts/env.sh"
vyn_env_up
vyntool="$out/x64/bin/vyntool.exe"
state=$(mktemp -d /tmp/vyn-fetch-bench.XXXXXX)
server="$repo/standins/api_server/api_server.py"
cleanup() { python3 "$server" stop --state-dir "$state" >/dev/null 2>&1 || true; rm -rf "$state"; vyn_env_down; }
trap cleanup EXIT
python3 "$server" start --state-dir "$state" >/dev/null
port=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['http_port'])" "$state/state.json")
head -c $((size_mb * 1024 * 1024)) /dev/urandom >"$state/files/big.bin"
url="http://127.0.0.1:$port/files/big.bin"
bytes=$(stat -c %s "$state/files/big.bin")
wine cmd /c exit >/dev/null 2>&1 </dev/null  # warm the wineserver

seconds() { /usr/bin/time -f %e -o "$state/time" "$@" >"$state/out" 2>&1; cat "$state/time"; }
best_curl=999999 best_fetch=999999 worst_gap=0
for i in $(seq "$runs"); do
  rm -f "$state/curl.bin" "$state/fetch.bin"
  t=$(seconds curl -s -o "$state/curl.bin" "$url")
  best_curl=$(python3 -c "print(min($best_curl, $t))")
  t=$(seconds wine "$vyntool" fetch file "$url" "Z:${state//\//\\}\\fetch.bin")
  grep -q '^success=1' "$state/out" || { cat "$state/out"; echo "fetch failed" >&2; exit 1; }
  cmp -s "$state/files/big.bin" "$state/fetch.bin" || { echo "fetched file differs" >&2; exit 1; }
  gap=$(sed -n 's/^ui_longest_gap_ms=//p' "$state/out")
  echo "run $i: curl ${best_curl}s best so far, vyntool fetch ${t}s, ui_longest_gap_ms=$gap"
  best_fetch=$(python3 -c "print(min($best_fetch, $t))")
  worst_gap=$(python3 -c "print(max($worst_gap, $gap))")
done
python3 - "$bytes" "$best_curl" "$best_fetch" "$worst_gap" <<'PY'
import sys
size, curl, fetch, gap = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
mb = size / 1e6
print("file: %.1f MB" % mb)
print("curl -o (Linux):        %.2f s  %.1f MB/s" % (curl, mb / curl))
print("vyntool fetch (WinINet): %.2f s  %.1f MB/s" % (fetch, mb / fetch))
print("throughput ratio fetch/curl: %.3f" % ((mb / fetch) / (mb / curl)))
print("UI thread longest gap (worst run): %.1f ms (goal < 50 ms)" % gap)
PY

# Sourced by scripts/test and scripts/run: the Wine + Xvfb environment of the
# tested build. Defines vyn_env_up / vyn_env_down.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${VYN_BUILD_DIR:-$repo/build}
export WINEPREFIX="$out/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8
# Every ctest run from here shows a failing test's output (scripts/test's
# and one started by hand alike).
export CTEST_OUTPUT_ON_FAILURE=1
xvfb_pid=

vyn_env_up() {
  "$repo/scripts/wine-prefix" "$WINEPREFIX"
  if [ -z "${DISPLAY:-}" ] || [ -n "${VYN_OWN_XVFB:-}" ]; then
    local n
    for n in $(seq 90 140); do [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] || break; done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  fi
  trap vyn_env_down EXIT
}

vyn_env_down() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

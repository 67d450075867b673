#!/usr/bin/env python3
"""Black-box checks of the UI toolkit through vyntool, over the fixture
descriptions compiled into ui_fixtures.dll.

  ui_blackbox_test.py layout WINE_RUN VYNTOOL FIXTURES_DLL TESTDATA
      `vyntool layout` of each case must print exactly testdata/layout/<case>.txt,
      and with --dpi 144 and 192 that dump with every rectangle's edges scaled
  ui_blackbox_test.py render WINE_RUN VYNTOOL FIXTURES_DLL TESTDATA OUT_DIR
      `vyntool render` of each case must match testdata/golden/<case>.png within
      a small per-pixel tolerance, and show its rounded shape and what
      RENDER_CHECKS names. VYN_UPDATE_GOLDEN=1 rewrites the goldens and fails
      (look at them before committing)."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngio import read_png, write_png  # noqa: E402
import screen_checks  # noqa: E402

# Printed when goldens were rewritten: such a run never passes, so that a
# picture nobody has looked at cannot become the golden and pass in one go.
UPDATE_IS_NO_PASS = ("goldens rewritten (VYN_UPDATE_GOLDEN=1): look at them, then run "
                     "again without it; this run does not count as a pass")

LAYOUT_CASES = [
    # (case, resource, extra arguments)
    ("layout", "UI_LAYOUT", []),
    ("layout_800x500", "UI_LAYOUT", ["800", "500"]),
    ("layout_300x200", "UI_LAYOUT", ["300", "200"]),
    ("controls", "UI_CONTROLS", []),
    ("malformed", "UI_MALFORMED", []),
    ("more", "UI_MORE", []),
    ("editors", "UI_EDITORS", []),
]

RENDER_CASES = [
    ("controls", "UI_CONTROLS", []),
    ("controls_states", "UI_CONTROLS",
     ["--state", "hover:id_install", "--state", "checked:id_check", "--state", "progress:0.375",
      "--state", "disabled:id_small"]),
    ("controls_pressed", "UI_CONTROLS",
     ["--state", "pressed:id_plain", "--state", "hover:id_link", "--state", "progress:1"]),
    ("malformed", "UI_MALFORMED", []),
    ("dialog", "UI_DIALOG", ["--state", "pressed:id_ok"]),
    ("more", "UI_MORE", ["--state", "pressed:id_radio2"]),
    ("editors", "UI_EDITORS", ["--state", "badge:id_tab2", "--state", "focus:id_number"]),
]

# What each fixture window shows besides its rounded shape, checked on the
# picture itself (client coordinates, from the fixture descriptions).
_CONTROLS_CHECKS = [("contrast", (36, 8, 140, 28), 100, "title text"),
                    ("contrast", (40, 68, 160, 92), 80, "install-now caption on its fill"),
                    ("contrast", (20, 116, 200, 136), 100, "check box and its label")]
RENDER_CHECKS = {
    "controls": _CONTROLS_CHECKS,
    "controls_states": _CONTROLS_CHECKS,
    "controls_pressed": _CONTROLS_CHECKS,
    "dialog": [("contrast", (14, 8, 70, 28), 100, "title text"),
               ("contrast", (50, 88, 110, 112), 50, "pressed OK caption on its fill"),
               ("contrast", (180, 88, 260, 112), 80, "cancel caption on its fill")],
}

CHANNEL_TOLERANCE = 8   # per channel, straight RGBA
MAX_OFF_PIXELS = 20     # pixels allowed beyond it (antialiasing noise)


def win_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def vyntool(wine_run, tool, fixtures, *args):
    cmd = [wine_run, tool, args[0], "--module=" + win_path(fixtures)] + list(args[1:])
    run = subprocess.run(cmd, capture_output=True, timeout=120)
    if run.returncode != 0:
        raise AssertionError("%s failed (%d): %s" % (" ".join(cmd), run.returncode,
                                                     run.stderr.decode(errors="replace")))
    return run.stdout.decode("utf-8")


def check_layout(wine_run, tool, fixtures, testdata):
    failures = 0
    update = os.environ.get("VYN_UPDATE_GOLDEN") == "1"
    for case, resource, extra in LAYOUT_CASES:
        out = vyntool(wine_run, tool, fixtures, "layout", resource, *extra)
        path = os.path.join(testdata, "layout", case + ".txt")
        if update:
            open(path, "w", encoding="utf-8").write(out)
            continue
        expected = open(path, encoding="utf-8").read()
        if out != expected:
            failures += 1
            print("FAIL %s: layout differs\n--- expected\n%s--- got\n%s" % (case, expected, out))
        else:
            print("ok   %s" % case)
        # At 150 % and 200 % every rectangle is the 96-DPI one with its
        # edges scaled: elements that meet at 96 DPI still meet.
        for dpi in SCALED_DPIS:
            scaled = vyntool(wine_run, tool, fixtures, "layout", resource, *extra, "--dpi", str(dpi))
            want = scaled_dump(expected, dpi)
            if scaled != want:
                failures += 1
                print("FAIL %s at %d DPI: not the 96-DPI layout scaled\n--- expected\n%s--- got\n%s"
                      % (case, dpi, want, scaled))
            else:
                print("ok   %s at %d DPI" % (case, dpi))
    return failures


SCALED_DPIS = (144, 192)


def scale_edge(value, dpi):
    """value * dpi / 96 rounded to nearest, halves up (also below zero),
    saturated to 32 bits."""
    return max(-2**31, min(2**31 - 1, (2 * value * dpi + 96) // 192))


def scaled_dump(dump, dpi):
    """A layout dump with each element's left,top,width,height replaced by
    the rectangle whose four edges are the 96-DPI edges scaled to |dpi|."""
    lines = []
    for line in dump.splitlines(keepends=True):
        indent = len(line) - len(line.lstrip(" "))
        kind, ident, box, rest = line.lstrip(" ").split(" ", 3)
        x, y, w, h = (int(v) for v in box.split(","))
        left, top = scale_edge(x, dpi), scale_edge(y, dpi)
        right, bottom = scale_edge(x + w, dpi), scale_edge(y + h, dpi)
        box = "%d,%d,%d,%d" % (left, top, right - left, bottom - top)
        lines.append(" " * indent + " ".join((kind, ident, box, rest)))
    return "".join(lines)


def compare(actual, golden):
    (aw, ah, a), (gw, gh, g) = actual, golden
    if (aw, ah) != (gw, gh):
        return None, "size %dx%d, golden %dx%d" % (aw, ah, gw, gh)
    off, worst, diff = 0, 0, []
    for i in range(0, len(a), 4):
        pa, pg = a[i:i + 4], g[i:i + 4]
        if pa[3] == 0 and pg[3] == 0:
            d = 0
        else:
            d = max(abs(pa[k] - pg[k]) for k in range(4))
        worst = max(worst, d)
        if d > CHANNEL_TOLERANCE:
            off += 1
        diff.append((255, 0, 0, 255) if d > CHANNEL_TOLERANCE else (0, 0, 0, 40))
    rows = [diff[y * aw:(y + 1) * aw] for y in range(ah)]
    return rows, "%d pixels beyond %d (worst %d)" % (off, CHANNEL_TOLERANCE, worst) if off > MAX_OFF_PIXELS else None


def check_render(wine_run, tool, fixtures, testdata, out_dir):
    failures = 0
    update = os.environ.get("VYN_UPDATE_GOLDEN") == "1"
    os.makedirs(out_dir, exist_ok=True)
    for case, resource, extra in RENDER_CASES:
        actual_path = os.path.join(out_dir, case + ".png")
        vyntool(wine_run, tool, fixtures, "render", resource, win_path(actual_path), *extra)
        problems = screen_checks.run(read_png(actual_path), RENDER_CHECKS.get(case, []), case)
        for problem in problems:
            print("FAIL %s" % problem)
        failures += len(problems)
        golden_path = os.path.join(testdata, "golden", case + ".png")
        if update:
            open(golden_path, "wb").write(open(actual_path, "rb").read())
            print("updated %s" % golden_path)
            continue
        diff, problem = compare(read_png(actual_path), read_png(golden_path))
        if problem:
            failures += 1
            if diff:
                write_png(os.path.join(out_dir, case + ".diff.png"), len(diff[0]), len(diff), diff)
            print("FAIL %s: %s (actual %s)" % (case, problem, actual_path))
        else:
            print("ok   %s" % case)
    return failures


def main():
    mode, wine_run, tool, fixtures, testdata = sys.argv[1:6]
    if mode == "layout":
        failures = check_layout(wine_run, tool, fixtures, testdata)
    else:
        failures = check_render(wine_run, tool, fixtures, testdata, sys.argv[6])
    if os.environ.get("VYN_UPDATE_GOLDEN") == "1":
        print(UPDATE_IS_NO_PASS)
        sys.exit(1)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

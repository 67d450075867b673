#!/usr/bin/env python3
"""Golden screenshots of the dialogs through `vyntool screen`: every prompt
mode, the quit window and the agreement window, in English (type 1) and
Simplified Chinese (type 0); the quit window and a prompt in Thai (type 11:
its own face, bold and big letters, two-line question over the hint), and the
quit window's primary button pressed.

  dialog_screens_test.py WINE_RUN VYNTOOL GOLDEN_DIR OUT_DIR

Each screen must match GOLDEN_DIR/<screen>-<en|zh>.png within the toolkit's
per-pixel tolerance and show what CHECKS names; a failure leaves the picture
and a .diff.png in OUT_DIR. VYN_UPDATE_GOLDEN=1 rewrites the goldens and
fails (look at them before committing)."""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testdata"))
from pngio import read_png, write_png  # noqa: E402
from ui_blackbox_test import UPDATE_IS_NO_PASS, compare, win_path  # noqa: E402
import screen_checks  # noqa: E402

SCREENS = ["prompt-0", "prompt-2", "prompt-3", "prompt-4", "prompt-5", "quit", "agreement"]
LANGUAGES = [("en", "1"), ("zh", "0")]
# (case, screen, language type, extra arguments)
CASES = [("%s-%s" % (screen, suffix), screen, language_type, [])
         for screen in SCREENS for suffix, language_type in LANGUAGES] + [
    ("quit-th", "quit", "11", []),
    ("prompt-3-th", "prompt-3", "11", []),
    ("quit-pressed-en", "quit", "1", ["--state", "pressed:id_btn_cancal"]),
]

# What the design says each dialog shows, checked on the picture itself
# (window coordinates), by screen.
CHECKS = {
    # The title band (luminance 45) meets the text panel (30) at y 38: a
    # step of 15 that a panel in the band's colour, or near it, lacks.
    "prompt": [("edge", (60, 30, 440, 46), False, 12, "edge of the text panel"),
               ("contrast", (30, 60, 460, 110), 100, "message text"),
               ("contrast", (14, 10, 32, 30), 100, "title icon")],
    "quit": [("contrast", (160, 24, 480, 80), 100, "question text"),
             ("contrast", (206, 128, 304, 160), 80, "sign-out caption"),
             ("contrast", (320, 128, 472, 160), 80, "install-now caption")],
    "agreement": [("contrast", (200, 10, 450, 40), 60, "title"),
                  ("contrast", (50, 50, 600, 340), 100, "agreement text")],
}


def main():
    wine_run, tool, golden_dir, out_dir = sys.argv[1:5]
    update = os.environ.get("VYN_UPDATE_GOLDEN") == "1"
    os.makedirs(out_dir, exist_ok=True)
    failures = 0
    for case, screen, language_type, extra in CASES:
        actual = os.path.join(out_dir, case + ".png")
        cmd = [wine_run, tool, "screen", screen, "--lang", language_type] + extra + [win_path(actual)]
        run = subprocess.run(cmd, capture_output=True, timeout=120)
        if run.returncode != 0:
            failures += 1
            print("FAIL %s: vyntool exit %d: %s" % (case, run.returncode,
                                                    run.stderr.decode(errors="replace")))
            continue
        problems = screen_checks.run(read_png(actual), CHECKS[screen.split("-")[0]], case)
        for problem in problems:
            print("FAIL %s" % problem)
        failures += len(problems)
        golden = os.path.join(golden_dir, case + ".png")
        if update:
            open(golden, "wb").write(open(actual, "rb").read())
            print("updated %s" % golden)
            continue
        diff, problem = compare(read_png(actual), read_png(golden))
        if problem:
            failures += 1
            if diff:
                write_png(os.path.join(out_dir, case + ".diff.png"), len(diff[0]), len(diff), diff)
            print("FAIL %s: %s (actual %s)" % (case, problem, actual))
        else:
            print("ok   %s" % case)
    if update:
        print(UPDATE_IS_NO_PASS)
        sys.exit(1)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

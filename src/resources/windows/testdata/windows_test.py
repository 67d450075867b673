#!/usr/bin/env python3
"""Checks of the shipped window descriptions and the screens drawn from them.

  windows_test.py descriptions WINDOWS_DIR
      every main window description has the English one's elements (ids and
      kinds in the same order), images and colours, and texts where it has
      them; each file starts with a byte-order mark and an XML declaration
  windows_test.py layout WINE_RUN VYNTOOL
      `vyntool layout` of the main window of every language type: the title
      buttons and the Install button where the design puts them
  windows_test.py screens WINE_RUN VYNTOOL GOLDEN_DIR OUT_DIR
      `vyntool screen` of every main window screen in English and Chinese
      against GOLDEN_DIR/<case>.png (the tolerance of the toolkit's goldens;
      VYN_UPDATE_GOLDEN=1 rewrites them and fails: look at them before
      committing), and each against what the design says it shows
      (SCREEN_CHECKS),
      then the main screen in all twenty languages, each translated, put
      side by side in OUT_DIR/main_all_languages.png to look at.
  windows_test.py scaled WINE_RUN VYNTOOL OUT_DIR
      the main and custom screens at 96, 144 and 192 DPI into OUT_DIR to look
      at; at 144 and 192 DPI the picture area's word is drawn from the
      artwork's 150 % and 200 % drawings: its edges are measurably sharper
      than the 96-DPI screen stretched to that size (what drawing the 100 %
      picture larger gives)."""
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "ui", "testdata"))
from pngio import read_png  # noqa: E402
from ui_blackbox_test import UPDATE_IS_NO_PASS, compare, win_path  # noqa: E402
from pngio import write_png  # noqa: E402
import screen_checks  # noqa: E402

# Resource prefixes by language type, and the main window's file per type.
PREFIXES = ["", "ENG", "KR", "JP", "VN", "RU", "DE", "FR", "TL", "MS",
            "PT", "TH", "ES", "ID", "TW", "PL", "TR", "IT", "AR", "IN"]
SCREENS = ["init", "main", "custom", "offer", "download", "complete"]
SIZES = {"init": (652, 412), "main": (652, 412), "custom": (652, 548), "offer": (652, 492),
         "download": (652, 492), "complete": (652, 412)}
# (case, screen, language type, states)
RENDER_CASES = [("%s_%s" % (s, "eng" if t == 1 else "chs"), s, t, []) for t in (1, 0) for s in SCREENS] + [
    # Narrower than its 304-pixel frames: the frame is shrunk into the button.
    ("offer_accept_pressed_eng", "offer", 1, ["--state", "pressed:id_btn_accept"]),
    ("offer_reject_hover_eng", "offer", 1, ["--state", "hover:id_btn_reject"]),
    ("custom_checks_chs", "custom", 0, ["--state", "hover:id_btn_installdir",
                                        "--state", "checked:id_checkbox_autorun"]),
]
# What the design says each screen shows, checked on the picture itself
# (window coordinates): the title and the close glyph on every screen, and
# per screen its button captions, separators and text.
EVERY_SCREEN_CHECKS = [("contrast", (14, 12, 90, 34), 80, "title text"),
                       ("contrast", (618, 14, 642, 32), 40, "close glyph")]
SCREEN_CHECKS = {
    "init": [("contrast", (200, 290, 452, 330), 80, "initialising text")],
    "main": [("contrast", (200, 300, 452, 328), 80, "install caption on its fill"),
             ("contrast", (40, 368, 340, 392), 80, "agreement line")],
    "custom": [("contrast", (200, 300, 452, 328), 80, "install caption on its fill"),
               ("line", (110, 360, 420, 374), False, 40, "install folder box's top edge"),
               ("line", (96, 368, 112, 396), True, 40, "install folder box's left edge")],
    "offer": [("contrast", (102, 398, 318, 438), 100, "accept caption"),
              ("contrast", (334, 398, 550, 438), 100, "reject caption")],
    "download": [("line", (586, 450, 600, 468), True, 30, "separator between the links"),
                 ("line", (30, 376, 620, 390), False, 20, "progress bar"),
                 ("contrast", (22, 400, 500, 440), 80, "installing text")],
    "complete": [("contrast", (200, 300, 452, 328), 80, "start caption on its fill")],
}
COLOUR_ATTRS = ("color", "textcolor", "hovercolor", "downcolor", "discolor", "linkcolor",
                "visitedcolor", "hovertext", "downtext", "bgnormalborder", "bgnormalbrush",
                "bghoverborder", "bghoverbrush", "bgdownborder", "bgdownbrush")
IMAGE_ATTRS = ("image", "frame", "progress", "background")


def main_window_file(prefix):
    return prefix + "UIMAINWINDOW.xml"


def elements(text):
    """(kind, attributes) in document order. A regular expression rather than
    an XML parser: the descriptions keep the loader's leniencies (a bare
    "&", attributes without a blank between them)."""
    out = []
    for m in re.finditer(r"<(\w+)((?:\s*[\w]+\s*=\s*\"[^\"]*\")*)\s*/?>", text):
        attrs = dict(re.findall(r"(\w+)\s*=\s*\"([^\"]*)\"", m.group(2)))
        out.append((m.group(1), attrs))
    return out


def check_descriptions(windows_dir):
    failures = []
    english = elements(open(os.path.join(windows_dir, main_window_file("ENG")), encoding="utf-8-sig").read())
    for prefix in PREFIXES:
        path = os.path.join(windows_dir, main_window_file(prefix))
        raw = open(path, "rb").read()
        if not raw.startswith(b"\xef\xbb\xbf<?xml"):
            failures.append("%s: no byte-order mark and XML declaration" % path)
        mine = elements(raw.decode("utf-8-sig"))
        if [(k, a.get("id")) for k, a in mine] != [(k, a.get("id")) for k, a in english]:
            failures.append("%s: elements differ from the English description" % path)
            continue
        for (kind, a), (_, e) in zip(mine, english):
            for attr in COLOUR_ATTRS + IMAGE_ATTRS + ("xStretch", "hdelta", "bigfont", "progress_width",
                                                      "lightpointdela", "checkpath"):
                if a.get(attr) != e.get(attr):
                    failures.append("%s %s: %s=%r, English %r" % (prefix or "CHS", a.get("id"), attr,
                                                                 a.get(attr), e.get(attr)))
            if e.get("title") and not a.get("title"):
                failures.append("%s %s: no text" % (prefix or "CHS", a.get("id")))
            if kind == "link" and e.get("url") and not a.get("url"):
                failures.append("%s %s: no address" % (prefix or "CHS", a.get("id")))
    for f in failures:
        print("FAIL " + f)
    print("%d descriptions checked" % len(PREFIXES))
    return len(failures)


def vyntool(wine_run, tool, *args):
    run = subprocess.run([wine_run, tool] + list(args), capture_output=True, timeout=120)
    if run.returncode != 0:
        raise AssertionError("vyntool %s failed (%d): %s" % (" ".join(args), run.returncode,
                                                             run.stderr.decode(errors="replace")))
    return run.stdout.decode("utf-8")


def check_layout(wine_run, tool):
    failures = 0
    for prefix in PREFIXES:
        name = prefix + "UIMAINWINDOW"
        boxes = {}
        for line in vyntool(wine_run, tool, "layout", name).splitlines():
            m = re.match(r"\s*(\w+) (\S+) (-?\d+),(-?\d+),(\d+),(\d+) ", line)
            if m:
                boxes[m.group(2)] = tuple(int(v) for v in m.groups()[2:])
        # Right-anchored 38 and 70 from the 652-pixel window's edge; Install
        # centred in its 640-pixel panel at 6: 168 in the panel, 174 in the window.
        expected = {"id_mainwindow": (0, 0, 652, 412), "id_close": (614, 6, 32, 32),
                    "id_btn_min": (582, 6, 32, 32), "id_panel_main": (6, 262, 640, 144),
                    "id_install": (174, 294, 304, 40), "id_install_custom": (174, 294, 304, 40),
                    "id_btn_accept": (102, 398, 216, 40)}
        for element, box in expected.items():
            if boxes.get(element) != box:
                failures += 1
                print("FAIL %s %s: %s, expected %s" % (name, element, boxes.get(element), box))
    print("%d main window layouts checked" % len(PREFIXES))
    return failures


def screen(wine_run, tool, name, language, out, states=()):
    vyntool(wine_run, tool, "screen", name, "--lang", str(language), *states, win_path(out))
    return read_png(out)


def check_screens(wine_run, tool, golden_dir, out_dir):
    failures = 0
    update = os.environ.get("VYN_UPDATE_GOLDEN") == "1"
    os.makedirs(out_dir, exist_ok=True)
    for case, name, language, states in RENDER_CASES:
        actual_path = os.path.join(out_dir, case + ".png")
        actual = screen(wine_run, tool, name, language, actual_path, states)
        if (actual[0], actual[1]) != SIZES[name]:
            failures += 1
            print("FAIL %s: %dx%d, expected %dx%d" % ((case,) + actual[:2] + SIZES[name]))
            continue
        problems = screen_checks.run(actual, EVERY_SCREEN_CHECKS + SCREEN_CHECKS[name], case)
        for problem in problems:
            print("FAIL %s" % problem)
        failures += len(problems)
        golden_path = os.path.join(golden_dir, case + ".png")
        if update:
            open(golden_path, "wb").write(open(actual_path, "rb").read())
            print("updated %s" % golden_path)
            continue
        diff, problem = compare(actual, read_png(golden_path))
        if problem:
            failures += 1
            if diff:
                write_png(os.path.join(out_dir, case + ".diff.png"), len(diff[0]), len(diff), diff)
            print("FAIL %s: %s (actual %s)" % (case, problem, actual_path))
        else:
            print("ok   %s" % case)

    # The main screen in every language: translated (its panel differs from
    # the English one) and gathered on one contact sheet.
    paths = []
    english_panel = None
    for language, prefix in enumerate(PREFIXES):
        path = os.path.join(out_dir, "main_%02d_%s.png" % (language, prefix or "CHS"))
        w, h, px = screen(wine_run, tool, "main", language, path)
        panel = bytes(b for y in range(262, 406) for b in px[(y * w + 6) * 4:(y * w + 646) * 4])
        if language == 1:
            english_panel = panel
        elif english_panel is not None and panel == english_panel:
            failures += 1
            print("FAIL main screen of language type %d looks English" % language)
        paths.append(path)
    sheet = os.path.join(out_dir, "main_all_languages.png")
    labels = []
    for language, path in enumerate(paths):
        labels += ["-label", "%d %s" % (language, PREFIXES[language] or "CHS"), path]
    subprocess.run(["montage", "-font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                    "-pointsize", "14", "-background", "#1E2028", "-fill", "#BDBDBE",
                    "-geometry", "+6+6", "-tile", "4x"] + labels + [sheet], check=True)
    print("contact sheet: %s" % sheet)
    return failures


def scale_dpi(value, dpi):
    return (2 * value * dpi + 96) // 192


def stretched(image, dpi):
    """|image| (drawn at 96 DPI) stretched to |dpi| pixel by pixel, as a
    stretching blit draws a 100 % picture on a larger window."""
    w, h, px = image
    big_w, big_h = scale_dpi(w, dpi), scale_dpi(h, dpi)
    out = bytearray(big_w * big_h * 4)
    for y in range(big_h):
        row = (y * 96 // dpi) * w
        for x in range(big_w):
            i = (row + x * 96 // dpi) * 4
            out[(y * big_w + x) * 4:(y * big_w + x) * 4 + 4] = px[i:i + 4]
    return big_w, big_h, out


# The picture area's "Vyn" (white on the dark picture), in 96-DPI units.
WORD_BOX = (66, 92, 228, 188)


def edge_share(image, dpi):
    """In WORD_BOX at |dpi|: (partly covered pixels / white pixels, white
    pixels). An edge drawn at the size it is shown is one pixel of partial
    coverage wide; drawn smaller and stretched, its partial pixels grow
    with the stretch while the white area grows alike, so the share stays
    the 96-DPI one."""
    w, _, px = image
    x0, y0, x1, y1 = (scale_dpi(v, dpi) for v in WORD_BOX)
    partial = white = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = (y * w + x) * 4
            luma = (px[i] * 299 + px[i + 1] * 587 + px[i + 2] * 114) // 1000
            if luma >= 235:
                white += 1
            elif luma >= 110:
                partial += 1
    return partial / max(white, 1), white


def check_scaled(wine_run, tool, out_dir):
    failures = 0
    os.makedirs(out_dir, exist_ok=True)
    shots = {}
    for name in ("main", "custom"):
        for dpi in (96, 144, 192):
            path = os.path.join(out_dir, "%s_%d.png" % (name, dpi))
            vyntool(wine_run, tool, "screen", name, "--lang", "1", "--dpi", str(dpi), win_path(path))
            shots[name, dpi] = read_png(path)
            print("screen: %s" % path)
    for dpi in (144, 192):
        share, white = edge_share(shots["main", dpi], dpi)
        stretched_share, stretched_white = edge_share(stretched(shots["main", 96], dpi), dpi)
        verdict = "ok  "
        # The same word in the same place (its white area within a tenth),
        # with edges at most four fifths as wide as the stretched word's.
        if abs(white - stretched_white) > stretched_white / 10 or share > 0.8 * stretched_share:
            failures += 1
            verdict = "FAIL"
        print("%s picture edges at %d DPI: %.4f partly covered per white pixel (%d white); "
              "the 96-DPI screen stretched: %.4f (%d white)"
              % (verdict, dpi, share, white, stretched_share, stretched_white))
    return failures


def main():
    mode = sys.argv[1]
    if mode == "descriptions":
        failures = check_descriptions(sys.argv[2])
    elif mode == "layout":
        failures = check_layout(sys.argv[2], sys.argv[3])
    elif mode == "scaled":
        failures = check_scaled(*sys.argv[2:5])
    else:
        failures = check_screens(*sys.argv[2:6])
        if os.environ.get("VYN_UPDATE_GOLDEN") == "1":
            print(UPDATE_IS_NO_PASS)
            sys.exit(1)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

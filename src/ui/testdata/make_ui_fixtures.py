#!/usr/bin/env python3
"""Generates the UI toolkit's fixture images and a compiled resource file
(fixtures.res) holding them and the fixture descriptions; the build links it
into the UI tests and into ui_fixtures.dll.

Usage: make_ui_fixtures.py OUT_DIR TESTDATA_DIR

Images are drawn here (PNG with straight alpha, antialiased round corners)
so no binary is committed; the animated GIFs come from ImageMagick's
`convert`."""
import math
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngio import write_png  # noqa: E402


def coverage_round_rect(x, y, w, h, r):
    """Fraction of pixel (x, y) inside a w x h rectangle with corner radius r
    (4 x 4 supersampling)."""
    inside = 0
    for sy in range(4):
        for sx in range(4):
            px, py = x + (sx + 0.5) / 4, y + (sy + 0.5) / 4
            cx = min(max(px, r), w - r)
            cy = min(max(py, r), h - r)
            if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                inside += 1
    return inside / 16.0


def round_rect(w, h, r, fill, border=None, border_width=1):
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            cov = coverage_round_rect(x, y, w, h, r)
            inner = coverage_round_rect(x - border_width, y - border_width, w - 2 * border_width,
                                        h - 2 * border_width, max(r - border_width, 0))
            colour = fill
            if border is not None and inner < 1.0:
                colour = border
            a = int(round(cov * colour[3]))
            row.append((colour[0], colour[1], colour[2], a))
        rows.append(row)
    return rows


def hstack(frames):
    return [sum((f[y] for f in frames), []) for y in range(len(frames[0]))]


def solid(w, h, rgba):
    return [[rgba] * w for _ in range(h)]


def disc(size, rgba, glow=False):
    rows = []
    c = (size - 1) / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            d = math.hypot(x - c, y - c) / (size / 2.0)
            if glow:
                a = max(0.0, 1.0 - d) ** 1.5
            else:
                a = 1.0 if d <= 0.85 else max(0.0, (1.0 - d) / 0.15)
            row.append((rgba[0], rgba[1], rgba[2], int(round(a * rgba[3]))))
        rows.append(row)
    return rows


def checkbox_frame(state):
    box = round_rect(16, 16, 3, (255, 255, 255, 255), border=(0x3C, 0x98, 0xD0, 255)
                     if state else (0x99, 0x99, 0x99, 255))
    if state == 2:  # checked: a tick
        for x, y in [(4, 8), (5, 9), (6, 10), (7, 9), (8, 8), (9, 7), (10, 6), (11, 5)]:
            for dy in (0, 1):
                box[y + dy][x] = (0x3C, 0x98, 0xD0, 255)
    return box


def images():
    yield "FRAME", 6000, (100, 100, round_rect(100, 100, 10, (0x2A, 0x2D, 0x37, 250),
                                               border=(0x55, 0x5A, 0x6A, 255)))
    yield "PANELBG", 6000, (40, 40, round_rect(40, 40, 8, (0x3A, 0x3F, 0x4D, 230)))
    strip = [round_rect(80, 32, 5, c) for c in [(0x2E, 0x7D, 0xD1, 255), (0x4A, 0x98, 0xE8, 255),
                                                 (0x1E, 0x5A, 0x9E, 255), (0x80, 0x80, 0x80, 200)]]
    yield "BTNSTRIP", 6000, (320, 32, hstack(strip))
    yield "CHECKBOX", 6000, (48, 16, hstack([checkbox_frame(s) for s in range(3)]))
    yield "RadioButton", 6000, (48, 16, hstack([disc(16, (0xEE, 0xEE, 0xEE, 255)),
                                                disc(16, (0xCC, 0xDD, 0xFF, 255)),
                                                disc(16, (0x3C, 0x98, 0xD0, 255))]))
    yield "CHECKBOX_ALT", 6000, (48, 16, hstack([checkbox_frame(s) for s in range(3)]))
    icon_colours = [(255, 255, 255, 255), (255, 230, 120, 255), (200, 200, 200, 255), (120, 120, 120, 255)]
    yield "ICONSTRIP", 6000, (64, 16, hstack([disc(16, c) for c in icon_colours]))
    yield "SMALLICON", 6000, (14, 14, disc(14, (0xFF, 0xC8, 0x2E, 255)))
    yield "LOGO", 6000, (18, 18, disc(18, (0x26, 0xC5, 0x90, 255)))
    yield "PROGBACK", 6000, (20, 8, round_rect(20, 8, 3, (0x55, 0x55, 0x55, 255)))
    yield "PROGFILL", 6000, (20, 8, round_rect(20, 8, 3, (0x26, 0xC5, 0x90, 255)))
    yield "PROGLIGHT", 6000, (16, 16, disc(16, (255, 255, 255, 255), glow=True))
    spinner = [disc(16, (255, 255, 255, 40 + 20 * i)) for i in range(10)]
    yield "SPINNER", 6000, (160, 16, hstack(spinner))
    yield "TABUPDATE", 6000, (10, 10, disc(10, (0xE8, 0x3A, 0x3A, 255)))
    yield "NUMFRAME", 6000, (30, 24, round_rect(30, 24, 4, (0x20, 0x22, 0x2A, 255),
                                                border=(0x3C, 0x98, 0xD0, 255)))
    # A picture drawn at 100, 150 and 200 % ("SCALED", "SCALED.150",
    # "SCALED.200"): a 2-unit border round a flat centre, in red, green and
    # blue by scale, so a test sees which drawing a DPI picks.
    for percent, (r, g, b) in ((100, (1, 0, 0)), (150, (0, 1, 0)), (200, (0, 0, 1))):
        size, border = 20 * percent // 100, 2 * percent // 100
        rows = [[(200 * r, 200 * g, 200 * b, 255) if min(x, y, size - 1 - x, size - 1 - y) < border
                 else (100 * r, 100 * g, 100 * b, 255) for x in range(size)] for y in range(size)]
        yield "SCALED" + ("" if percent == 100 else ".%d" % percent), 6000, (size, size, rows)


def gifs(out):
    # Three solid frames (red, green, blue), 20/100 s each; and one with delay 0.
    for name, delay in (("LOADING", 20), ("ZERODELAY", 0)):
        path = os.path.join(out, name.lower() + ".gif")
        subprocess.run(["convert", "-delay", str(delay), "-size", "24x24", "xc:#E04040",
                        "xc:#40E040", "xc:#4040E0", "-loop", "0", path], check=True)
        yield name, path
    # LOADING drawn at 150 %: its three frames in other colours.
    path = os.path.join(out, "loading.150.gif")
    subprocess.run(["convert", "-delay", "20", "-size", "36x36", "xc:#E0E040", "xc:#40E0E0",
                    "xc:#E08040", "-loop", "0", path], check=True)
    yield "LOADING.150", path


def res_entry(kind, name, data):
    """One entry of a compiled resource (.res) file. Names and named types are
    stored upper-case, as resource compilers do (lookups are case-insensitive)."""
    def ident(value):
        if isinstance(value, int):
            return struct.pack("<HH", 0xFFFF, value)
        return (value.upper() + "\0").encode("utf-16-le")
    head = ident(kind) + ident(name)
    if len(head) % 4:
        head += b"\0\0"
    head += struct.pack("<IHHII", 0, 0x30, 0x0409, 0, 0)  # version, flags, US English
    entry = struct.pack("<II", len(data), 8 + len(head)) + head + data
    return entry + b"\0" * (-len(entry) % 4)


def main():
    out, testdata = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    entries = [struct.pack("<II", 0, 32) + struct.pack("<HHHH", 0xFFFF, 0, 0xFFFF, 0) + b"\0" * 16]
    for name, kind, (w, h, pixels) in images():
        path = os.path.join(out, name.lower() + ".png")
        write_png(path, w, h, pixels)
        entries.append(res_entry(kind, name, open(path, "rb").read()))
    for name, path in gifs(out):
        entries.append(res_entry("GIF", name, open(path, "rb").read()))
    for xml in sorted(os.listdir(testdata)):
        if xml.endswith(".xml"):
            data = open(os.path.join(testdata, xml), "rb").read()
            entries.append(res_entry("xml", "UI_" + xml[:-4].upper(), data))
    target = os.path.join(out, "fixtures.res")
    with open(target + ".tmp", "wb") as f:
        f.write(b"".join(entries))
    os.replace(target + ".tmp", target)


if __name__ == "__main__":
    main()

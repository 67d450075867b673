#!/usr/bin/env python3
"""Draws the installer's artwork: every image (type 6000, PNG) and animation
(type "GIF") the window descriptions name, at the sizes and frame layouts
the controls expect. Run by the build; nothing it makes is committed.

Usage: make_artwork.py OUT_DIR

Every picture is drawn at 100 % (NAME.png, NAME.gif: the resources the
descriptions name) and again at 150 % and 200 % of its size (NAME.150.png,
NAME.200.png, ...), which the toolkit picks for windows on scaled displays.
A scaled picture is drawn anew at its size, not resampled: the shapes are
signed distances in 100 % units evaluated at the scaled pixel centres, and
the illustrations' ImageMagick numbers are scaled. Sizes follow the
toolkit's rounding (length * scale, halves up); a strip's frames must stay
whole pixels at every scale.

One dark style throughout: fills 42,45,55, text grey 189,189,190, the blue
29,135,255 for what the user acts on. Small pieces (frames, buttons, icons,
check box, progress, animations) are drawn here with antialiased shapes
(signed distances, straight alpha); the picture-area illustrations are
composed with ImageMagick's `convert` (gradients, soft glows, the "Vyn"
word in DejaVu Sans Bold). Animated GIFs are assembled by `convert` from
frames drawn here."""
import math
import multiprocessing
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "ui", "testdata"))
from pngio import write_png  # noqa: E402

FILL = (42, 45, 55)
TEXT = (189, 189, 190)
BLUE = (29, 135, 255)
WORD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# The scales drawn, in percent; 100 is the descriptions' own resources.
SCALES = (100, 150, 200)


def scaled(length, s):
    """|length| (100 % pixels) at scale |s| in whole pixels, halves up, as the
    toolkit rounds a coordinate."""
    return int(math.floor(length * s + 0.5))


def suffix(percent):
    return "" if percent == 100 else ".%d" % percent


# ---------------------------------------------------------------------------
# A small straight-alpha canvas with antialiased shapes.

def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


class Canvas:
    """|w| x |h| in 100 % units, |scale| pixels per unit: self.w, self.h are
    pixels. Shapes, boxes and colour functions speak units."""

    def __init__(self, w, h, rgba=(0, 0, 0, 0), scale=1):
        self.s = scale
        self.w, self.h = scaled(w, scale), scaled(h, scale)
        w, h = self.w, self.h
        r, g, b, a = rgba
        self.px = [[(float(r), float(g), float(b), a / 255.0) for _ in range(w)] for _ in range(h)]

    def blend(self, x, y, colour, alpha):
        """Source-over of |colour| (r, g, b) at coverage |alpha| (0..1)."""
        if alpha <= 0:
            return
        if alpha >= 1:  # covers: the same numbers as the blend below gives
            self.px[y][x] = (float(colour[0]), float(colour[1]), float(colour[2]), 1.0)
            return
        r, g, b, a = self.px[y][x]
        oa = alpha + a * (1 - alpha)
        if oa <= 0:
            return
        k = a * (1 - alpha)
        self.px[y][x] = ((colour[0] * alpha + r * k) / oa, (colour[1] * alpha + g * k) / oa,
                         (colour[2] * alpha + b * k) / oa, oa)

    def shape(self, sdf, colour, alpha=1.0, box=None, aa=1.0):
        """Fills where the signed distance |sdf|(x, y) (pixel centres) is
        negative; |colour| is (r, g, b) or a function of (x, y). The distance
        is measured in pixels, so the edge is |aa| pixels soft at any scale."""
        s = self.s
        x0, y0, x1, y1 = box or (0, 0, self.w / s, self.h / s)
        x0, y0 = max(0, int(x0 * s)), max(0, int(y0 * s))
        x1, y1 = min(self.w, int(math.ceil(x1 * s))), min(self.h, int(math.ceil(y1 * s)))
        paint = callable(colour)
        for y in range(y0, y1):
            uy = (y + 0.5) / s
            for x in range(x0, x1):
                ux = (x + 0.5) / s
                cov = clamp01(0.5 - sdf(ux, uy) * s / aa)
                if cov > 0:
                    self.blend(x, y, colour(ux, uy) if paint else colour, cov * alpha)

    def each_pixel(self):
        """(x, y, ux, uy): every pixel and its centre in units."""
        s = self.s
        for y in range(self.h):
            for x in range(self.w):
                yield x, y, (x + 0.5) / s, (y + 0.5) / s

    def rows(self, dx=0, w=None):
        w = self.w if w is None else w
        return [[(int(round(r)), int(round(g)), int(round(b)), int(round(a * 255)))
                 for (r, g, b, a) in row[dx:dx + w]] for row in self.px]


def sd_round_rect(x0, y0, x1, y1, r):
    cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    ex, ey = hw - r, hh - r

    # Written out (the artwork's hottest function): outside a corner the
    # distance to the corner's circle, elsewhere to the nearer straight edge.
    def f(x, y):
        qx, qy = abs(x - cx) - ex, abs(y - cy) - ey
        if qx > 0 and qy > 0:
            return math.hypot(qx, qy) - r
        return (qx if qx > qy else qy) - r
    return f


def sd_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sd_segment(ax, ay, bx, by, r):
    def f(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return f


def sd_polyline(points, r):
    parts = [sd_segment(*points[i], *points[i + 1], r) for i in range(len(points) - 1)]
    return lambda x, y: min(p(x, y) for p in parts)


def sd_ring(cx, cy, radius, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - radius) - width / 2


def sd_minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def mix(c1, c2, t):
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(3))


def vgradient(y0, y1, top, bottom):
    return lambda x, y: mix(top, bottom, clamp01((y - y0) / max(1e-6, y1 - y0)))


def hstack(frames):
    return [sum((f[y] for f in frames), []) for y in range(len(frames[0]))]


# ---------------------------------------------------------------------------
# PNG writing: straight RGBA through pngio; palette images here.

def write_palette_png(path, w, h, rows, max_colours=16):
    """Writes |rows| as an indexed PNG (4 bits, PLTE + tRNS). The drawings
    given here use few colours; anything beyond |max_colours| is mapped to
    the nearest entry."""
    palette = []
    counts = {}
    for row in rows:
        for p in row:
            p = p if p[3] else (0, 0, 0, 0)
            counts[p] = counts.get(p, 0) + 1
    palette = sorted(counts, key=lambda p: (-counts[p], p))[:max_colours]

    def nearest(p):
        p = p if p[3] else (0, 0, 0, 0)
        if p in index:
            return index[p]
        best = min(range(len(palette)), key=lambda i: sum((palette[i][k] - p[k]) ** 2 for k in range(4)))
        index[p] = best
        return best
    index = {p: i for i, p in enumerate(palette)}
    raw = bytearray()
    for row in rows:
        raw.append(0)
        idx = [nearest(p) for p in row] + [0]
        for i in range(0, w, 2):
            raw.append((idx[i] << 4) | (idx[i + 1] if i + 1 < w else 0))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", w, h, 4, 3, 0, 0, 0)
    plte = b"".join(bytes(p[:3]) for p in palette)
    trns = bytes(p[3] for p in palette)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte) +
                chunk(b"tRNS", trns) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


def quantise_alpha(rows, levels=(0, 96, 176, 255)):
    """Alpha snapped to a few levels, so a glyph in one colour per frame
    fits a 16-colour palette and keeps soft edges."""
    out = []
    for row in rows:
        out.append([(r, g, b, min(levels, key=lambda l: abs(l - a))) for (r, g, b, a) in row])
    return out


# ---------------------------------------------------------------------------
# Frames and buttons.

def window_frame(w, h, border, top_line=None, s=1):
    """A rounded window background: fill 42,45,55, a one-pixel border and
    soft corners (radius 8) inside the nine-grid's 10-pixel corners."""
    c = Canvas(w, h, scale=s)
    c.shape(sd_round_rect(0, 0, w, h, 8), border)
    c.shape(sd_round_rect(1, 1, w - 1, h - 1, 7), FILL)
    if top_line:
        c.shape(sd_round_rect(1, 1, w - 1, h - 1, 7), top_line, alpha=0.9,
                box=(0, 0, w, 3))
        c.shape(sd_round_rect(1, 2, w - 1, h - 1, 6), FILL, box=(0, 0, w, 4))
    return c.rows()


def quit_background(w, h, s=1):
    c = Canvas(w, h, scale=s)
    c.shape(sd_round_rect(0, 0, w, h, 8), (64, 68, 82))
    # A faint blue wash from the top left, under the picture of the window.
    def wash(x, y):
        t = clamp01(1 - math.hypot(x / w, y / h) * 1.2)
        return mix(FILL, (36, 58, 96), t * 0.8)
    c.shape(sd_round_rect(1, 1, w - 1, h - 1, 7), wash)
    return c.rows()


BUTTON_STATES = ("normal", "hover", "pressed", "disabled")


def blue_button(w, h, state, radius=4, s=1):
    tops = {"normal": (52, 152, 255), "hover": (78, 167, 255), "pressed": (24, 112, 222),
            "disabled": (68, 72, 86)}
    bottoms = {"normal": (24, 122, 240), "hover": (45, 145, 255), "pressed": (22, 100, 200),
               "disabled": (60, 64, 77)}
    edges = {"normal": (20, 104, 214), "hover": (40, 130, 240), "pressed": (16, 80, 170),
             "disabled": (78, 82, 96)}
    c = Canvas(w, h, scale=s)
    c.shape(sd_round_rect(0, 0, w, h, radius), edges[state])
    c.shape(sd_round_rect(1, 1, w - 1, h - 1, radius - 1), vgradient(1, h - 1, tops[state], bottoms[state]))
    if state in ("normal", "hover"):  # a thin highlight under the top edge
        c.shape(lambda x, y: abs(y - 1.5) - 0.5, (255, 255, 255), alpha=0.18,
                box=(radius, 1, w - radius, 2))
    return c.rows()


def grey_button(w, h, state, radius=4, s=1):
    fills = {"normal": FILL, "hover": (50, 54, 66), "pressed": (30, 94, 171), "disabled": (40, 42, 50)}
    borders = {"normal": (127, 129, 135), "hover": (169, 171, 175), "pressed": (30, 94, 171),
               "disabled": (72, 75, 84)}
    c = Canvas(w, h, scale=s)
    c.shape(sd_round_rect(0, 0, w, h, radius), borders[state])
    c.shape(sd_round_rect(1, 1, w - 1, h - 1, radius - 1), fills[state])
    return c.rows()


def outline_button(w, h, state, radius=4, s=1):
    """A primary action whose text is blue itself (the quit window's "Install
    now"): a dark, faintly blue fill inside a blue outline, so that a blue
    text reads on it; the outline and a soft glow carry the emphasis that a
    filled blue button carries elsewhere. Pressed, it fills with the blue
    of the other buttons' pressed state."""
    fills = {"normal": (26, 38, 60), "hover": (32, 50, 82), "pressed": (30, 94, 171),
             "disabled": (40, 42, 50)}
    borders = {"normal": BLUE, "hover": (74, 159, 255), "pressed": (30, 94, 171),
               "disabled": (72, 75, 84)}
    c = Canvas(w, h, scale=s)
    c.shape(sd_round_rect(0, 0, w, h, radius), borders[state])
    c.shape(sd_round_rect(1, 1, w - 1, h - 1, radius - 1), fills[state])
    if state in ("normal", "hover"):  # a faint inner glow along the outline
        c.shape(lambda x, y: -sd_round_rect(2, 2, w - 2, h - 2, radius - 1)(x, y) - 1.5, borders[state],
                alpha=0.18, box=(1, 1, w - 1, h - 1))
    return c.rows()


GLYPH_COLOURS = {"normal": TEXT, "hover": (255, 255, 255), "pressed": (120, 180, 255),
                 "disabled": (96, 99, 108)}


def glyph_frame(size, state, strokes, width=1.6, backdrop=False, s=1):
    """One icon frame: |strokes| (polylines in 0..1 units) in the state's
    colour; with |backdrop| a soft round plate under the pointer."""
    c = Canvas(size, size, scale=s)
    if backdrop and state in ("hover", "pressed"):
        plate = (255, 255, 255) if state == "hover" else BLUE
        c.shape(sd_circle(size / 2, size / 2, size / 2 - 3), plate, alpha=0.12 if state == "hover" else 0.3)
    for line in strokes:
        pts = [(x * size, y * size) for x, y in line]
        c.shape(sd_polyline(pts, width / 2), GLYPH_COLOURS[state])
    return c.rows()


CROSS = [[(0.34, 0.34), (0.66, 0.66)], [(0.66, 0.34), (0.34, 0.66)]]
DASH = [[(0.33, 0.53), (0.67, 0.53)]]
CHEVRON_DOWN = [[(0.25, 0.38), (0.5, 0.64), (0.75, 0.38)]]
CHEVRON_UP = [[(0.25, 0.62), (0.5, 0.36), (0.75, 0.62)]]


def help_frame(state, s=1):
    """16 x 16: a ring with a question mark."""
    c = Canvas(16, 16, scale=s)
    colour = GLYPH_COLOURS[state]
    c.shape(sd_ring(8, 8, 6.9, 1.2), colour)
    # The hook: an arc over the top, then down to the centre.
    arc = [(8 + 2.4 * math.cos(a), 6.2 + 2.4 * math.sin(a))
           for a in [math.pi * (1.0 + i / 8.0) for i in range(0, 12)]]
    arc += [(8.0, 9.4)]
    c.shape(sd_polyline(arc, 0.65), colour)
    c.shape(sd_circle(8, 11.6, 0.85), colour)
    return c.rows()


def checkbox_frame(state, s=1):
    """16 x 16: unchecked, hover, checked."""
    c = Canvas(16, 16, scale=s)
    if state == 2:
        c.shape(sd_round_rect(1, 1, 15, 15, 3), BLUE)
        c.shape(sd_polyline([(4.4, 8.2), (7.0, 10.8), (11.8, 5.4)], 0.85), (255, 255, 255))
    else:
        border = (127, 129, 135) if state == 0 else (169, 171, 175)
        c.shape(sd_round_rect(1, 1, 15, 15, 3), border)
        c.shape(sd_round_rect(2, 2, 14, 14, 2), (34, 37, 46) if state == 0 else (46, 50, 62))
    return c.rows()


def progress_fill(s=1):
    """256 x 4: one shade per row, blended between rows when scaled."""
    c = Canvas(256, 4, scale=s)
    shades = [(92, 172, 255), (45, 148, 255), (29, 135, 255), (22, 110, 220)]
    for x, y, ux, uy in c.each_pixel():
        t = min(3.0, max(0.0, uy - 0.5))
        i = min(2, int(t))
        c.blend(x, y, mix(shades[i], shades[i + 1], t - i), 1.0)
    return c.rows()


def light_point(s=1):
    """32 x 30: a soft glow with a bright core, centred."""
    c = Canvas(32, 30, scale=s)
    for x, y, ux, uy in c.each_pixel():
        d = math.hypot((ux - 16) / 15.0, (uy - 15) / 6.0)
        glow = clamp01(1 - d) ** 2
        core = clamp01(1 - math.hypot((ux - 16) / 4.0, (uy - 15) / 2.2))
        if glow > 0:
            c.blend(x, y, (90, 170, 255), glow * 0.85)
        if core > 0:
            c.blend(x, y, (255, 255, 255), core)
    return c.rows()


def vyn_mark(size, s=1):
    """The product mark: a blue rounded square with a white "V"."""
    c = Canvas(size, size, scale=s)
    s = size / 16.0
    c.shape(sd_round_rect(0.5 * s, 0.5 * s, 15.5 * s, 15.5 * s, 3.5 * s),
            vgradient(0, size, (70, 160, 255), (22, 112, 230)))
    c.shape(sd_polyline([(4.6 * s, 4.8 * s), (8 * s, 11.4 * s), (11.4 * s, 4.8 * s)], 1.15 * s),
            (255, 255, 255))
    return c.rows()


# ---------------------------------------------------------------------------
# Animations.

def spinner_frames(n=12, size=24, s=1):
    """A comet arc going round: the head bright blue, the tail fading."""
    frames = []
    for i in range(n):
        c = Canvas(size, size, scale=s)
        head = 2 * math.pi * i / n
        cx = cy = size / 2
        c.shape(sd_ring(cx, cy, 8.5, 2.6), (60, 64, 78))

        def tail(x, y, head=head):
            a = math.atan2(y - cy, x - cx)
            behind = (head - a) % (2 * math.pi)
            return mix(BLUE, (60, 64, 78), clamp01(behind / (1.4 * math.pi)))

        c.shape(sd_ring(cx, cy, 8.5, 2.6), tail)
        c.shape(sd_circle(cx + 8.5 * math.cos(head), cy + 8.5 * math.sin(head), 1.7), (140, 200, 255))
        frames.append(c)
    return frames


def cry_frames(n=8, size=152, s=1):
    """A round face, sad, a tear running down and falling."""
    frames = []
    for i in range(n):
        c = Canvas(size, size, scale=s)
        cx, cy = 76, 74
        c.shape(sd_circle(cx, cy, 60), vgradient(14, 134, (70, 78, 98), (50, 55, 70)), box=(14, 12, 138, 136))
        c.shape(sd_ring(cx, cy, 60, 2.0), (96, 104, 124), box=(12, 10, 140, 138))
        # Brows tilted up in the middle, closed sad eyes, a downturned mouth.
        c.shape(sd_segment(46, 54, 62, 49, 2.2), TEXT, box=(40, 42, 68, 60))
        c.shape(sd_segment(90, 49, 106, 54, 2.2), TEXT, box=(84, 42, 112, 60))
        for ex in (54, 98):
            c.shape(sd_polyline([(ex - 8, 68), (ex, 72), (ex + 8, 68)], 2.4), (225, 228, 235),
                    box=(ex - 12, 62, ex + 12, 78))
        mouth = [(cx - 16 + 2 * k, 104 - 7 * math.sin(math.pi * k / 16)) for k in range(17)]
        c.shape(sd_polyline(mouth, 2.4), (225, 228, 235), box=(cx - 20, 92, cx + 20, 110))
        # The tear: grows under the left eye, then runs down and falls.
        t = i / (n - 1)
        ty = 80 + 46 * t * t
        r = 3.5 + 2.5 * min(1.0, t * 3)

        def drop(x, y, ty=ty, r=r):
            body = math.hypot(x - 50, y - ty) - r
            tip = sd_segment(50, ty - r * 2.1, 50, ty, r * 0.35)(x, y)
            return min(body, tip + 0.3 * r)
        c.shape(drop, (110, 185, 255), box=(40, ty - 3 * r, 60, ty + r + 2))
        c.shape(sd_circle(48.5, ty - 0.3 * r, r * 0.35), (235, 245, 255), alpha=0.9,
                box=(44, ty - r, 54, ty + r))
        frames.append(c)
    return frames


def magick(cmd):
    """Starts ImageMagick; the drawing goes on while it runs (see main).
    One thread each: on a busy machine its worker threads wait for each
    other far longer than they work."""
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1")
    return subprocess.Popen(cmd, env=env)


def write_gif(out, name, frames, delay, matte=FILL):
    """Frames matted on |matte| where they are at least faintly covered
    (GIF has one transparent colour), assembled by ImageMagick."""
    paths = []
    for i, c in enumerate(frames):
        rows = []
        for row in c.rows():
            line = []
            for r, g, b, a in row:
                if a < 10:
                    line.append((0, 0, 0, 0))
                else:
                    k = a / 255.0
                    line.append((int(round(r * k + matte[0] * (1 - k))), int(round(g * k + matte[1] * (1 - k))),
                                 int(round(b * k + matte[2] * (1 - k))), 255))
            rows.append(line)
        path = os.path.join(out, "frames", "%s_%02d.png" % (name, i))
        write_png(path, c.w, c.h, rows)
        paths.append(path)
    target = os.path.join(out, name + ".gif")
    return magick(["convert", "-delay", str(delay), "-dispose", "Background"] + paths +
                  ["-loop", "0", target])


# ---------------------------------------------------------------------------
# Picture-area illustrations (ImageMagick).

class Units:
    """100 % numbers as ImageMagick arguments at scale |s|. At 100 % they are
    written as they always were (whole, truncated), so those pictures stay
    the same bytes."""

    def __init__(self, s):
        self.s = s

    def n(self, v):
        """A coordinate or length inside a drawing primitive."""
        return "%d" % v if self.s == 1 else "%.2f" % (v * self.s)

    def px(self, v):
        """Whole pixels: image sizes and offsets."""
        return scaled(v, self.s)

    def size(self, v):
        """A stroke width or a point size."""
        return str(v) if self.s == 1 else "%g" % (v * self.s)


def rgba(c, a):
    return "rgba(%d,%d,%d,%.3f)" % (c[0], c[1], c[2], a)


def glow(u, colour, alpha, diameter, x, y):
    d = u.px(diameter)
    return ["(", "-size", "%dx%d" % (d, d),
            "radial-gradient:%s-%s" % (rgba(colour, alpha), rgba(colour, 0)), ")",
            "-geometry", "%+d%+d" % (u.px(x) - d // 2, u.px(y) - d // 2), "-composite"]


def draw(u, *primitives, fill="none", stroke="none", width=1):
    # Round joins: ImageMagick 6 draws a stray chord across some mitred
    # open paths.
    return ["-fill", fill, "-stroke", stroke, "-strokewidth", u.size(width), "-draw",
            "stroke-linejoin round " + " ".join(primitives)]


def word(u, text, size, x, y, alpha=1.0):
    return ["-font", WORD_FONT, "-pointsize", u.size(size), "-stroke", "none",
            "-fill", rgba((255, 255, 255), alpha), "-annotate", "%+d%+d" % (u.px(x), u.px(y)), text]


def illustration(out, u, name, w, h, top, layers):
    """|top|: colour of the upper edge; the picture fades into the window's
    fill at its lower edge, so the panel below continues it seamlessly."""
    cmd = ["convert", "-size", "%dx%d" % (u.px(w), u.px(h)),
           "gradient:#%02X%02X%02X-#%02X%02X%02X" % (top + FILL)]
    cmd += layers
    # No creation or modification dates in the file: the same picture is the
    # same bytes in every build.
    cmd += ["-alpha", "set", "-depth", "8", "-define", "png:color-type=6",
            "-define", "png:exclude-chunks=date,time",
            "PNG32:" + os.path.join(out, name + ".png")]
    return magick(cmd)


def device(u, x, y, w, h, colour, alpha):
    """A stylised tablet outline with a play triangle: the emulator's screen."""
    n = u.n
    return (draw(u, "roundrectangle %s,%s %s,%s %s,%s" % (n(x), n(y), n(x + w), n(y + h), n(14), n(14)),
                 fill=rgba(colour, alpha * 0.10), stroke=rgba(colour, alpha), width=2) +
            draw(u, "roundrectangle %s,%s %s,%s %s,%s" % (n(x + 10), n(y + 10), n(x + w - 10), n(y + h - 10),
                                                        n(6), n(6)),
                 fill=rgba((10, 14, 24), 0.35), stroke=rgba(colour, alpha * 0.45), width=1) +
            draw(u, "polygon %s,%s %s,%s %s,%s" % (n(x + w / 2 - 12), n(y + h / 2 - 16), n(x + w / 2 - 12),
                                                   n(y + h / 2 + 16), n(x + w / 2 + 16), n(y + h / 2)),
                 fill=rgba((255, 255, 255), 0.85)))


def rings(u, cx, cy, radii, alpha):
    out = []
    for r in radii:
        out += draw(u, "circle %s,%s %s,%s" % (u.n(cx), u.n(cy), u.n(cx + r), u.n(cy)),
                    stroke=rgba((255, 255, 255), alpha))
    return out


def install_backup(out, percent):
    u = Units(percent / 100)
    n = u.n
    layers = (glow(u, BLUE, 0.55, 520, 500, 100) + glow(u, (0, 200, 230), 0.22, 420, 120, 40) +
              rings(u, 500, 118, (70, 110, 150, 190), 0.07) +
              device(u, 430, 58, 140, 112, (120, 190, 255), 0.9) +
              draw(u, "roundrectangle %s,%s %s,%s %s,%s" % (n(68), n(74), n(112), n(78), n(2), n(2)),
                   fill=rgba(BLUE, 1.0)) +
              word(u, "Vyn", 72, 64, 158))
    return [illustration(out, u, "INSTALL_BACKUP" + suffix(percent), 640, 256, (24, 36, 64), layers)]


def app_pictures(out, percent):
    u = Units(percent / 100)
    n = u.n
    end = suffix(percent)
    started = []
    # APP: the emulator's screen among rings.
    started.append(illustration(out, u, "APP" + end, 640, 360, (22, 34, 62),
                   glow(u, BLUE, 0.6, 620, 470, 150) + glow(u, (120, 80, 255), 0.25, 420, 90, 300) +
                   rings(u, 470, 160, (90, 140, 190, 240), 0.07) +
                   device(u, 370, 80, 200, 150, (120, 190, 255), 0.95) + word(u, "Vyn", 64, 64, 200)))
    # APP1: layered waves.
    waves = []
    for k, (alpha, amp, base) in enumerate([(0.55, 26, 210), (0.35, 34, 236), (0.22, 40, 262), (0.12, 46, 290)]):
        pts = ["%s,%s" % (n(x), n(base + amp * math.sin(x / 90.0 + k * 0.9))) for x in range(-16, 657, 16)]
        # An open path: "polyline" would be filled back to its start.
        waves += draw(u, "path 'M " + " L ".join(pts) + "'", stroke=rgba((80, 200, 255), alpha),
                      width=3 - k * 0.5)
    started.append(illustration(out, u, "APP1" + end, 640, 360, (16, 44, 60),
                   glow(u, (0, 190, 220), 0.45, 560, 180, 120) + glow(u, BLUE, 0.35, 480, 560, 260) + waves +
                   word(u, "Vyn", 64, 400, 140)))
    # APP2: diagonal light bands.
    bands = []
    for k, (x, alpha) in enumerate([(260, 0.16), (330, 0.10), (420, 0.22), (520, 0.08)]):
        bands += draw(u, "polygon %s,%s %s,%s %s,%s %s,%s" % (n(x), n(0), n(x + 40 + 10 * k), n(0),
                                                              n(x - 140 + 10 * k), n(360), n(x - 180), n(360)),
                      fill=rgba((130, 150, 255), alpha))
    started.append(illustration(out, u, "APP2" + end, 640, 360, (34, 30, 66),
                   glow(u, (120, 90, 255), 0.5, 600, 420, 120) + glow(u, BLUE, 0.3, 400, 100, 280) + bands +
                   word(u, "Vyn", 64, 64, 200)))
    # APP3: a grid of app tiles.
    tiles = []
    colours = [(29, 135, 255), (0, 190, 200), (120, 100, 255), (255, 170, 60), (80, 210, 140), (240, 90, 120)]
    for row in range(3):
        for col in range(4):
            x, y = 330 + col * 68, 70 + row * 68
            c = colours[(row * 4 + col * 5) % len(colours)]
            a = 0.9 if (row + col) % 3 else 0.55
            tiles += draw(u, "roundrectangle %s,%s %s,%s %s,%s" % (n(x), n(y), n(x + 52), n(y + 52), n(12), n(12)),
                          fill=rgba(c, a * 0.85), stroke=rgba((255, 255, 255), 0.18))
    started.append(illustration(out, u, "APP3" + end, 640, 360, (20, 32, 56),
                   glow(u, BLUE, 0.45, 560, 450, 160) + tiles + word(u, "Vyn", 64, 64, 200)))
    return started


# ---------------------------------------------------------------------------

def strip(frames):
    return hstack(frames)


def images(s):
    """(name, palette?, width, height, rows) of every type-6000 image drawn
    here; width and height at 100 %, rows at scale |s|."""
    yield "ABOUTDIALOG", False, 100, 100, window_frame(100, 100, (64, 68, 82), s=s)
    yield "POPLOG", False, 100, 100, window_frame(100, 100, (64, 68, 82), top_line=BLUE, s=s)
    yield "QUITBG", False, 496, 184, quit_background(496, 184, s=s)
    yield "POPDLG_BTN_CLOSE", True, 128, 32, quantise_alpha(
        strip([glyph_frame(32, st, CROSS, s=s) for st in BUTTON_STATES]))
    yield "DLG_BTN_MIN", True, 128, 32, quantise_alpha(
        strip([glyph_frame(32, st, DASH, s=s) for st in BUTTON_STATES]))
    yield "QUIT_BTN_CLOSE", False, 128, 32, strip([glyph_frame(32, st, CROSS, backdrop=True, s=s)
                                                   for st in BUTTON_STATES])
    yield "DLG_BTN_INSTALL", False, 1216, 40, strip([blue_button(304, 40, st, s=s) for st in BUTTON_STATES])
    yield "QUIT_BTN_BASE", False, 392, 32, strip([grey_button(98, 32, st, s=s) for st in BUTTON_STATES])
    yield "QUIT_BTN_PRIMARY", False, 608, 32, strip([outline_button(152, 32, st, s=s) for st in BUTTON_STATES])
    yield "QUIT_BTN_FAQ", False, 64, 16, strip([help_frame(st, s=s) for st in BUTTON_STATES])
    yield "INSTALL_ARROWDOWN", True, 64, 16, quantise_alpha(
        strip([glyph_frame(16, st, CHEVRON_DOWN, width=1.5, s=s) for st in BUTTON_STATES]))
    yield "INSTALL_ARROWUP", True, 64, 16, quantise_alpha(
        strip([glyph_frame(16, st, CHEVRON_UP, width=1.5, s=s) for st in BUTTON_STATES]))
    yield "CHECKBOX", False, 48, 16, strip([checkbox_frame(st, s=s) for st in range(3)])
    yield "PROGRESS", False, 256, 4, progress_fill(s=s)
    yield "LIGHTPOINT", False, 32, 30, light_point(s=s)
    yield "POP_LOGO", False, 16, 16, vyn_mark(16, s=s)


def draw_scale(out, percent):
    """Draws every picture and animation at |percent|; the animations'
    ImageMagick runs are returned to be waited for."""
    s = percent / 100
    for name, palette, w, h, rows in images(s):
        # The toolkit finds a strip's frames at the scaled 100 % edges.
        w, h = scaled(w, s), scaled(h, s)
        assert len(rows) == h and all(len(r) == w for r in rows), (name, percent)
        path = os.path.join(out, name + suffix(percent) + ".png")
        if palette:
            write_palette_png(path, w, h, rows)
        else:
            write_png(path, w, h, rows)
    return [write_gif(out, "INSTALL_LOADING" + suffix(percent), spinner_frames(s=s), 8),
            write_gif(out, "QUIT_CRY" + suffix(percent), cry_frames(s=s), 14)]


def draw_scale_and_wait(out, percent):
    return [p.wait() for p in draw_scale(out, percent)]


def main():
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "frames"), exist_ok=True)
    # ImageMagick's pictures first: they are drawn while the scales are
    # drawn here, each scale in a process of its own (pure Python: one
    # core each; the 200 % one is more than half of the work).
    started = []
    for percent in SCALES:
        started += install_backup(out, percent) + app_pictures(out, percent)
    with multiprocessing.Pool(len(SCALES)) as pool:
        results = pool.starmap(draw_scale_and_wait, [(out, percent) for percent in SCALES])
    if any(code != 0 for codes in results for code in codes):
        sys.exit("ImageMagick failed to make an animation")
    failed = [p.args for p in started if p.wait() != 0]
    if failed:
        sys.exit("ImageMagick failed: %r" % failed)
    # The build's stamp: every file above is written once this exists.
    open(os.path.join(out, "artwork.stamp"), "w").write("ok\n")


if __name__ == "__main__":
    main()

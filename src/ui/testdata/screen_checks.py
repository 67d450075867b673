"""Pixel checks of a drawn screen that do not come from the code under test:
what the design says must be visible, measured on the picture itself. The
golden comparisons catch any change; these catch a golden that was wrong
when it was made (a missing separator, text drawn in its fill's colour,
paint outside the window's rounded shape).

Each check takes a picture as read_png returns it ((width, height, RGBA
bytes)) and returns a list of problems (empty: fine)."""


def _luminance(data, width, x, y):
    i = (y * width + x) * 4
    return (data[i] * 299 + data[i + 1] * 587 + data[i + 2] * 114) // 1000


def shape(img, what="window"):
    """Nothing drawn outside the rounded frame: the outermost corner pixels
    are transparent, the middles of the edges are not."""
    width, height, data = img
    problems = []
    for x, y in ((0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)):
        if data[(y * width + x) * 4 + 3] != 0:
            problems.append("%s: paint outside the rounded corner at %d,%d" % (what, x, y))
    for x, y in ((width // 2, 0), (0, height // 2), (width // 2, height - 1), (width - 1, height // 2)):
        if data[(y * width + x) * 4 + 3] == 0:
            problems.append("%s: the edge at %d,%d is not drawn" % (what, x, y))
    return problems


def contrast(img, rect, least, what):
    """Text (or a glyph) on its fill inside |rect| (x0, y0, x1, y1): the
    brightest and darkest pixels differ by at least |least| (of 255)."""
    width, _, data = img
    x0, y0, x1, y1 = rect
    values = [_luminance(data, width, x, y) for y in range(y0, y1) for x in range(x0, x1)]
    spread = max(values) - min(values)
    return [] if spread >= least else ["%s: contrast %d in %s, at least %d wanted" % (what, spread, rect, least)]


def line(img, rect, vertical, least, what):
    """A separator inside |rect|: one column (|vertical|) or row whose mean
    brightness stands out by at least |least| from the ones two pixels to
    either side."""
    width, _, data = img
    x0, y0, x1, y1 = rect
    if vertical:
        means = [sum(_luminance(data, width, x, y) for y in range(y0, y1)) / (y1 - y0)
                 for x in range(x0, x1)]
    else:
        means = [sum(_luminance(data, width, x, y) for x in range(x0, x1)) / (x1 - x0)
                 for y in range(y0, y1)]
    best = max((abs(means[i] - means[i - 2]) + abs(means[i] - means[i + 2])) / 2
               for i in range(2, len(means) - 2))
    return [] if best >= least else ["%s: no separator in %s (stands out %d, %d wanted)"
                                     % (what, rect, best, least)]


def edge(img, rect, vertical, least, what):
    """Two fills meeting inside |rect|: between two neighbouring rows (or
    columns, |vertical|) the mean brightness steps by at least |least|."""
    width, _, data = img
    x0, y0, x1, y1 = rect
    if vertical:
        means = [sum(_luminance(data, width, x, y) for y in range(y0, y1)) / (y1 - y0)
                 for x in range(x0, x1)]
    else:
        means = [sum(_luminance(data, width, x, y) for x in range(x0, x1)) / (x1 - x0)
                 for y in range(y0, y1)]
    best = max(abs(means[i] - means[i - 1]) for i in range(1, len(means)))
    return [] if best >= least else ["%s: no edge in %s (steps %d, %d wanted)"
                                     % (what, rect, best, least)]


def run(img, checks, what):
    """|checks|: (kind, arguments...) tuples, kind "contrast" (rect, least,
    name), "line" or "edge" (rect, vertical, least, name). Returns the
    problems of the shape check and of each."""
    problems = shape(img, what)
    for check in checks:
        if check[0] == "contrast":
            problems += contrast(img, check[1], check[2], "%s %s" % (what, check[3]))
        elif check[0] == "line":
            problems += line(img, check[1], check[2], check[3], "%s %s" % (what, check[4]))
        elif check[0] == "edge":
            problems += edge(img, check[1], check[2], check[3], "%s %s" % (what, check[4]))
        else:
            raise ValueError("no such check: %r" % (check,))
    return problems

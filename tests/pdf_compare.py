"""Compares what two PDFs show: pages, page sizes, every character (font,
colour, origin) and every drawn path (colours, width, points). Positions
may differ by TOLERANCE points. Prints each difference; exits 1 if any.
With --outlines, compares only the paths of each page, taken together:
text drawn as outlines, one path a glyph or one for all. With --pixels,
compares only the pages as drawn at 150 dpi."""
import sys

import fitz

TOLERANCE = 0.07  # a little over one pixel at 1200 dpi
# Span flags compared: italic, serif, bold. Whether a face counts as
# monospaced depends on which tables a writer keeps in its subset.
STYLE_FLAGS = 2 | 4 | 16


def chars(page):
    for block in page.get_text("rawdict")["blocks"]:
        for line in block.get("lines", []):
            for span in line["spans"]:
                for char in span["chars"]:
                    if not char["c"].isspace():
                        yield char["c"], span["font"], span["color"], span["flags"] & STYLE_FLAGS, char["origin"]


def drawings(page):
    for path in page.get_drawings():
        points = []
        for item in path["items"]:
            for value in item[1:]:
                if isinstance(value, fitz.Rect):
                    points += [value.x0, value.y0, value.x1, value.y1]
                elif isinstance(value, fitz.Point):
                    points += [value.x, value.y]
        colours = tuple(tuple(round(c * 255) for c in path.get(key) or ()) for key in ("color", "fill"))
        yield colours, round(path.get("width") or 0, 2), points


def near(a, b):
    return len(a) == len(b) and all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))


def outlines(page):
    colours, points = set(), []
    for path in drawings(page):
        colours.add(path[0])
        points += path[2]
    return colours, points


def compare(where, what, first, second):
    """Items alike but for their last field, a position or points, which
    must be near."""
    problems = []
    if len(first) != len(second):
        problems.append(f"{where}: {len(first)} {what} != {len(second)}")
    for x, y in zip(first, second):
        if x[:-1] != y[:-1] or not near(x[-1], y[-1]):
            problems.append(f"{where}: {x} != {y}")
    return problems


def differing_pixels(a, b):
    pa, pb = (page.get_pixmap(dpi=150, colorspace=fitz.csGRAY) for page in (a, b))
    if (pa.width, pa.height) != (pb.width, pb.height):
        return pa.width * pa.height
    return sum(1 for x, y in zip(pa.samples, pb.samples) if abs(x - y) > 64)


def main():
    merged = "--outlines" in sys.argv
    drawn = "--pixels" in sys.argv
    names = [arg for arg in sys.argv[1:] if not arg.startswith("--")]
    first, second = fitz.open(names[0]), fitz.open(names[1])
    problems = []
    if len(first) != len(second):
        problems.append(f"pages {len(first)} != {len(second)}")
    for number, (a, b) in enumerate(zip(first, second), start=1):
        if not near(tuple(a.rect), tuple(b.rect)):
            problems.append(f"page {number}: size {a.rect} != {b.rect}")
        if drawn:
            count = differing_pixels(a, b)
            if count:
                problems.append(f"page {number}: {count} pixels differ")
            continue
        if merged:
            (ca, pa), (cb, pb) = outlines(a), outlines(b)
            if ca != cb or not pa or not near(pa, pb):
                problems.append(f"page {number}: outlines differ: {ca} {len(pa)} != {cb} {len(pb)}")
            continue
        problems += compare(f"page {number}", "characters", list(chars(a)), list(chars(b)))
        problems += compare(f"page {number}", "paths", list(drawings(a)), list(drawings(b)))
    for problem in problems[:20]:
        print(problem)
    return 1 if problems else 0


sys.exit(main())

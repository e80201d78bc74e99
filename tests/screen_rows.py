#!/usr/bin/python3
"""Checks where the text rows of the page lie in a screenshot of the window.

Usage: screen_rows.py SHOT.png [MIN_ROWS]

The page is found by its header band (#FFFF80) and footer band (#C0C0C0);
the text rows by their maroon line numbers at the left of the page. Every
row must lie under the header band and above the footer, the rows must be
evenly spaced, and there must be at least MIN_ROWS of them (default 5).
Prints what it found; exits 1 when a check fails.
"""
import sys

import fitz


def main():
    shot = fitz.Pixmap(sys.argv[1])
    min_rows = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    width, height, n = shot.width, shot.height, shot.n
    data = shot.samples

    def pixel(x, y):
        i = (y * width + x) * n
        return data[i], data[i + 1], data[i + 2]

    def band_rows(colour, below=0):
        rows = []
        for y in range(below, height):
            xs = [x for x in range(0, width, 2) if pixel(x, y) == colour]
            if len(xs) >= 50:
                rows.append((y, xs[0], xs[-1]))
        return rows

    header = band_rows((255, 255, 128))
    if not header:
        return fail("no header band")
    header_top, left, right = header[0]
    header_bottom = header_top
    for y, _, _ in header[1:]:
        if y != header_bottom + 1:
            break
        header_bottom = y
    footer = [r for r in band_rows((192, 192, 192), header_bottom) if r[1] <= left + 4]
    if not footer:
        return fail("no footer band under the header")
    footer_top = footer[0][0]

    # Line numbers, smoothed into the background, in the left of the page.
    gutter_right = left + (right - left) // 8
    runs = []
    for y in range(header_top, height):
        found = False
        for x in range(left, gutter_right):
            r, g, b = pixel(x, y)
            # Maroon keeps green and blue together; the operators' pink,
            # in reach on a wide page, does not.
            if r - g >= 50 and r - b >= 50 and abs(g - b) <= 24:
                found = True
                break
        if found:
            if runs and runs[-1][1] == y:
                runs[-1][1] = y + 1
            else:
                runs.append([y, y + 1])
    print(f"header band {header_top}..{header_bottom}, footer from {footer_top}, "
          f"page x {left}..{right}, text rows at {[r[0] for r in runs]}")
    if len(runs) < min_rows:
        return fail(f"{len(runs)} text rows, expected at least {min_rows}")
    if runs[0][0] <= header_bottom:
        return fail(f"a text row at y {runs[0][0]} is not under the header band (ends at {header_bottom})")
    if runs[-1][1] >= footer_top:
        return fail(f"a text row ending at y {runs[-1][1]} is not above the footer (starts at {footer_top})")
    steps = {b[0] - a[0] for a, b in zip(runs, runs[1:])}
    if max(steps) - min(steps) > 1:
        return fail(f"rows are not evenly spaced: steps {sorted(steps)}")
    return 0


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())

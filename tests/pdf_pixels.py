"""Renders each page of a PDF and prints, one line a page:
page<TAB>coloured<TAB>filled
coloured: the pixels whose channels differ by more than a little (not black,
white or grey); filled: the most rows in a row that are mostly ink, as a
band with a fill gives and a rule or a line of text does not."""
import sys

import fitz

doc = fitz.open(sys.argv[1])
for number, page in enumerate(doc, start=1):
    pix = page.get_pixmap(dpi=100, colorspace=fitz.csRGB, alpha=False)
    data, width = pix.samples, pix.width
    coloured = filled = run = 0
    for y in range(pix.height):
        inked = 0
        row = data[y * pix.stride:y * pix.stride + 3 * width]
        for x in range(0, 3 * width, 3):
            r, g, b = row[x], row[x + 1], row[x + 2]
            if max(r, g, b) - min(r, g, b) > 6:
                coloured += 1
            if min(r, g, b) < 250:
                inked += 1
        run = run + 1 if inked > 0.9 * width else 0
        filled = max(filled, run)
    print(f"{number}\t{coloured}\t{filled}")

"""Prints every text span of a PDF, one per line:
page<TAB>font<TAB>#RRGGBB<TAB>flags<TAB>x<TAB>y<TAB>text  (flags: 16 bold, 2
italic; x, y: where the span starts, its baseline, in points from the top
left).
The first line is "pages<TAB>N<TAB>WIDTHxHEIGHT" (points, first page); then
"outline<TAB>page<TAB>title<TAB>level" for each outline entry (level from 1),
and "link<TAB>page<TAB>target page<TAB>text under the link" for each link to
a page of the document."""
import sys

import fitz

doc = fitz.open(sys.argv[1])
first = doc[0].rect if len(doc) else fitz.Rect(0, 0, 0, 0)
print(f"pages\t{len(doc)}\t{round(first.width)}x{round(first.height)}")
for level, title, page in doc.get_toc():
    print(f"outline\t{page}\t{title}\t{level}")
for number, page in enumerate(doc, start=1):
    for link in page.get_links():
        if link["kind"] == fitz.LINK_GOTO:
            text = " ".join(page.get_textbox(link["from"]).split())
            print(f"link\t{number}\t{link['page'] + 1}\t{text}")
for number, page in enumerate(doc, start=1):
    for block in page.get_text("dict")["blocks"]:
        for line in block.get("lines", []):
            for span in line["spans"]:
                text = " ".join(span["text"].split())
                if text:
                    print(f"{number}\t{span['font']}\t#{span['color']:06X}\t{span['flags']}\t{span['origin'][0]:.2f}\t{span['origin'][1]:.2f}\t{text}")

#pragma once

#include "pdf/PdfBoxFonts.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfPage.h"

#include <QByteArray>
#include <QRawFont>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TPdfCanvas;
class TPdfDocument;

// What the document puts at a mark of a page: a face's name, or a box
// glyph's font and code; nothing where a face is met.
struct TPdfFill {
  const QByteArray* Name = nullptr;
  unsigned char Code = 0;
};

// Page's content with Fills, one a mark, at its marks: on any thread, as
// long as the document that numbered them lives.
std::string FilledContent(const TPdfPage& Page, const std::vector<TPdfFill>& Fills);

// The fonts of one document: its faces, numbered in the order the pages
// first use them, with the glyphs every page used, and its box fonts. Pages
// drawn on any canvas, given in document order, come out as one canvas
// drawing them all would have written them.
class TPdfResources {
public:
  // Faces are found again from their sources on Canvas, of the thread
  // that resolves the pages.
  explicit TPdfResources(TPdfCanvas& Canvas) : FCanvas(Canvas) {}

  // The document's names for Page's marks; faces and box fonts it uses
  // first reserve their objects in Document, in drawing order.
  std::vector<TPdfFill> Number(const TPdfPage& Page, TPdfDocument& Document);
  // Page's content with the document's names in it.
  std::string Resolve(const TPdfPage& Page, TPdfDocument& Document);
  // Writes the subsets; returns the font resource dictionary.
  QByteArray Write(TPdfDocument& Document) const;
  // Forgets the document.
  void Clear();

private:
  TPdfFont* Meet(const TFaceSource& Source, TPdfDocument& Document);

  TPdfCanvas& FCanvas;
  std::vector<std::unique_ptr<TPdfFont>> FFaces;
  // The document's face for each face of a canvas met so far.
  std::unordered_map<const TPdfFont*, TPdfFont*> FOfCanvasFace;
  TPdfBoxFonts FBoxes;
};

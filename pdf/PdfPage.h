#pragma once

#include "pdf/PdfFont.h"
#include "platform/Font.h"
#include "platform/LaidOutText.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// How a canvas came to a face: the font of text on the cell grid, or the
// piece of Text laid out in it. Another canvas finds the same face from it.
struct TFaceSource {
  TFont Font;
  QString Text;
  // The piece of the laid-out text; -1 for the font's own face.
  int Piece = -1;
};

// A place in a page's content that only the document can fill in, in
// order of drawing: faces and box fonts are numbered in the order the
// document first uses them, whichever canvas drew the page.
struct TPdfMark {
  enum class TKind : std::uint8_t {
    // The canvas met a face for the first time (Source indexes Sources).
    FaceMet,
    // The face's resource name goes at At.
    FaceName,
    // A box glyph (Source indexes Shapes): its font's selection, unless the
    // box font in force is already that one, goes at At; its code's two
    // hex digits are at CodeAt.
    Box,
  };
  TKind Kind;
  // A box that follows one of the same shape with the box font in force.
  bool Continues = false;
  std::size_t At = 0;
  std::size_t CodeAt = 0;
  const TPdfFont* Face = nullptr;
  std::size_t Source = 0;
  char32_t Code = 0;
};

// A page drawn on a canvas of its own: its content with the marks where
// the document's names go, and the glyphs it used of each of the canvas's
// faces.
struct TPdfPage {
  std::string Content;
  std::vector<TPdfMark> Marks;
  std::vector<TFaceSource> Sources;
  std::vector<TBoxShape> Shapes;
  std::vector<std::pair<const TPdfFont*, TPdfFont::TUses>> Uses;
};

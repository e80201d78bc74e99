#pragma once

#include "pdf/PdfBoxFonts.h"
#include "pdf/PdfFont.h"

#include <QByteArray>
#include <QRawFont>
#include <memory>
#include <vector>

class TPdfDocument;

// The faces embedded in the document being written, numbered in the order
// of their first use, each keeping the glyphs used of it for its subset;
// the faces a PDF cannot embed, whose glyphs go out as outlines; and the
// document's box fonts.
class TPdfFaces {
public:
  // Faces met from now on reserve their objects in Document.
  void Bind(TPdfDocument& Document) { FDocument = &Document; }
  // The embedded face that draws Raw, added at its first use; nullptr when
  // Qt found no face or a PDF cannot embed it.
  TPdfFont* FaceFor(const QRawFont& Raw);
  // Reads the face that draws Raw ahead of its first use, which still
  // numbers it.
  void Prepare(const QRawFont& Raw);
  TPdfBoxFonts::TGlyph BoxFor(const TBoxShape& Shape, char32_t Code) { return FBoxes.Find(*FDocument, Shape, Code); }
  // Writes the subsets; returns the font resource dictionary.
  QByteArray Write(TPdfDocument& Document) const;
  void Clear();

private:
  TPdfFont* FindFace(const QRawFont& Raw);
  THbFace TakePrepared(const QRawFont& Raw);

  TPdfDocument* FDocument = nullptr;
  std::vector<std::unique_ptr<TPdfFont>> FFaces;
  std::vector<QRawFont> FRefused;
  // The answers given lately, by font engine: asking by family and style
  // for every glyph of laid-out text costs more than the glyph.
  struct TSeen {
    QRawFont Raw;
    TPdfFont* Face;
  };
  std::vector<TSeen> FSeen;
  // Faces read ahead, not yet used.
  struct TPrepared {
    QRawFont Raw;
    THbFace Face;
  };
  std::vector<TPrepared> FPrepared;
  TPdfBoxFonts FBoxes;
};

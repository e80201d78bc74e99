#pragma once

#include "pdf/PdfFont.h"

#include <QByteArray>
#include <QRawFont>
#include <memory>
#include <vector>

class TPdfDocument;

// Whether Qt found a face at all: for a script no installed face covers it
// hands out a stand-in box font that reports valid, has no descent and no
// font tables, and crashes when asked its family.
bool HasFace(const QRawFont& Raw);

// The faces embedded in the document being written, numbered in the order
// of their first use, each keeping the glyphs used of it for its subset;
// and the faces a PDF cannot embed, whose glyphs go out as outlines.
class TPdfFaces {
public:
  // Faces met from now on reserve their objects in Document.
  void Bind(TPdfDocument& Document) { FDocument = &Document; }
  // The embedded face that draws Raw, added at its first use; nullptr when
  // Qt found no face or a PDF cannot embed it.
  TPdfFont* FaceFor(const QRawFont& Raw);
  // Writes the subsets; returns the font resource dictionary.
  QByteArray Write(TPdfDocument& Document) const;
  void Clear();

private:
  TPdfDocument* FDocument = nullptr;
  std::vector<std::unique_ptr<TPdfFont>> FFaces;
  std::vector<QRawFont> FRefused;
};

#pragma once

#include "pdf/PdfFont.h"
#include "pdf/PdfPage.h"

#include <QRawFont>
#include <QStringView>
#include <memory>
#include <utility>
#include <vector>

class TPdfContent;
struct TDeviceFont;

// The faces one canvas draws with, each counting the glyphs of the page
// being drawn; a face met for the first time is marked in the content, for
// the document to number. The faces a PDF cannot embed, whose glyphs go out
// as outlines, are kept too.
class TPdfFaces {
public:
  explicit TPdfFaces(TPdfContent& Content) : FContent(Content) {}

  // The embedded face that draws Raw, which the canvas came to through
  // Device (and the piece Piece of Text laid out in it); nullptr when Qt
  // found no face or a PDF cannot embed it.
  TPdfFont* FaceFor(const QRawFont& Raw, const TDeviceFont& Device, QStringView Text = {}, int Piece = -1);
  // The glyphs of each face used since the last take.
  std::vector<std::pair<const TPdfFont*, TPdfFont::TUses>> TakeUses();
  void Clear();

private:
  TPdfFont* FindFace(const QRawFont& Raw, const TDeviceFont& Device, QStringView Text, int Piece);

  TPdfContent& FContent;
  std::vector<std::unique_ptr<TPdfFont>> FFaces;
  std::vector<QRawFont> FRefused;
  // The answers given lately, by font engine: asking by family and style
  // for every glyph of laid-out text costs more than the glyph.
  struct TSeen {
    QRawFont Raw;
    TPdfFont* Face;
  };
  std::vector<TSeen> FSeen;
};

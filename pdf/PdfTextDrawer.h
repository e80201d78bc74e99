#pragma once

#include "platform/Canvas.h"
#include "platform/DeviceFont.h"
#include "platform/LaidOutText.h"
#include "pdf/PdfContent.h"
#include "pdf/PdfFaces.h"

#include <QPointF>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

class QPaintDevice;

// How a run of text becomes glyphs of embedded faces. Text whose every
// character is one cell of the grid goes out as one show operator without
// a layout; any other is laid out as on screen, with the faces Qt falls
// back on for other scripts, and each glyph placed. Characters no face
// draws show as boxes of the document's box font, which read back as
// themselves.
class TPdfTextDrawer {
public:
  // Device gives the resolution text is laid out at.
  TPdfTextDrawer(QPaintDevice* Device, TPdfContent& Content, TPdfFaces& Faces);
  ~TPdfTextDrawer();

  // Draws Text with its top-left corner at (X, Y) in Color; a solid Brush
  // fills behind it.
  void Draw(int X, int Y, QStringView Text, const TDeviceFont& Device, TColor Color, const TBrush& Brush);
  // The face of the piece Piece of Text laid out in Device.
  QRawFont PieceFace(QStringView Text, const TDeviceFont& Device, int Piece);
  // Forgets the faces found for the device fonts, which go with the
  // document's faces.
  void Reset()
  {
    FCellFonts.clear();
    FLastCell = nullptr;
    FLaidOut.Clear();
  }

private:
  // A device font drawn on the cell grid: its embedded face, its size, the
  // spacing that turns the face's own advance into the grid's, and how far
  // a thickened face is shown again.
  struct TCellFont {
    TPdfFont* Face = nullptr;
    qreal Size = 0;
    double Spacing = 0;
    double BoldShift = 0;
  };

  const TCellFont& CellFontFor(const TDeviceFont& Device);
  bool DrawCells(int X, int Y, QStringView Text, const TDeviceFont& Device, TColor Color, const TBrush& Brush);
  void DrawLaidOut(int X, int Y, QStringView Text, const TDeviceFont& Device, TColor Color, const TBrush& Brush);
  void DrawGlyph(TPdfFont& Face, const TPlacedGlyphs& Piece, std::size_t Index, QPointF At, TColor Color);
  void DrawOutline(const TPlacedGlyphs& Piece, std::size_t Index, QPointF At);
  void DrawBackground(int X, int Baseline, qreal Width, const TDeviceFont& Device, const TBrush& Brush);

  QPaintDevice* FDevice;
  TPdfContent& FContent;
  TPdfFaces& FFaces;
  std::map<const TDeviceFont*, TCellFont> FCellFonts;
  // Text comes in runs of one font: the entry found last is asked first.
  const std::pair<const TDeviceFont* const, TCellFont>* FLastCell = nullptr;
  // The glyphs of the text being drawn on the cell grid.
  std::vector<quint32> FGlyphs;
  TLaidOutCache FLaidOut;
};

#pragma once

#include "platform/Canvas.h"
#include "platform/DeviceFont.h"
#include "pdf/PdfContent.h"
#include "pdf/PdfFaces.h"

#include <QPointF>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <map>
#include <memory>
#include <vector>

class QGlyphRun;
class QPaintDevice;
class QTextLayout;
class QTextLine;

// How a run of text becomes glyphs of embedded faces. Text whose every
// character is one cell of the grid goes out as one show operator without
// a layout; any other is laid out by Qt as it would draw it, with the
// faces Qt falls back on for other scripts, and each glyph placed.
// Characters no face draws show as missing-glyph boxes that read back as
// themselves.
class TPdfTextDrawer {
public:
  // Device gives the resolution text is laid out at.
  TPdfTextDrawer(QPaintDevice* Device, TPdfContent& Content, TPdfFaces& Faces);
  ~TPdfTextDrawer();

  // Draws Text with its top-left corner at (X, Y) in Color; a solid Brush
  // fills behind it.
  void Draw(int X, int Y, QStringView Text, const TDeviceFont& Device, TColor Color, const TBrush& Brush);
  // Forgets the faces found for the device fonts, which go with the
  // document's faces.
  void Reset()
  {
    FCellFonts.clear();
    FLastCell = nullptr;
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
  QTextLine LaidOut(QStringView Text, const TDeviceFont& Device);
  void DrawLaidOut(int X, int Y, QStringView Text, const TDeviceFont& Device, TColor Color, const TBrush& Brush);
  void DrawGlyph(const QRawFont& Raw, quint32 Glyph, char32_t Shows, QPointF At, TColor Color);
  void DrawBox(const QRawFont& Raw, char32_t Shows, QPointF At, TColor Color);
  void DrawRun(const QGlyphRun& Run, QStringView Text, QPointF Origin, const TDeviceFont& Device, TColor Color);
  void DrawByCharacter(QStringView Text, const QTextLine& Line, QPointF Origin, const TDeviceFont& Device,
                       TColor Color);
  void DrawBackground(int X, int Baseline, qreal Width, const TDeviceFont& Device, const TBrush& Brush);
  void DrawDecorations(int X, int Baseline, qreal Width, const TDeviceFont& Device, TColor Color);

  QPaintDevice* FDevice;
  TPdfContent& FContent;
  TPdfFaces& FFaces;
  std::map<const TDeviceFont*, TCellFont> FCellFonts;
  // Text comes in runs of one font: the entry found last is asked first.
  const std::pair<const TDeviceFont* const, TCellFont>* FLastCell = nullptr;
  // The glyphs of the text being drawn on the cell grid.
  std::vector<quint32> FGlyphs;
  // The glyph of each character of a run's text, for marking what it shows.
  std::vector<quint32> FCharGlyphs;
  // Text laid out lately, the latest first: the bands draw the same text on
  // page after page.
  struct TLaidOut {
    const TDeviceFont* Device;
    QString Text;
    std::unique_ptr<QTextLayout> Layout;
  };
  static constexpr std::size_t LaidOutKept = 4;
  std::vector<TLaidOut> FLaidOut;
};

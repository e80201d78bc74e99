#pragma once

#include "platform/Canvas.h"
#include "platform/DeviceFont.h"
#include "pdf/PdfContent.h"
#include "pdf/PdfFaces.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QGlyphRun;
class QPaintDevice;
class QTextLayout;
class QTextLine;
class QRawFont;
class TPdfDocument;

// A canvas that writes PDF page content. It measures as a Qt device of the
// same resolution does, so pages break where they would on a printer, and
// draws text as glyphs on the cell grid without laying it out again.
class TPdfCanvas : public TCanvas {
public:
  TPdfCanvas(int Dpi, QString NotDrawingError);
  ~TPdfCanvas() override;

  // Starts a page whose content begins with Setup (the device transform);
  // fonts get their object numbers from Document.
  void BeginPage(TPdfDocument& Document, const QByteArray& Setup);
  // The content of the page begun last, valid until the next page begins.
  std::string_view EndPage();
  bool Drawing() const { return FDocument != nullptr; }
  // Writes the fonts used so far; returns the font resource dictionary.
  QByteArray WriteFonts(TPdfDocument& Document);
  // Forgets the page and fonts of a job that is thrown away.
  void Reset();

  void TextOut(int X, int Y, QStringView Text) override;
  int TextWidth(QStringView Text) override;
  int TextHeight(QStringView Text) override;
  void Rectangle(int X1, int Y1, int X2, int Y2) override;
  void Line(int X1, int Y1, int X2, int Y2) override;

private:
  // A device font drawn on the cell grid: its embedded face and the spacing
  // that turns the face's own advance into the grid's.
  struct TCellFont {
    TPdfFont* Face = nullptr;
    double Spacing = 0;
  };

  const TDeviceFont& CurrentFont();
  void CheckDrawing() const;
  const TCellFont& CellFontFor(const TDeviceFont& Device);
  bool DrawCells(int X, int Y, QStringView Text, const TDeviceFont& Device);
  QTextLine LaidOut(QStringView Text, const TDeviceFont& Device);
  void DrawLaidOut(int X, int Y, QStringView Text, const TDeviceFont& Device);
  void DrawGlyph(const QRawFont& Raw, quint32 Glyph, char32_t Shows, QPointF At);
  void DrawBox(const QRawFont& Raw, char32_t Shows, QPointF At);
  void DrawRun(const QGlyphRun& Run, QStringView Text, QPointF Origin, const TDeviceFont& Device);
  void DrawByCharacter(QStringView Text, const QTextLine& Line, QPointF Origin, const TDeviceFont& Device);
  void DrawBackground(int X, int Baseline, qreal Width, const TDeviceFont& Device);
  void DrawDecorations(int X, int Baseline, qreal Width, const TDeviceFont& Device);

  std::unique_ptr<QPaintDevice> FDevice;
  QString FNotDrawingError;
  TDeviceFonts FFonts;
  TPdfFaces FFaces;
  std::map<const TDeviceFont*, TCellFont> FCellFonts;
  // Text laid out lately, the latest first: the bands draw the same text on
  // page after page.
  struct TLaidOut {
    const TDeviceFont* Device;
    QString Text;
    std::unique_ptr<QTextLayout> Layout;
  };
  static constexpr std::size_t LaidOutKept = 4;
  std::vector<TLaidOut> FLaidOut;
  TPdfDocument* FDocument = nullptr;

  TPdfContent FContent;
  // The glyphs of the text being drawn on the cell grid.
  std::vector<quint32> FGlyphs;
};

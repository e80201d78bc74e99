#pragma once

#include "platform/Canvas.h"
#include "platform/DeviceFont.h"
#include "pdf/PdfFont.h"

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
  TPdfFont* FaceFor(const QRawFont& Raw);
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
  void StrokeLine(double X1, double Y1, double X2, double Y2);
  void FillRect(double X, double Y, double Width, double Height, TColor Color);

  void BeginText();
  void EndText();
  void SelectFace(const TPdfFont& Face, qreal Size, double Spacing);
  void SetFill(TColor Color);
  void SetStroke(TColor Color);
  void SetColor(TColor Color, const char* Operator, bool& Set, TColor& Current);
  void WriteColor(TColor Color);
  void SetLineWidth(double Width);
  // 0 flat ends; 2 square ends with mitred corners.
  void SetLineCap(int Cap);
  void PlaceText(double X, double Y);
  void Show(std::size_t Start, double X, double Y, const QRawFont& Raw);
  void Number(double Value);
  void Number(int Value);

  std::unique_ptr<QPaintDevice> FDevice;
  QString FNotDrawingError;
  TDeviceFonts FFonts;
  std::vector<std::unique_ptr<TPdfFont>> FFaces;
  // Faces a PDF cannot embed, drawn as outlines.
  std::vector<QRawFont> FRefusedFaces;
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

  // The page being written and the graphics state it has set.
  std::string FContent;
  bool FInText = false;
  // Where the text line starts when FLinePlaced, for moves relative to it.
  bool FLinePlaced = false;
  double FLineX = 0;
  double FLineY = 0;
  const TPdfFont* FTextFace = nullptr;
  qreal FTextSize = 0;
  double FTextSpacing = 0;
  bool FFillSet = false;
  TColor FFill = clBlack;
  bool FStrokeSet = false;
  TColor FStroke = clBlack;
  double FLineWidth = -1;
  int FLineCap = -1;
};

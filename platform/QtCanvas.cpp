#include "platform/QtCanvas.h"

#include "platform/Exceptions.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <array>
#include <cmath>

namespace {

// The font as the device draws it. A fixed-pitch font advances by whole
// pixels, as the cell grid of the page assumes; fractional advances would
// let a run of text drift off the cells its single characters measure.
QFont DeviceQFont(const TFont& Font, QPaintDevice* Device)
{
  QFont Result(FontToQFont(Font), Device);
  if (QFontInfo(Result).fixedPitch()) {
    const qreal Advance = QFontMetricsF(Result, Device).horizontalAdvance(u'0');
    Result.setLetterSpacing(QFont::AbsoluteSpacing, std::round(Advance) - Advance);
  }
  return Result;
}

// Characters that text layout shows as their own glyph: no controls, and
// no soft hyphen, which layout hides.
bool ShownAlone(int Code)
{
  return (Code >= 0x20 && Code < 0x7F) || (Code >= 0xA0 && Code != 0xAD);
}

} // namespace

// A font as one device draws and measures it.
struct TDeviceFont {
  TDeviceFont(const TFont& Source, QPaintDevice* Device);

  bool Serves(const TFont& Wanted, int WantedDpi) const
  {
    return Wanted.Name == Key.Name && Wanted.Size == Key.Size && Wanted.Style == Key.Style &&
           Wanted.Pitch == Key.Pitch && WantedDpi == Dpi;
  }

  TFont Key;
  int Dpi;
  QFont Font;
  QFontMetrics Metrics;
  int Ascent;
  // For a fixed-pitch font without lines through or under its text: the
  // glyph of each character below 256 whose layout is that glyph alone,
  // one cell wide, else 0. Such text needs no layout: its glyphs go to the
  // painter at Advance steps, where layout would put them.
  QRawFont Raw;
  std::array<quint32, 256> CellGlyphs{};
  qreal Advance = 0;
};

TDeviceFont::TDeviceFont(const TFont& Source, QPaintDevice* Device)
  : Key(Source),
    Dpi(Device->logicalDpiY()),
    Font(DeviceQFont(Source, Device)),
    Metrics(Font, Device),
    Ascent(Metrics.ascent())
{
  if ((Source.Style & (fsUnderline | fsStrikeOut)) != 0 || !QFontInfo(Font).fixedPitch())
    return;
  Raw = QRawFont::fromFont(Font);
  if (!Raw.isValid())
    return;
  Advance = QFontMetricsF(Font, Device).horizontalAdvance(QStringLiteral("0"));
  QString Codes;
  for (int Code = 0; Code < 256; ++Code)
    Codes += QChar(static_cast<char16_t>(Code));
  const QList<quint32> Glyphs = Raw.glyphIndexesForString(Codes);
  const QList<QPointF> Hinted = Raw.advancesForGlyphIndexes(Glyphs);
  const QList<QPointF> Design = Raw.advancesForGlyphIndexes(Glyphs, QRawFont::UseDesignMetrics);
  for (int Code = 0; Code < 256; ++Code)
    if (ShownAlone(Code) && Glyphs[Code] != 0 && Hinted[Code] == Hinted[u'0'] && Design[Code] == Design[u'0'])
      CellGlyphs[Code] = Glyphs[Code];
}

TQtCanvas::TQtCanvas(QPaintDevice* Device, QString NotDrawingError)
  : FDevice(Device), FNotDrawingError(std::move(NotDrawingError))
{
}

TQtCanvas::~TQtCanvas() = default;

void TQtCanvas::Attach(QPainter* Painter)
{
  FPainter = Painter;
  FPainterFont = nullptr;
  FTextPenSet = false;
  FBackgroundSet = false;
  FRunGlyphs.clear();
  FRunPositions.clear();
}

void TQtCanvas::Detach()
{
  if (FPainter)
    Flush();
  FPainter = nullptr;
}

TDeviceFont& TQtCanvas::CurrentFont()
{
  const int Dpi = FDevice->logicalDpiY();
  for (const auto& Known : FFonts)
    if (Known->Serves(Font, Dpi))
      return *Known;
  FFonts.push_back(std::make_unique<TDeviceFont>(Font, FDevice));
  return *FFonts.back();
}

QPainter& TQtCanvas::Painter()
{
  if (!FPainter)
    throw EInvalidOperation(FNotDrawingError);
  return *FPainter;
}

int TQtCanvas::TextWidth(QStringView Text)
{
  return CurrentFont().Metrics.horizontalAdvance(Text.toString());
}

int TQtCanvas::TextHeight(QStringView)
{
  return CurrentFont().Metrics.height();
}

void TQtCanvas::SetTextPen(const QColor& Color)
{
  if (!FTextPenSet || Color != FTextPen) {
    FPainter->setPen(Color);
    FTextPen = Color;
    FTextPenSet = true;
  }
}

void TQtCanvas::TextOut(int X, int Y, QStringView Text)
{
  Painter();
  if (HoldGlyphs(X, Y, Text))
    return;
  Flush();
  DrawText(X, Y, Text);
}

// Adds Text to the glyphs held back when it needs no layout and no
// background; otherwise leaves it to DrawText.
bool TQtCanvas::HoldGlyphs(int X, int Y, QStringView Text)
{
  if (Brush.Style != TBrushStyle::bsClear)
    return false;
  const TDeviceFont& Device = CurrentFont();
  for (const QChar Ch : Text)
    if (Ch.unicode() > 0xFF || Device.CellGlyphs[Ch.unicode()] == 0)
      return false;
  const QColor Color = ColorToQColor(Font.Color);
  if (FRunFont != &Device || FRunColor != Color) {
    Flush();
    FRunFont = &Device;
    FRunColor = Color;
  }
  const qreal Baseline = Y + Device.Ascent;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    FRunGlyphs.push_back(Device.CellGlyphs[Text[I].unicode()]);
    FRunPositions.emplace_back(X + static_cast<qreal>(I) * Device.Advance, Baseline);
  }
  return true;
}

void TQtCanvas::Flush()
{
  if (FRunGlyphs.empty())
    return;
  QGlyphRun Run;
  Run.setRawFont(FRunFont->Raw);
  Run.setRawData(FRunGlyphs.data(), FRunPositions.data(), static_cast<int>(FRunGlyphs.size()));
  SetTextPen(FRunColor);
  FPainter->drawGlyphRun(QPointF(), Run);
  FRunGlyphs.clear();
  FRunPositions.clear();
}

void TQtCanvas::DrawText(int X, int Y, QStringView Text)
{
  QPainter& P = *FPainter;
  const TDeviceFont& Device = CurrentFont();
  if (FPainterFont != &Device) {
    P.setFont(Device.Font);
    FPainterFont = &Device;
  }
  const bool Opaque = Brush.Style == TBrushStyle::bsSolid;
  if (!FBackgroundSet || FBackground.Style != Brush.Style || (Opaque && FBackground.Color != Brush.Color)) {
    P.setBackgroundMode(Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    if (Opaque)
      P.setBackground(ColorToQColor(Brush.Color));
    FBackground = Brush;
    FBackgroundSet = true;
  }
  SetTextPen(ColorToQColor(Font.Color));
  P.drawText(QPoint(X, Y + Device.Ascent), Text.toString());
}

void TQtCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
  QPainter& P = Painter();
  Flush();
  P.setPen(QPen(ColorToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  FTextPenSet = false;
  if (Brush.Style == TBrushStyle::bsSolid)
    P.setBrush(ColorToQColor(Brush.Color));
  else
    P.setBrush(Qt::NoBrush);
  // The outline lies inside the rectangle, right and bottom edges excluded.
  P.drawRect(QRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1));
}

void TQtCanvas::Line(int X1, int Y1, int X2, int Y2)
{
  QPainter& P = Painter();
  Flush();
  P.setPen(QPen(ColorToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::FlatCap));
  FTextPenSet = false;
  P.drawLine(X1, Y1, X2, Y2);
}

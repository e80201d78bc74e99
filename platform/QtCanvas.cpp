#include "platform/QtCanvas.h"

#include "platform/Exceptions.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>

TQtCanvas::TQtCanvas(QPaintDevice* Device, QString NotDrawingError)
  : FNotDrawingError(std::move(NotDrawingError)), FFonts(Device)
{
}

TQtCanvas::~TQtCanvas() = default;

void TQtCanvas::Attach(QPainter* Painter)
{
  FPainter = Painter;
  if (Painter)
    FBaseTransform = Painter->transform();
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

const TDeviceFont& TQtCanvas::CurrentFont()
{
  return FFonts.Find(Font);
}

QPainter& TQtCanvas::Painter()
{
  if (!FPainter)
    throw EInvalidOperation(FNotDrawingError);
  return *FPainter;
}

int TQtCanvas::TextWidth(QStringView Text)
{
  return CurrentFont().Width(Text);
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
    if (Device.CellGlyph(Ch.unicode()) == 0)
      return false;
  const QColor Color = ColorToQColor(Font.Color);
  if (FRunFont != &Device || FRunColor != Color) {
    Flush();
    FRunFont = &Device;
    FRunColor = Color;
  }
  const qreal Baseline = Y + Device.Ascent;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    FRunGlyphs.push_back(Device.CellGlyph(Text[I].unicode()));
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
  // In opaque mode Qt places a glyph run without the painter's transform:
  // off by a child widget's offset, unscaled at a pixel ratio above 1.
  SetBackground(TBrush{FBackground.Color, TBrushStyle::bsClear});
  FPainter->drawGlyphRun(QPointF(), Run);
  FRunGlyphs.clear();
  FRunPositions.clear();
}

void TQtCanvas::SetBackground(const TBrush& Background)
{
  const bool Opaque = Background.Style == TBrushStyle::bsSolid;
  if (FBackgroundSet && FBackground.Style == Background.Style && (!Opaque || FBackground.Color == Background.Color))
    return;
  FPainter->setBackgroundMode(Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
  if (Opaque)
    FPainter->setBackground(ColorToQColor(Background.Color));
  FBackground = Background;
  FBackgroundSet = true;
}

void TQtCanvas::DrawText(int X, int Y, QStringView Text)
{
  QPainter& P = *FPainter;
  const TDeviceFont& Device = CurrentFont();
  if (FPainterFont != &Device) {
    P.setFont(Device.Font);
    FPainterFont = &Device;
  }
  SetBackground(Brush);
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

void TQtCanvas::Place(const TPlacement& Placement)
{
  QPainter& P = Painter();
  Flush();
  P.setTransform(FBaseTransform);
  if (Placement.Clip.isNull())
    P.setClipping(false);
  else
    P.setClipRect(Placement.Clip);
  P.setTransform(QTransform(Placement.Scale, 0, 0, Placement.Scale, Placement.X, Placement.Y) * FBaseTransform);
}

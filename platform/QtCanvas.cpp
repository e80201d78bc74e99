#include "platform/QtCanvas.h"

#include "platform/Exceptions.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

// The font as the device draws it. A fixed-pitch font advances by whole
// pixels, as the cell grid of the page assumes; fractional advances would
// let a run of text drift off the cells its single characters measure.
QFont DeviceFont(const TFont& Font, QPaintDevice* Device)
{
  QFont Result(FontToQFont(Font), Device);
  if (QFontInfo(Result).fixedPitch()) {
    const qreal Advance = QFontMetricsF(Result, Device).horizontalAdvance(u'0');
    Result.setLetterSpacing(QFont::AbsoluteSpacing, std::round(Advance) - Advance);
  }
  return Result;
}

} // namespace

TQtCanvas::TQtCanvas(QPaintDevice* Device, QString NotDrawingError)
  : FDevice(Device), FNotDrawingError(std::move(NotDrawingError))
{
}

void TQtCanvas::Attach(QPainter* Painter)
{
  FPainter = Painter;
  FPainterFont.reset();
}

void TQtCanvas::Detach()
{
  FPainter = nullptr;
  FPainterFont.reset();
}

const QFontMetrics& TQtCanvas::Metrics()
{
  if (!FMetrics || FMeasuredFont->Name != Font.Name || FMeasuredFont->Size != Font.Size ||
      FMeasuredFont->Style != Font.Style || FMeasuredFont->Pitch != Font.Pitch) {
    FMeasuredFont = Font;
    FMetrics.emplace(DeviceFont(Font, FDevice), FDevice);
  }
  return *FMetrics;
}

QPainter& TQtCanvas::Painter()
{
  if (!FPainter)
    throw EInvalidOperation(FNotDrawingError);
  return *FPainter;
}

int TQtCanvas::TextWidth(QStringView Text)
{
  return Metrics().horizontalAdvance(Text.toString());
}

int TQtCanvas::TextHeight(QStringView)
{
  return Metrics().height();
}

void TQtCanvas::ApplyFont()
{
  if (!FPainterFont || FPainterFont->Name != Font.Name || FPainterFont->Size != Font.Size ||
      FPainterFont->Style != Font.Style || FPainterFont->Pitch != Font.Pitch) {
    FPainterFont = Font;
    FPainter->setFont(DeviceFont(Font, FDevice));
    FAscent = Metrics().ascent();
  }
}

void TQtCanvas::TextOut(int X, int Y, QStringView Text)
{
  QPainter& P = Painter();
  ApplyFont();
  if (Brush.Style == TBrushStyle::bsSolid) {
    P.setBackgroundMode(Qt::OpaqueMode);
    P.setBackground(ColorToQColor(Brush.Color));
  } else {
    P.setBackgroundMode(Qt::TransparentMode);
  }
  P.setPen(ColorToQColor(Font.Color));
  P.drawText(QPoint(X, Y + FAscent), Text.toString());
}

void TQtCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
  QPainter& P = Painter();
  P.setPen(QPen(ColorToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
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
  P.setPen(QPen(ColorToQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::FlatCap));
  P.drawLine(X1, Y1, X2, Y2);
}

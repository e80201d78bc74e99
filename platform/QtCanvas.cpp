/*
 * Draws text, lines and boxes through an attached QPainter, and measures text without one. Text
 * whose characters all have a cell glyph is gathered into one run and drawn late; other text is
 * laid out first and drawn at once. Since the run is late, whatever else paints or changes the
 * transform flushes it beforehand, which keeps the painting order. The pen and background last
 * sent to the painter are remembered, and code that sets a pen directly must clear FTextPenSet.
 */
#include "platform/QtCanvas.h"

#include "platform/Exceptions.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>

TQtCanvas::TQtCanvas(QPaintDevice* Device, QString NotDrawingError)
  : FNotDrawingError(std::move(NotDrawingError)), FFonts(Device), FLaidOut(Device)
{
}

TQtCanvas::~TQtCanvas() = default;

void TQtCanvas::Attach(QPainter* Painter)
{
  FPainter = Painter;
  if (Painter)
    FBaseTransform = Painter->transform();
  // Nothing is known of a new painter's pen or background, so the first use of each must send it.
  FTextPenSet = false;
  FBackgroundSet = false;
  FRunGlyphs.clear();
  FRunPositions.clear();
}

void TQtCanvas::Detach()
{
  // Flushing needs the painter, so it comes before the pointer is dropped. A second call finds no
  // painter and does nothing.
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
  return CurrentFont().Height;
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
  // Called only for its exception: without it, text could be held back with no painter to draw it.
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
  // The whole text is checked before a glyph is added, so a refusal leaves nothing half held and
  // DrawText can draw all of it.
  for (const QChar Ch : Text)
    if (Device.CellGlyph(Ch.unicode()) == 0)
      return false;
  const QColor Color = ColorToQColor(Font.Color);
  // One run has a single font and colour. The old run must go out before these fields change,
  // because Flush draws with them.
  if (FRunFont != &Device || FRunColor != Color) {
    Flush();
    FRunFont = &Device;
    FRunColor = Color;
  }
  const qreal Baseline = Y + Device.Ascent;
  for (qsizetype I = 0; I < Text.size(); ++I) {
    FRunGlyphs.push_back(Device.CellGlyph(Text[I].unicode()));
    // Positions are absolute: with X 10 and Advance 8, the third character stands at 10 + 2 * 8 =
    // 26.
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
  // setRawData does not copy, so both vectors must stay untouched until the run is drawn.
  Run.setRawData(FRunGlyphs.data(), FRunPositions.data(), static_cast<int>(FRunGlyphs.size()));
  // The run's own colour, as Font may have changed since the text was held back.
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
  // The colour counts only in opaque mode; two transparent backgrounds are equal whatever their
  // colours.
  if (FBackgroundSet && FBackground.Style == Background.Style && (!Opaque || FBackground.Color == Background.Color))
    return;
  FPainter->setBackgroundMode(Opaque ? Qt::OpaqueMode : Qt::TransparentMode);
  if (Opaque)
    FPainter->setBackground(ColorToQColor(Background.Color));
  FBackground = Background;
  FBackgroundSet = true;
}

// Text off the cell grid: laid out as the PDF canvas lays it out, so that
// the screen shows what the paper will.
void TQtCanvas::DrawText(int X, int Y, QStringView Text)
{
  QPainter& P = *FPainter;
  const TDeviceFont& Device = CurrentFont();
  const TLaidOutText& Laid = FLaidOut.Find(Text, Device);
  const QPointF Origin(X, Y + Device.Ascent);
  // The background is filled by hand, below the glyphs, as the painter stays in transparent mode.
  // BackgroundTop is measured from the baseline.
  if (Brush.Style == TBrushStyle::bsSolid)
    P.fillRect(QRectF(X, Origin.y() + Laid.BackgroundTop, Laid.Width, Laid.BackgroundHeight),
               ColorToQColor(Brush.Color));
  const QColor Color = ColorToQColor(Font.Color);
  // A glyph run in opaque mode would lose the painter's transform.
  SetBackground(TBrush{FBackground.Color, TBrushStyle::bsClear});
  SetTextPen(Color);
  for (const TPlacedGlyphs& Piece : Laid.Pieces)
    DrawPiece(Piece, Origin);
  for (const TPlacedBox& Box : Laid.Boxes)
    DrawBox(Laid.Box, Origin + QPointF(Box.X, 0), Color);
  if (Laid.Decorations.empty())
    return;
  // Both ends fall on whole units: X 10 and Width 25.6 give a line from 10 to 35.
  const double Left = std::floor(X);
  const double Right = std::floor(X + Laid.Width);
  for (const TDecoration& Line : Laid.Decorations) {
    P.setPen(QPen(Color, Line.Thickness, Qt::SolidLine, Qt::FlatCap));
    P.drawLine(QPointF(Left, Origin.y() + Line.Offset), QPointF(Right, Origin.y() + Line.Offset));
  }
  // The decorations set pens of their own thickness, so the remembered text pen no longer holds.
  FTextPenSet = false;
}

// A slanted piece leans about the baseline; a thickened one is drawn again
// a little to the left, as on paper.
void TQtCanvas::DrawPiece(const TPlacedGlyphs& Piece, QPointF Origin)
{
  QPainter& P = *FPainter;
  // Reused from piece to piece to save allocations. The glyph run only points into it, so it must
  // not change before the last draw below.
  FPieceAt.clear();
  for (const QPointF& At : Piece.Positions)
    FPieceAt.push_back(Origin + At);
  QGlyphRun Run;
  Run.setRawFont(Piece.Raw);
  Run.setRawData(Piece.Glyphs.data(), FPieceAt.data(), static_cast<int>(Piece.Glyphs.size()));
  const bool Slanted = Piece.Slanted;
  if (Slanted) {
    P.save();
    // A shear that leaves the baseline in place: x becomes x + SyntheticSlant * (Origin.y() - y).
    // With the baseline at 100, a point at 90 moves by 10 * SyntheticSlant. It is combined with
    // the current transform, so the placement still applies.
    P.setTransform(QTransform(1, 0, -SyntheticSlant, 1, SyntheticSlant * Origin.y(), 0), true);
  }
  P.drawGlyphRun(QPointF(), Run);
  if (Piece.Thickened)
    P.drawGlyphRun(QPointF(-Piece.BoldShift, 0), Run);
  if (Slanted)
    P.restore();
}

// The frame of a missing-glyph box, as four bars.
void TQtCanvas::DrawBox(const TBoxShape& Shape, QPointF Cell, const QColor& Color)
{
  QPainter& P = *FPainter;
  const double Left = Cell.x() + Shape.Left;
  const double Top = Cell.y() + Shape.Top;
  const double S = Shape.Stroke;
  P.fillRect(QRectF(Left, Top, Shape.Width, S), Color);
  P.fillRect(QRectF(Left, Top + Shape.Height - S, Shape.Width, S), Color);
  // The side bars fit between the top and bottom ones, so no corner is painted twice: Height 10
  // and Stroke 1 leave them 8 high.
  P.fillRect(QRectF(Left, Top + S, S, Shape.Height - 2 * S), Color);
  P.fillRect(QRectF(Left + Shape.Width - S, Top + S, S, Shape.Height - 2 * S), Color);
}

void TQtCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
  QPainter& P = Painter();
  // Held text was asked for earlier, so it must lie beneath this shape.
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
  // Held glyphs have positions under the old placement and must be drawn before the transform
  // changes.
  Flush();
  // Back to the base first: placements replace each other rather than add up, and the clip is read
  // in base coordinates, not scaled by the new placement.
  P.setTransform(FBaseTransform);
  if (Placement.Clip.isNull())
    P.setClipping(false);
  else
    P.setClipRect(Placement.Clip);
  // The left matrix applies first: with Scale 0.5 and X 100, a point at 40 goes to 120, and then
  // through the base transform.
  P.setTransform(QTransform(Placement.Scale, 0, 0, Placement.Scale, Placement.X, Placement.Y) * FBaseTransform);
}

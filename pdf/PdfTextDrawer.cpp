/*
 * Draws a text by one of two routes. The cell route sends the whole text out as one run of evenly
 * spaced glyphs, and declines before it has drawn or recorded anything; the layout route then
 * places glyphs, boxes and decorations one by one. Both tell a face which glyphs they use as they
 * show them, and both paint the background first, as later PDF painting covers earlier.
 */
#include "pdf/PdfTextDrawer.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

TPdfTextDrawer::TPdfTextDrawer(QPaintDevice* Device, TPdfContent& Content, TPdfFaces& Faces)
  : FDevice(Device), FContent(Content), FFaces(Faces), FLaidOut(Device)
{
}

TPdfTextDrawer::~TPdfTextDrawer() = default;

void TPdfTextDrawer::Draw(int X, int Y, QStringView Text, const TDeviceFont& Device, TColor Color, const TBrush& Brush)
{
  if (!DrawCells(X, Y, Text, Device, Color, Brush))
    DrawLaidOut(X, Y, Text, Device, Color, Brush);
}

// Results are kept by the address of Device, so a device font must stay in place and unchanged
// while this drawer uses it. An invalid raw font is remembered too, with a null Face, which makes
// DrawCells decline.
const TPdfTextDrawer::TCellFont& TPdfTextDrawer::CellFontFor(const TDeviceFont& Device)
{
  if (FLastCell && FLastCell->first == &Device)
    return FLastCell->second;
  const auto Known = FCellFonts.find(&Device);
  if (Known != FCellFonts.end()) {
    FLastCell = &*Known;
    return Known->second;
  }
  TCellFont Cell;
  if (Device.Raw.isValid()) {
    Cell.Face = FFaces.FaceFor(Device.Raw, Device);
    const QList<quint32> Zero{Device.CellGlyph(u'0')};
    // What a glyph's own advance lacks to fill a cell, measured on the zero alone: a cell of 10
    // and a zero of 9.6 give 0.4 for every glyph.
    Cell.Spacing = Device.Advance - Device.Raw.advancesForGlyphIndexes(Zero, QRawFont::UseDesignMetrics)[0].x();
    Cell.Size = Device.Raw.pixelSize();
    Cell.BoldShift = Device.Raw.lineThickness() / 2;
  }
  FLastCell = &*FCellFonts.emplace(&Device, Cell).first;
  return FLastCell->second;
}

// A solid brush fills behind the text as Qt does: from the font's ascent
// above the baseline to its descent below, as wide as the text advances.
void TPdfTextDrawer::DrawBackground(int X, int Baseline, qreal Width, const TDeviceFont& Device, const TBrush& Brush)
{
  if (Brush.Style != TBrushStyle::bsSolid)
    return;
  const QFontMetricsF Metrics(Device.Font, FDevice);
  FContent.FillRect(X, Baseline - Metrics.ascent(), Width, Metrics.ascent() + Metrics.descent(), Brush.Color);
}

// Text whose every character is one cell of the grid: one show operator.
bool TPdfTextDrawer::DrawCells(int X, int Y, QStringView Text, const TDeviceFont& Device, TColor Color,
                               const TBrush& Brush)
{
  FGlyphs.clear();
  for (const QChar Ch : Text) {
    const quint32 Glyph = Device.CellGlyph(Ch.unicode());
    if (Glyph == 0)
      return false;
    FGlyphs.push_back(Glyph);
  }
  const TCellFont& Cell = CellFontFor(Device);
  if (!Cell.Face)
    return false;
  // Glyphs and UTF-16 units match one to one here, so the same index serves both.
  for (qsizetype I = 0; I < Text.size(); ++I)
    Cell.Face->Use(FGlyphs[I], Text[I].unicode());
  DrawBackground(X, Y + Device.Ascent, Text.size() * Device.Advance, Device, Brush);
  const TTextLook Look{*Cell.Face, Cell.Size, Cell.Spacing, Color, Cell.BoldShift};
  FContent.Show(Look, X, Y + Device.Ascent, FGlyphs);
  return true;
}

// Any other text: laid out as Qt would draw it, then each glyph placed.
void TPdfTextDrawer::DrawLaidOut(int X, int Y, QStringView Text, const TDeviceFont& Device, TColor Color,
                                 const TBrush& Brush)
{
  const TLaidOutText& Laid = FLaidOut.Find(Text, Device);
  const int Baseline = Y + Device.Ascent;
  if (Brush.Style == TBrushStyle::bsSolid)
    FContent.FillRect(X, Baseline + Laid.BackgroundTop, Laid.Width, Laid.BackgroundHeight, Brush.Color);
  // FillPath takes no colour, so DrawOutline depends on the fill set here.
  FContent.SetFill(Color);
  for (const TLaidOutText::TStep& Step : Laid.Steps) {
    const auto Index = static_cast<std::size_t>(Step.Index);
    // A negative Piece marks a box, and Index then counts in Boxes instead of the piece's glyphs.
    if (Step.Piece >= 0) {
      const TPlacedGlyphs& Piece = Laid.Pieces[static_cast<std::size_t>(Step.Piece)];
      if (TPdfFont* Face = FFaces.FaceFor(Piece.Raw, Device, Text, Step.Piece))
        DrawGlyph(*Face, Piece, Index, QPointF(X, Baseline) + Piece.Positions[Index], Color);
      else
        DrawOutline(Piece, Index, QPointF(X, Baseline) + Piece.Positions[Index]);
    } else {
      const TPlacedBox& Box = Laid.Boxes[Index];
      FContent.ShowBox(Laid.Box, Box.Code, X + Box.X, Baseline, Color);
    }
  }
  const double Left = std::floor(X);
  // Decorations end on a whole pixel: X 100 and a width of 37.6 end at 137.
  const double Right = std::floor(X + Laid.Width);
  for (const TDecoration& Line : Laid.Decorations)
    FContent.Line(Left, Baseline + Line.Offset, Right, Baseline + Line.Offset, Color, Line.Thickness);
}

// Finds a face again from the text, device font and piece number that DrawLaidOut gave to FaceFor;
// Piece must be an index into that layout, as it is not checked.
QRawFont TPdfTextDrawer::PieceFace(QStringView Text, const TDeviceFont& Device, int Piece)
{
  return FLaidOut.Find(Text, Device).Pieces[static_cast<std::size_t>(Piece)].Raw;
}

void TPdfTextDrawer::DrawGlyph(TPdfFont& Face, const TPlacedGlyphs& Piece, std::size_t Index, QPointF At,
                               TColor Color)
{
  const quint32 Glyph = Piece.Glyphs[Index];
  if (Piece.Shows[Index] != 0)
    Face.Use(Glyph, Piece.Shows[Index]);
  else
    Face.Use(Glyph);
  const quint32 Glyphs[] = {Glyph};
  // Spacing is 0 because each glyph is shown alone, at its own position.
  TTextLook Look{Face, Piece.Raw.pixelSize(), 0, Color, Piece.BoldShift};
  Look.Slanted = Piece.Slanted;
  Look.Thickened = Piece.Thickened;
  FContent.Show(Look, At.x(), At.y(), Glyphs);
}

// A face a PDF cannot embed: its outline, filled.
void TPdfTextDrawer::DrawOutline(const TPlacedGlyphs& Piece, std::size_t Index, QPointF At)
{
  QPainterPath Path = Piece.Raw.pathForGlyph(Piece.Glyphs[Index]);
  // Slanted before it is moved, so that the baseline stays put: y grows downwards, and a point at
  // y = -10 goes right by 10 times SyntheticSlant. After the move, the shift would depend on the
  // place on the page.
  if (Piece.Slanted)
    Path = QTransform(1, 0, -SyntheticSlant, 1, 0, 0).map(Path);
  FContent.FillPath(Path.translated(At));
  // Boldness comes from a second fill of the same outline, BoldShift to the left.
  if (Piece.Thickened)
    FContent.FillPath(Path.translated(At - QPointF(Piece.BoldShift, 0)));
}

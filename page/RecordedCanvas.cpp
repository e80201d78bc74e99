/*
 * Records drawing calls as a flat list of small entries and plays them back on another canvas.
 * Texts, fonts, brushes, pens and placements lie in side lists that the entries point into by
 * offset or index. Before a text, rectangle or line is kept, the current font, brush and pen are
 * compared with those last kept, and changes go in ahead of it. Taking the record hands over the
 * lists and forgets the last kept tools, so that the next record stands alone.
 */
#include "page/RecordedCanvas.h"

namespace {

// Decides whether a change gets recorded: a property not compared here is missed when it changes
// alone.
bool Same(const TBrush& A, const TBrush& B)
{
  return A.Color == B.Color && A.Style == B.Style;
}

bool Same(const TPen& A, const TPen& B)
{
  return A.Color == B.Color && A.Width == B.Width;
}

} // namespace

void TRecordedCalls::Replay(TCanvas& Canvas) const
{
  for (const TCall& Call : FCalls) {
    switch (Call.Kind) {
    case TKind::Font:
      Canvas.Font = FFonts[static_cast<std::size_t>(Call.A)];
      break;
    case TKind::FontLook:
      // Builds on the font set by an earlier Font entry, so entries can't be replayed out of order
      // or from the middle.
      Canvas.Font.Color = static_cast<TColor>(Call.A);
      Canvas.Font.Style = static_cast<TFontStyles>(Call.B);
      break;
    case TKind::Brush:
      Canvas.Brush = FBrushes[static_cast<std::size_t>(Call.A)];
      break;
    case TKind::Pen:
      Canvas.Pen = FPens[static_cast<std::size_t>(Call.A)];
      break;
    case TKind::Text:
      Canvas.TextOut(Call.C, Call.D, QStringView(FTexts).mid(Call.A, Call.B));
      break;
    case TKind::Rectangle:
      // The first corner was widened from int when kept, so the casts back lose nothing.
      Canvas.Rectangle(static_cast<int>(Call.A), static_cast<int>(Call.B), Call.C, Call.D);
      break;
    case TKind::Line:
      Canvas.Line(static_cast<int>(Call.A), static_cast<int>(Call.B), Call.C, Call.D);
      break;
    case TKind::Place:
      Canvas.Place(FPlacements[static_cast<std::size_t>(Call.A)]);
      break;
    }
  }
}

void TRecordedCanvas::Keep(TRecordedCalls::TKind Kind, qsizetype A, qsizetype B, int C, int D)
{
  FCalls.FCalls.push_back({Kind, A, B, C, D});
}

// A font, brush or pen is kept only when it differs from the one kept
// last: tokens of a kind share them, and tokens of other kinds differ in
// colour and style alone, kept without copying the font's name.
void TRecordedCanvas::KeepFont()
{
  if (FFont && FFont->Size == Font.Size && FFont->Pitch == Font.Pitch && FFont->Charset == Font.Charset &&
      SameName(FFont->Name, Font.Name)) {
    if (FFont->Color != Font.Color || FFont->Style != Font.Style) {
      // The remembered font follows the change, or a switch back to the earlier colour would go
      // unnoticed.
      FFont->Color = Font.Color;
      FFont->Style = Font.Style;
      Keep(TRecordedCalls::TKind::FontLook, Font.Color, Font.Style, 0, 0);
    }
    return;
  }
  FFont = Font;
  // The size before the push is the index the new font gets.
  Keep(TRecordedCalls::TKind::Font, static_cast<qsizetype>(FCalls.FFonts.size()), 0, 0, 0);
  FCalls.FFonts.push_back(Font);
}

void TRecordedCanvas::KeepBrush()
{
  if (FBrush && Same(*FBrush, Brush))
    return;
  FBrush = Brush;
  Keep(TRecordedCalls::TKind::Brush, static_cast<qsizetype>(FCalls.FBrushes.size()), 0, 0, 0);
  FCalls.FBrushes.push_back(Brush);
}

void TRecordedCanvas::KeepPen()
{
  if (FPen && Same(*FPen, Pen))
    return;
  FPen = Pen;
  Keep(TRecordedCalls::TKind::Pen, static_cast<qsizetype>(FCalls.FPens.size()), 0, 0, 0);
  FCalls.FPens.push_back(Pen);
}

void TRecordedCanvas::TextOut(int X, int Y, QStringView Text)
{
  KeepFont();
  KeepBrush();
  KeepPen();
  // The offset is taken before the text is appended: after "int", a following "x" is kept with
  // offset 3 and length 1.
  Keep(TRecordedCalls::TKind::Text, FCalls.FTexts.size(), Text.size(), X, Y);
  FCalls.FTexts.append(Text);
}

int TRecordedCanvas::TextWidth(QStringView Text)
{
  // The measuring canvas keeps this font afterwards.
  FMeasure.Font = Font;
  return FMeasure.TextWidth(Text);
}

int TRecordedCanvas::TextHeight(QStringView Text)
{
  FMeasure.Font = Font;
  return FMeasure.TextHeight(Text);
}

void TRecordedCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
  KeepFont();
  KeepBrush();
  KeepPen();
  Keep(TRecordedCalls::TKind::Rectangle, X1, Y1, X2, Y2);
}

void TRecordedCanvas::Line(int X1, int Y1, int X2, int Y2)
{
  KeepFont();
  KeepBrush();
  KeepPen();
  Keep(TRecordedCalls::TKind::Line, X1, Y1, X2, Y2);
}

void TRecordedCanvas::Place(const TPlacement& Placement)
{
  // No font, brush or pen is kept here; a change to them waits for the next text, rectangle or
  // line.
  Keep(TRecordedCalls::TKind::Place, static_cast<qsizetype>(FCalls.FPlacements.size()), 0, 0, 0);
  FCalls.FPlacements.push_back(Placement);
}

TRecordedCalls TRecordedCanvas::Take()
{
  // Without the resets, a tool unchanged since the last record would be missing from the next one.
  FFont.reset();
  FBrush.reset();
  FPen.reset();
  TRecordedCalls Calls = std::move(FCalls);
  FCalls = {};
  // The next page is likely as full: room for it at once, not grown step
  // by step.
  FCalls.FCalls.reserve(Calls.FCalls.size());
  FCalls.FTexts.reserve(Calls.FTexts.size());
  return Calls;
}

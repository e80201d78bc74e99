#pragma once

#include "platform/Canvas.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// Drawing calls kept to be made again on another canvas, maybe on another
// thread: each call with the font, brush and pen it was made with.
class TRecordedCalls {
public:
  // Makes the calls on Canvas, in order, each in its own font, brush and
  // pen.
  void Replay(TCanvas& Canvas) const;
  bool Empty() const { return FCalls.empty(); }

private:
  friend class TRecordedCanvas;

  // FontLook changes only the font's colour and style.
  enum class TKind : std::uint8_t { Font, FontLook, Brush, Pen, Text, Rectangle, Line, Place };
  struct TCall {
    TKind Kind;
    // A text's place in FTexts, its length and its X and Y; the index of
    // a font, brush or pen; a font's colour and style; or the coordinates.
    qsizetype A, B;
    int C, D;
  };
  std::vector<TCall> FCalls;
  std::vector<TFont> FFonts;
  std::vector<TBrush> FBrushes;
  std::vector<TPen> FPens;
  std::vector<TPlacement> FPlacements;
  QString FTexts;
};

// A canvas that keeps its drawing calls instead of drawing; it measures on
// another canvas, so that what it keeps lays out as it will draw.
class TRecordedCanvas : public TCanvas {
public:
  explicit TRecordedCanvas(TCanvas& Measure) : FMeasure(Measure) {}

  void TextOut(int X, int Y, QStringView Text) override;
  int TextWidth(QStringView Text) override;
  int TextHeight(QStringView Text) override;
  void Rectangle(int X1, int Y1, int X2, int Y2) override;
  void Line(int X1, int Y1, int X2, int Y2) override;
  void Place(const TPlacement& Placement) override;

  // The calls kept since the last take; the next call starts a new record.
  TRecordedCalls Take();

private:
  void KeepFont();
  void KeepBrush();
  void KeepPen();
  void Keep(TRecordedCalls::TKind Kind, qsizetype A, qsizetype B, int C, int D);

  TCanvas& FMeasure;
  TRecordedCalls FCalls;
  std::optional<TFont> FFont;
  std::optional<TBrush> FBrush;
  std::optional<TPen> FPen;
};

#pragma once

#include "platform/Color.h"
#include "platform/Font.h"

#include <QRect>
#include <QStringView>

enum class TBrushStyle { bsSolid, bsClear };

struct TBrush {
  TColor Color = clWhite;
  TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TPen {
  TColor Color = clBlack;
  int Width = 1;
};

// Where the drawing that follows lands on the device: scaled by Scale,
// then moved by (X, Y), and cut off outside Clip (in device pixels). A
// page put in a cell of a sheet is drawn so.
struct TPlacement {
  double Scale = 1;
  double X = 0;
  double Y = 0;
  QRect Clip;

  bool IsIdentity() const { return Scale == 1 && X == 0 && Y == 0 && Clip.isNull(); }
  bool operator==(const TPlacement&) const = default;
};

// The page surface, in device pixels with the origin at the top left.
// Font, brush and pen stay as set between calls.
class TCanvas {
public:
  virtual ~TCanvas();

  TFont Font;
  TBrush Brush;
  TPen Pen;

  // Draws Text with its top-left corner at (X, Y); a solid brush fills the
  // text background in the brush colour, a clear brush leaves it.
  virtual void TextOut(int X, int Y, QStringView Text) = 0;
  virtual int TextWidth(QStringView Text) = 0;
  virtual int TextHeight(QStringView Text) = 0;
  // Fills with the brush and outlines with the pen.
  virtual void Rectangle(int X1, int Y1, int X2, int Y2) = 0;
  virtual void Line(int X1, int Y1, int X2, int Y2) = 0;
  // Places the drawing from now on; the identity placement ends it.
  virtual void Place(const TPlacement& Placement) = 0;
};

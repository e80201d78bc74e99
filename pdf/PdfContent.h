#pragma once

#include "pdf/PdfPage.h"
#include "platform/Canvas.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QPainterPath;
class TPdfFont;

// How a string of glyphs is shown: a face at a size, the spacing added
// after each glyph (the cell grid's), the fill, and how far to the left a
// thickened face is shown again. Besides the faces Qt itself slants or
// thickens, a face may be Slanted or Thickened for the text it shows.
struct TTextLook {
  const TPdfFont& Face;
  qreal Size;
  double Spacing;
  TColor Color;
  double BoldShift;
  bool Slanted = false;
  bool Thickened = false;
};

// The content stream of one page: PDF operators in device pixels, y down
// the page. It keeps the graphics and text state it has set, so that a
// colour, line width, face or text line already in force is not written
// again.
class TPdfContent {
public:
  // Starts a page with Setup (the device transform), written into Buffer.
  void Begin(const QByteArray& Setup, std::string Buffer);
  // The content of the page and its marks; the buffer goes with it.
  TPdfPage Finish();
  void Clear();
  // The page's canvas met Face for the first time, through Source.
  void Meet(const TPdfFont& Face, TFaceSource Source);

  void SetFill(TColor Color);
  void FillRect(double X, double Y, double Width, double Height, TColor Color);
  // The outline lies inside the rectangle, right and bottom edges excluded.
  void Rectangle(int X1, int Y1, int X2, int Y2, const TPen& Pen, const TBrush& Brush);
  // A line with flat ends.
  void Line(double X1, double Y1, double X2, double Y2, TColor Color, double Width);
  // Fills Path with the current fill.
  void FillPath(const QPainterPath& Path);
  // Glyphs from the baseline point (X, Y), as one show operator.
  void Show(const TTextLook& Look, double X, double Y, std::span<const quint32> Glyphs);
  // Scales, moves and clips what follows, until the next placement.
  void Place(const TPlacement& Placement);
  // The box of Shape that stands for Code, its cell's left edge at X on
  // the baseline Y.
  void ShowBox(const TBoxShape& Shape, char32_t Code, double X, double Y, TColor Color);

private:
  void ForgetGraphicsState();
  void BeginText();
  void EndText();
  void SelectFace(const TPdfFont& Face, qreal Size, double Spacing);
  void SetSpacing(double Spacing);
  void PlaceText(double X, double Y);
  void SetStroke(TColor Color);
  void SetColor(TColor Color, const char* Operator, bool& Set, TColor& Current);
  void WriteColor(TColor Color);
  void SetLineWidth(double Width);
  // 0 flat ends; 2 square ends with mitred corners.
  void SetLineCap(int Cap);
  void StrokeLine(double X1, double Y1, double X2, double Y2);
  void Number(double Value);
  void Number(int Value);
  // The numbers, a space between each.
  void Numbers(std::initializer_list<double> Values);

  TPdfPage FPage;
  std::string& FContent = FPage.Content;
  // The last page's sizes: pages of a file are much alike, and room grown
  // by doubling leaves up to half of each page in flight unused.
  std::size_t FLastContent = 0;
  std::size_t FLastMarks = 0;
  bool FInText = false;
  // Where the text line starts when FLinePlaced, for moves relative to it.
  bool FLinePlaced = false;
  double FLineX = 0;
  double FLineY = 0;
  const TPdfFont* FTextFace = nullptr;
  qreal FTextSize = 0;
  double FTextSpacing = 0;
  // Whether a box font is in force rather than a face, and its shape.
  bool FTextBox = false;
  TBoxShape FTextBoxShape;
  double FTextSlant = 0;
  bool FFillSet = false;
  TColor FFill = clBlack;
  bool FStrokeSet = false;
  TColor FStroke = clBlack;
  double FLineWidth = -1;
  int FLineCap = -1;
  // Colours as written: a page goes back and forth between a few.
  std::vector<std::pair<TColor, std::string>> FColorTexts;
  // Whether a placement's graphics state is saved, to be restored.
  bool FPlaced = false;
};

/*
 * Turns drawing calls into the operators of a page's content stream, between Begin and Finish.
 * Text calls open a text object when needed, and calls that draw paths or change the placement
 * close it first, since PDF allows neither inside one. Setters compare with the state last written
 * and stay silent when nothing changes, so whatever alters that state behind them has to call
 * ForgetGraphicsState. Font names are not written here: marks record the places in the content
 * they belong to.
 */
#include "pdf/PdfContent.h"

#include "pdf/PdfDocument.h"
#include "pdf/PdfFont.h"
#include "platform/LaidOutText.h"

#include <QPainterPath>
#include <limits>

namespace {

// How far Qt's PDF writer slants a face that has no italic of its own.
constexpr double FaceSlant = 0.3;

// A byte of a literal string; a carriage return would be read as a line end.
char* PutStringByte(char* Out, unsigned char Byte)
{
  // Unescaped, a parenthesis or backslash among the glyph bytes could end the string early or
  // swallow the next byte.
  if (Byte == '(' || Byte == ')' || Byte == '\\')
    *Out++ = '\\';
  if (Byte == '\r') {
    *Out++ = '\\';
    *Out++ = 'r';
    return Out;
  }
  *Out++ = static_cast<char>(Byte);
  return Out;
}

// Two bytes a glyph, as the faces' encoding reads them; at most six.
char* PutGlyph(char* Out, quint32 Glyph)
{
  // High byte first: glyph 0x0128 becomes 01, a backslash and 28, because 28 is an opening
  // parenthesis.
  return PutStringByte(PutStringByte(Out, static_cast<unsigned char>(Glyph >> 8)),
                       static_cast<unsigned char>(Glyph & 0xFF));
}

} // namespace

void TPdfContent::Begin(const QByteArray& Setup, std::string Buffer)
{
  FPage = {};
  FContent = std::move(Buffer);
  // Room for the last page and an eighth more: after 8000 bytes, 9000 are reserved. The assignment
  // below replaces the buffer's old text but keeps its room.
  FContent.reserve(FLastContent + FLastContent / 8);
  FContent.assign(Setup.constData(), static_cast<std::size_t>(Setup.size()));
  FPage.Marks.reserve(FLastMarks + FLastMarks / 8);
  FInText = false;
  FPlaced = false;
  ForgetGraphicsState();
  // A page starts with no spacing.
  FTextSpacing = 0;
}

// What a restored graphics state holds is not known here: every colour,
// line and face is written again when next used.
void TPdfContent::ForgetGraphicsState()
{
  FTextFace = nullptr;
  FTextBox = false;
  // NaN differs from every number, itself included, so the next SetSpacing writes its operator
  // whatever the value.
  FTextSpacing = std::numeric_limits<double>::quiet_NaN();
  FFillSet = false;
  FStrokeSet = false;
  // No real width or cap is negative, so the next one asked for is written.
  FLineWidth = -1;
  FLineCap = -1;
}

TPdfPage TPdfContent::Finish()
{
  EndText();
  // Each q needs its Q before the content ends.
  if (FPlaced)
    FContent += "Q\n";
  FPlaced = false;
  FLastContent = FContent.size();
  FLastMarks = FPage.Marks.size();
  // FContent is a reference to FPage.Content, so it stays valid and names the emptied page's
  // string afterwards. The sizes above have to be taken before this move.
  TPdfPage Page = std::move(FPage);
  FPage = {};
  return Page;
}

void TPdfContent::Clear()
{
  FPage = {};
}

void TPdfContent::Meet(const TPdfFont& Face, TFaceSource Source)
{
  // The mark goes in first, so that the size of Sources is the index its source is about to get.
  FPage.Marks.push_back({TPdfMark::TKind::FaceMet, false, FContent.size(), 0, &Face, FPage.Sources.size()});
  FPage.Sources.push_back(std::move(Source));
}

void TPdfContent::Place(const TPlacement& Placement)
{
  EndText();
  // Placements replace one another and do not nest: the old one is undone before the new one is
  // saved. An identity placement only undoes.
  if (FPlaced)
    FContent += "Q\n";
  FPlaced = !Placement.IsIdentity();
  ForgetGraphicsState();
  if (!FPlaced)
    return;
  FContent += "q\n";
  // The clip is written before the matrix, so it is in unscaled page coordinates.
  if (!Placement.Clip.isNull()) {
    Numbers({double(Placement.Clip.x()), double(Placement.Clip.y()), double(Placement.Clip.width()),
             double(Placement.Clip.height())});
    FContent += " re W n\n";
  }
  // Scale 0.5 with X 100 and Y 50 takes the point (10, 20) to (105, 60).
  Numbers({Placement.Scale, 0.0, 0.0, Placement.Scale, Placement.X, Placement.Y});
  FContent += " cm\n";
}

void TPdfContent::StrokeLine(double X1, double Y1, double X2, double Y2)
{
  Number(X1);
  FContent += ' ';
  Number(Y1);
  FContent += " m ";
  Number(X2);
  FContent += ' ';
  Number(Y2);
  FContent += " l S\n";
}

void TPdfContent::SetLineCap(int Cap)
{
  if (FLineCap != Cap) {
    // Square ends bring the mitred join with them; flat ends leave the join alone, as a single
    // line has no corners.
    FContent += Cap == 2 ? "2 J 0 j\n" : "0 J\n";
    FLineCap = Cap;
  }
}

void TPdfContent::FillRect(double X, double Y, double Width, double Height, TColor Color)
{
  EndText();
  SetFill(Color);
  Numbers({X, Y, Width, Height});
  FContent += " re f\n";
}

void TPdfContent::Rectangle(int X1, int Y1, int X2, int Y2, const TPen& Pen, const TBrush& Brush)
{
  EndText();
  const bool Filled = Brush.Style == TBrushStyle::bsSolid;
  if (Filled)
    SetFill(Brush.Color);
  SetStroke(Pen.Color);
  SetLineWidth(Pen.Width);
  SetLineCap(2);
  Number(X1);
  FContent += ' ';
  Number(Y1);
  FContent += ' ';
  // The stroke is centred on its path, so the path stops a pixel short: from X1 10 to X2 20 the
  // width is 9 and the right edge runs along 19.
  Number(X2 - X1 - 1);
  FContent += ' ';
  Number(Y2 - Y1 - 1);
  FContent += Filled ? " re B\n" : " re S\n";
}

void TPdfContent::Line(double X1, double Y1, double X2, double Y2, TColor Color, double Width)
{
  EndText();
  SetStroke(Color);
  SetLineWidth(Width);
  SetLineCap(0);
  StrokeLine(X1, Y1, X2, Y2);
}

void TPdfContent::FillPath(const QPainterPath& Path)
{
  EndText();
  if (Path.isEmpty())
    return;
  for (int I = 0; I < Path.elementCount(); ++I) {
    const QPainterPath::Element Element = Path.elementAt(I);
    Number(Element.x);
    FContent += ' ';
    Number(Element.y);
    switch (Element.type) {
    case QPainterPath::MoveToElement:
      FContent += " m\n";
      break;
    case QPainterPath::LineToElement:
      FContent += " l\n";
      break;
    case QPainterPath::CurveToElement:
    case QPainterPath::CurveToDataElement:
      // A curve comes as three elements, two control points and the end point. Only the last, with
      // no further curve data after it, gets the operator.
      FContent += (I + 1 < Path.elementCount() && Path.elementAt(I + 1).type == QPainterPath::CurveToDataElement)
                    ? " "
                    : " c\n";
      break;
    }
  }
  FContent += "f\n";
}

// Qt's writer thickens a face that has no bold of its own by showing the
// text again a little to the left, marked as no text of its own; so does
// this.
void TPdfContent::Show(const TTextLook& Look, double X, double Y, std::span<const quint32> Glyphs)
{
  BeginText();
  SelectFace(Look.Face, Look.Size, Look.Spacing);
  SetFill(Look.Color);
  // The look's own slant wins over the one for a face without italics; zero lets PlaceText use
  // short relative moves.
  FTextSlant = Look.Slanted ? SyntheticSlant : Look.Face.SyntheticItalic() ? FaceSlant : 0.0;
  PlaceText(X, Y);
  const std::size_t Start = FContent.size();
  // A glyph takes four bytes at most when both are escaped, so this is room enough with the two
  // parentheses; the unused rest is cut off below.
  FContent.resize(Start + 6 * Glyphs.size() + 2);
  char* Out = FContent.data() + Start;
  *Out++ = '(';
  for (const quint32 Glyph : Glyphs)
    Out = PutGlyph(Out, Glyph);
  *Out++ = ')';
  FContent.resize(static_cast<std::size_t>(Out - FContent.data()));
  if (!Look.Face.SyntheticBold() && !Look.Thickened) {
    FContent += " Tj\n";
    return;
  }
  // Copied before the operator is added, so that the string alone can be shown again.
  const std::string Shown = FContent.substr(Start);
  FContent += " Tj\n/Span << /ActualText <> >> BDC\n";
  // This also moves the remembered line start: with X 100 and a shift of 0.5, the next relative
  // move counts from 99.5.
  PlaceText(X - Look.BoldShift, Y);
  FContent += Shown;
  FContent += " Tj\nEMC\n";
}

// A box font draws in pixels: at size 1, a glyph's units are the page's.
void TPdfContent::ShowBox(const TBoxShape& Shape, char32_t Code, double X, double Y, TColor Color)
{
  BeginText();
  // Whether the same box font is already in force has to be asked before the fields below are
  // overwritten. The position lies after BT, ahead of the text's other operators.
  TPdfMark Mark{TPdfMark::TKind::Box, FTextBox && FTextBoxShape == Shape, FContent.size()};
  Mark.Source = FPage.Shapes.size();
  Mark.Code = Code;
  FPage.Shapes.push_back(Shape);
  FTextBox = true;
  FTextBoxShape = Shape;
  // The box font displaces the face, so the next Show has to select its face anew.
  FTextFace = nullptr;
  SetSpacing(0);
  SetFill(Color);
  FTextSlant = 0;
  PlaceText(X, Y);
  // The two hex digits start one past the opening bracket, and their position is known only once
  // the placement is written.
  Mark.CodeAt = FContent.size() + 1;
  FContent += "<00> Tj\n";
  FPage.Marks.push_back(Mark);
}

void TPdfContent::BeginText()
{
  if (!FInText) {
    FContent += "BT\n";
    FInText = true;
    FTextFace = nullptr;
    FTextBox = false;
    // BT resets the text matrix, so the first placement in a text object has to be absolute.
    // Spacing outlives the object and is not forgotten.
    FLinePlaced = false;
  }
}

void TPdfContent::EndText()
{
  if (FInText) {
    FContent += "ET\n";
    FInText = false;
  }
}

void TPdfContent::SelectFace(const TPdfFont& Face, qreal Size, double Spacing)
{
  if (FTextFace != &Face || FTextSize != Size) {
    // Only the size is written; the mark keeps the position just before it for the face's name.
    // Faces are compared by address.
    FPage.Marks.push_back({TPdfMark::TKind::FaceName, false, FContent.size(), 0, &Face});
    FContent += ' ';
    Number(Size);
    FContent += " Tf\n";
    FTextFace = &Face;
    FTextSize = Size;
    FTextBox = false;
  }
  SetSpacing(Spacing);
}

void TPdfContent::SetSpacing(double Spacing)
{
  if (Spacing != FTextSpacing) {
    Number(Spacing);
    FContent += " Tc\n";
    FTextSpacing = Spacing;
  }
}

// The text origin at a baseline point, y pointing down the page as the
// device's does, slanted as the text shown asks.
void TPdfContent::PlaceText(double X, double Y)
{
  const bool Slanted = FTextSlant != 0;
  if (FLinePlaced && !Slanted) {
    Number(X - FLineX);
    FContent += ' ';
    // The matrix in force points y up, hence the reversed difference: from (100, 200) to (150,
    // 220) the move is 50 -20.
    Number(FLineY - Y);
    FContent += " Td ";
  } else {
    FContent += "1 0 ";
    // The slant shifts a point sideways by its height: at 0.3, a point 10 above the baseline moves
    // 3 to the right.
    Number(FTextSlant);
    FContent += " -1 ";
    Number(X);
    FContent += ' ';
    Number(Y);
    FContent += " Tm ";
  }
  // A relative move would inherit the slant, so the text after slanted text gets a full matrix
  // again.
  FLinePlaced = !Slanted;
  FLineX = X;
  FLineY = Y;
}

void TPdfContent::SetFill(TColor Color)
{
  SetColor(Color, " rg\n", FFillSet, FFill);
}

void TPdfContent::SetStroke(TColor Color)
{
  SetColor(Color, " RG\n", FStrokeSet, FStroke);
}

// Writes Color with Operator unless it is the colour already Set.
void TPdfContent::SetColor(TColor Color, const char* Operator, bool& Set, TColor& Current)
{
  if (Set && Color == Current)
    return;
  WriteColor(Color);
  FContent += Operator;
  Current = Color;
  Set = true;
}

void TPdfContent::WriteColor(TColor Color)
{
  constexpr std::size_t Kept = 16;
  // The text is kept without its operator, so fill and stroke share it. The first 16 colours stay
  // across pages; later ones are formatted each time.
  for (const auto& [Known, Text] : FColorTexts)
    if (Known == Color) {
      FContent += Text;
      return;
    }
  const std::size_t Start = FContent.size();
  const QColor Resolved = ColorToQColor(Color);
  Number(Resolved.redF());
  FContent += ' ';
  Number(Resolved.greenF());
  FContent += ' ';
  Number(Resolved.blueF());
  if (FColorTexts.size() < Kept)
    FColorTexts.emplace_back(Color, FContent.substr(Start));
}

void TPdfContent::SetLineWidth(double Width)
{
  if (Width == FLineWidth)
    return;
  Number(Width);
  FContent += " w\n";
  FLineWidth = Width;
}

void TPdfContent::Number(double Value)
{
  AppendPdfNumber(FContent, Value);
}

void TPdfContent::Number(int Value)
{
  AppendPdfNumber(FContent, Value);
}

void TPdfContent::Numbers(std::initializer_list<double> Values)
{
  for (const double& Value : Values) {
    // Compares addresses, not values, so that a number equal to the first still gets its space.
    if (&Value != Values.begin())
      FContent += ' ';
    Number(Value);
  }
}

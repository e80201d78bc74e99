#include "pdf/PdfCanvas.h"

#include "platform/Exceptions.h"
#include "pdf/PdfDocument.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace {

// A device that only reports its resolution: what fonts are measured at.
class TResolutionDevice : public QPaintDevice {
public:
  explicit TResolutionDevice(int Dpi) : FDpi(Dpi) {}
  QPaintEngine* paintEngine() const override { return nullptr; }

protected:
  int metric(PaintDeviceMetric Metric) const override
  {
    switch (Metric) {
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return FDpi;
    case PdmDepth:
      return 32;
    case PdmNumColors:
      return std::numeric_limits<int>::max();
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      return static_cast<int>(devicePixelRatioFScale());
    default:
      return 0;
    }
  }

private:
  int FDpi;
};

// Whether Qt found a face at all: for a script no installed face covers it
// hands out a stand-in box font that reports valid, has no descent and no
// font tables, and crashes when asked its family.
bool HasFace(const QRawFont& Raw)
{
  return Raw.isValid() && (Raw.descent() > 0 || !Raw.fontTable("head").isEmpty());
}

// Whether a run shows missing-glyph boxes: glyph 0, or no face at all.
bool HasBoxes(const QGlyphRun& Run)
{
  const QList<quint32> Glyphs = Run.glyphIndexes();
  return !HasFace(Run.rawFont()) || std::find(Glyphs.begin(), Glyphs.end(), 0u) != Glyphs.end();
}

// The longest text whose boxes are marked with their characters. Taking
// glyphs a character at a time costs the whole line each time; a longer
// line runs far past any page, and its boxes stay unmarked.
constexpr qsizetype MarkedBoxesUpTo = 4096;

// How far Qt's PDF writer slants a face that has no italic of its own.
constexpr double SyntheticSlant = 0.3;

// A byte of a literal string; a carriage return would be read as a line end.
char* PutStringByte(char* Out, unsigned char Byte)
{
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
  return PutStringByte(PutStringByte(Out, static_cast<unsigned char>(Glyph >> 8)),
                       static_cast<unsigned char>(Glyph & 0xFF));
}

} // namespace

TPdfCanvas::TPdfCanvas(int Dpi, QString NotDrawingError)
  : FDevice(std::make_unique<TResolutionDevice>(Dpi)),
    FNotDrawingError(std::move(NotDrawingError)),
    FFonts(FDevice.get())
{
}

TPdfCanvas::~TPdfCanvas() = default;

void TPdfCanvas::BeginPage(TPdfDocument& Document, const QByteArray& Setup)
{
  FDocument = &Document;
  // The buffer keeps its capacity from page to page.
  FContent.assign(Setup.constData(), static_cast<std::size_t>(Setup.size()));
  FInText = false;
  FTextFace = nullptr;
  FTextSpacing = 0;
  FFillSet = false;
  FStrokeSet = false;
  FLineWidth = -1;
  FLineCap = -1;
}

std::string_view TPdfCanvas::EndPage()
{
  EndText();
  FDocument = nullptr;
  return FContent;
}

void TPdfCanvas::Reset()
{
  FDocument = nullptr;
  FContent.clear();
  FFaces.clear();
  FRefusedFaces.clear();
  FCellFonts.clear();
}

QByteArray TPdfCanvas::WriteFonts(TPdfDocument& Document)
{
  QByteArray Resources = "<< ";
  for (const auto& Face : FFaces) {
    Face->Write(Document);
    Resources += Face->Name() + " " + QByteArray::number(Face->Object()) + " 0 R ";
  }
  return Resources + ">>";
}

const TDeviceFont& TPdfCanvas::CurrentFont()
{
  return FFonts.Find(Font);
}

void TPdfCanvas::CheckDrawing() const
{
  if (!FDocument)
    throw EInvalidOperation(FNotDrawingError);
}

int TPdfCanvas::TextWidth(QStringView Text)
{
  return CurrentFont().Width(Text);
}

int TPdfCanvas::TextHeight(QStringView)
{
  return CurrentFont().Metrics.height();
}

TPdfFont* TPdfCanvas::FaceFor(const QRawFont& Raw)
{
  if (!HasFace(Raw))
    return nullptr;
  for (const auto& Face : FFaces)
    if (Face->Shows(Raw))
      return Face.get();
  for (const QRawFont& Refused : FRefusedFaces)
    if (SameFace(Raw, Refused))
      return nullptr;
  THbFace Face = TPdfFont::EmbeddableFace(Raw);
  if (!Face) {
    FRefusedFaces.push_back(Raw);
    return nullptr;
  }
  FFaces.push_back(
    std::make_unique<TPdfFont>(Raw, std::move(Face), static_cast<int>(FFaces.size()) + 1, FDocument->Reserve()));
  return FFaces.back().get();
}

const TPdfCanvas::TCellFont& TPdfCanvas::CellFontFor(const TDeviceFont& Device)
{
  const auto Known = FCellFonts.find(&Device);
  if (Known != FCellFonts.end())
    return Known->second;
  TCellFont Cell;
  if (Device.Raw.isValid()) {
    Cell.Face = FaceFor(Device.Raw);
    const QList<quint32> Zero{Device.CellGlyph(u'0')};
    Cell.Spacing = Device.Advance - Device.Raw.advancesForGlyphIndexes(Zero, QRawFont::UseDesignMetrics)[0].x();
  }
  return FCellFonts.emplace(&Device, Cell).first->second;
}

void TPdfCanvas::TextOut(int X, int Y, QStringView Text)
{
  CheckDrawing();
  const TDeviceFont& Device = CurrentFont();
  if (!DrawCells(X, Y, Text, Device))
    DrawLaidOut(X, Y, Text, Device);
}

// A solid brush fills behind the text as Qt does: from the font's ascent
// above the baseline to its descent below, as wide as the text advances.
void TPdfCanvas::DrawBackground(int X, int Baseline, qreal Width, const TDeviceFont& Device)
{
  if (Brush.Style != TBrushStyle::bsSolid)
    return;
  const QFontMetricsF Metrics(Device.Font, FDevice.get());
  FillRect(X, Baseline - Metrics.ascent(), Width, Metrics.ascent() + Metrics.descent(), Brush.Color);
}

// Text whose every character is one cell of the grid: one show operator.
bool TPdfCanvas::DrawCells(int X, int Y, QStringView Text, const TDeviceFont& Device)
{
  for (const QChar Ch : Text)
    if (Device.CellGlyph(Ch.unicode()) == 0)
      return false;
  const TCellFont& Cell = CellFontFor(Device);
  if (!Cell.Face)
    return false;
  DrawBackground(X, Y + Device.Ascent, Text.size() * Device.Advance, Device);
  BeginText();
  SelectFace(*Cell.Face, Device.Raw.pixelSize(), Cell.Spacing);
  SetFill(Font.Color);
  PlaceText(X, Y + Device.Ascent);
  const std::size_t Start = FContent.size();
  FContent.resize(Start + 6 * static_cast<std::size_t>(Text.size()) + 2);
  char* Out = FContent.data() + Start;
  *Out++ = '(';
  for (const QChar Ch : Text) {
    const quint32 Glyph = Device.CellGlyph(Ch.unicode());
    Cell.Face->Use(Glyph, Ch.unicode());
    Out = PutGlyph(Out, Glyph);
  }
  *Out++ = ')';
  FContent.resize(static_cast<std::size_t>(Out - FContent.data()));
  Show(Start, X, Y + Device.Ascent, Device.Raw);
  return true;
}

// Any other text: laid out by Qt as it would draw it, then each glyph placed.
QTextLine TPdfCanvas::LaidOut(QStringView Text, const TDeviceFont& Device)
{
  const auto Known = std::find_if(FLaidOut.begin(), FLaidOut.end(), [&](const TLaidOut& Entry) {
    return Entry.Device == &Device && Entry.Text == Text;
  });
  if (Known != FLaidOut.end()) {
    std::rotate(FLaidOut.begin(), Known, Known + 1);
  } else {
    if (FLaidOut.size() == LaidOutKept)
      FLaidOut.pop_back();
    auto Layout = std::make_unique<QTextLayout>(Text.toString(), Device.Font, FDevice.get());
    Layout->beginLayout();
    QTextLine Line = Layout->createLine();
    if (Line.isValid())
      Line.setLineWidth(std::numeric_limits<int>::max() / 4);
    Layout->endLayout();
    FLaidOut.insert(FLaidOut.begin(), {&Device, Text.toString(), std::move(Layout)});
  }
  return FLaidOut.front().Layout->lineAt(0);
}

void TPdfCanvas::DrawLaidOut(int X, int Y, QStringView Text, const TDeviceFont& Device)
{
  const QTextLine Line = LaidOut(Text, Device);
  if (!Line.isValid())
    return;
  const int Baseline = Y + Device.Ascent;
  const QPointF Origin(X, Baseline - Line.ascent());
  DrawBackground(X, Baseline, Line.naturalTextWidth(), Device);
  SetFill(Font.Color);
  const QList<QGlyphRun> Runs = Line.glyphRuns();
  if (Text.size() <= MarkedBoxesUpTo && std::any_of(Runs.begin(), Runs.end(), HasBoxes)) {
    DrawByCharacter(Text, Line, Origin, Device);
  } else {
    for (const QGlyphRun& Run : Runs)
      DrawRun(Run, Text, Origin, Device);
  }
  DrawDecorations(X, Baseline, Line.naturalTextWidth(), Device);
}

// The glyphs of a run, each with the character it shows where single
// characters tell. Where Qt found no face, the font's missing-glyph box
// stands in.
void TPdfCanvas::DrawRun(const QGlyphRun& Run, QStringView Text, QPointF Origin, const TDeviceFont& Device)
{
  QRawFont Raw = Run.rawFont();
  QList<quint32> Glyphs = Run.glyphIndexes();
  if (!HasFace(Raw)) {
    Raw = QRawFont::fromFont(Device.Font);
    Glyphs.fill(0);
  }
  const QList<QPointF> Positions = Run.positions();
  std::map<quint32, char32_t> Shows;
  for (const char32_t Code : Text.toUcs4()) {
    const QList<quint32> One = Raw.glyphIndexesForString(QString::fromUcs4(&Code, 1));
    if (One.size() == 1 && One[0] != 0)
      Shows.try_emplace(One[0], Code);
  }
  for (qsizetype I = 0; I < Glyphs.size(); ++I) {
    const auto Known = Shows.find(Glyphs[I]);
    DrawGlyph(Raw, Glyphs[I], Known == Shows.end() ? 0 : Known->second, Origin + Positions[I]);
  }
}

// Text with characters no face draws: Qt shows each as a missing-glyph box.
// The glyphs are taken a character at a time, so that every box is marked
// with the character it stands for. Where Qt found no face at all, the
// font's own glyph is drawn if it has one.
void TPdfCanvas::DrawByCharacter(QStringView Text, const QTextLine& Line, QPointF Origin, const TDeviceFont& Device)
{
  const QRawFont Primary = QRawFont::fromFont(Device.Font);
  // A glyph that several characters of one cluster share is drawn once.
  std::set<std::tuple<quint32, qreal, qreal>> Drawn;
  for (qsizetype At = 0; At < Text.size();) {
    const bool Pair = Text[At].isHighSurrogate() && At + 1 < Text.size() && Text[At + 1].isLowSurrogate();
    const char32_t Code = Pair ? QChar::surrogateToUcs4(Text[At], Text[At + 1]) : Text[At].unicode();
    const int Length = Pair ? 2 : 1;
    for (const QGlyphRun& Run : Line.glyphRuns(static_cast<int>(At), Length)) {
      QRawFont Raw = Run.rawFont();
      QList<quint32> Glyphs = Run.glyphIndexes();
      if (!HasFace(Raw)) {
        Raw = Primary;
        const QList<quint32> Own = Raw.glyphIndexesForString(QString::fromUcs4(&Code, 1));
        Glyphs.fill(Own.size() == 1 ? Own[0] : 0);
      }
      const QList<QPointF> Positions = Run.positions();
      for (qsizetype I = 0; I < Glyphs.size(); ++I) {
        const QPointF Place = Origin + Positions[I];
        if (!Drawn.emplace(Glyphs[I], Place.x(), Place.y()).second)
          continue;
        if (Glyphs[I] == 0)
          DrawBox(Raw, Code, Place);
        else
          DrawGlyph(Raw, Glyphs[I], I == 0 ? Code : 0, Place);
      }
    }
    At += Length;
  }
}

// The missing-glyph box for a character no face draws, marked so that the
// text reads back as the character.
void TPdfCanvas::DrawBox(const QRawFont& Raw, char32_t Shows, QPointF At)
{
  if (Shows == 0) {
    DrawGlyph(Raw, 0, 0, At);
    return;
  }
  EndText();
  FContent += "/Span << /ActualText <FEFF" + Utf16Hex(Shows).toStdString() + "> >> BDC\n";
  DrawGlyph(Raw, 0, 0, At);
  EndText();
  FContent += "EMC\n";
}

void TPdfCanvas::DrawGlyph(const QRawFont& Raw, quint32 Glyph, char32_t Shows, QPointF At)
{
  if (TPdfFont* Face = FaceFor(Raw)) {
    BeginText();
    SelectFace(*Face, Raw.pixelSize(), 0);
    PlaceText(At.x(), At.y());
    if (Shows != 0)
      Face->Use(Glyph, Shows);
    else
      Face->Use(Glyph);
    char Shown[16] = {'('};
    char* Out = PutGlyph(Shown + 1, Glyph);
    *Out++ = ')';
    const std::size_t Start = FContent.size();
    FContent.append(Shown, static_cast<std::size_t>(Out - Shown));
    Show(Start, At.x(), At.y(), Raw);
    return;
  }
  // A face a PDF cannot embed: its outline, filled.
  EndText();
  const QPainterPath Path = Raw.pathForGlyph(Glyph).translated(At);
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
      FContent += (I + 1 < Path.elementCount() && Path.elementAt(I + 1).type == QPainterPath::CurveToDataElement)
                    ? " "
                    : " c\n";
      break;
    }
  }
  FContent += "f\n";
}

// Lines under and through text where Qt draws them: the underline a
// little below the font's own position but within its descent, the line
// through at a third of the ascent.
void TPdfCanvas::DrawDecorations(int X, int Baseline, qreal Width, const TDeviceFont& Device)
{
  if (!Device.Font.underline() && !Device.Font.strikeOut())
    return;
  const QFontMetricsF Metrics(Device.Font, FDevice.get());
  EndText();
  SetStroke(Font.Color);
  SetLineWidth(Metrics.lineWidth());
  SetLineCap(0);
  const double Left = std::floor(X);
  const double Right = std::floor(X + Width);
  if (Device.Font.underline()) {
    const qreal Offset = Metrics.underlinePos();
    qreal Adjusted = std::ceil(Offset) + 0.5;
    if (Offset <= Metrics.descent())
      Adjusted = std::min(Adjusted, Metrics.descent() - 0.5);
    StrokeLine(Left, Baseline + Adjusted, Right, Baseline + Adjusted);
  }
  if (Device.Font.strikeOut())
    StrokeLine(Left, Baseline - Metrics.ascent() / 3, Right, Baseline - Metrics.ascent() / 3);
}

void TPdfCanvas::StrokeLine(double X1, double Y1, double X2, double Y2)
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

void TPdfCanvas::SetLineCap(int Cap)
{
  if (FLineCap != Cap) {
    FContent += Cap == 2 ? "2 J 0 j\n" : "0 J\n";
    FLineCap = Cap;
  }
}

void TPdfCanvas::FillRect(double X, double Y, double Width, double Height, TColor Color)
{
  EndText();
  SetFill(Color);
  Number(X);
  FContent += ' ';
  Number(Y);
  FContent += ' ';
  Number(Width);
  FContent += ' ';
  Number(Height);
  FContent += " re f\n";
}

void TPdfCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
  CheckDrawing();
  EndText();
  const bool Filled = Brush.Style == TBrushStyle::bsSolid;
  if (Filled)
    SetFill(Brush.Color);
  SetStroke(Pen.Color);
  SetLineWidth(Pen.Width);
  SetLineCap(2);
  // The outline lies inside the rectangle, right and bottom edges excluded.
  Number(X1);
  FContent += ' ';
  Number(Y1);
  FContent += ' ';
  Number(X2 - X1 - 1);
  FContent += ' ';
  Number(Y2 - Y1 - 1);
  FContent += Filled ? " re B\n" : " re S\n";
}

void TPdfCanvas::Line(int X1, int Y1, int X2, int Y2)
{
  CheckDrawing();
  EndText();
  SetStroke(Pen.Color);
  SetLineWidth(Pen.Width);
  SetLineCap(0);
  StrokeLine(X1, Y1, X2, Y2);
}

void TPdfCanvas::BeginText()
{
  if (!FInText) {
    FContent += "BT\n";
    FInText = true;
    FTextFace = nullptr;
    FLinePlaced = false;
  }
}

void TPdfCanvas::EndText()
{
  if (FInText) {
    FContent += "ET\n";
    FInText = false;
  }
}

void TPdfCanvas::SelectFace(const TPdfFont& Face, qreal Size, double Spacing)
{
  if (FTextFace != &Face || FTextSize != Size) {
    FContent.append(Face.Name().constData(), static_cast<std::size_t>(Face.Name().size()));
    FContent += ' ';
    Number(Size);
    FContent += " Tf\n";
    FTextFace = &Face;
    FTextSize = Size;
  }
  if (Spacing != FTextSpacing) {
    Number(Spacing);
    FContent += " Tc\n";
    FTextSpacing = Spacing;
  }
}

// The text origin at a baseline point, y pointing down the page as the
// device's does, slanted for a face Qt slants.
void TPdfCanvas::PlaceText(double X, double Y)
{
  const bool Slanted = FTextFace && FTextFace->SyntheticItalic();
  if (FLinePlaced && !Slanted) {
    Number(X - FLineX);
    FContent += ' ';
    Number(FLineY - Y);
    FContent += " Td ";
  } else {
    FContent += "1 0 ";
    Number(Slanted ? SyntheticSlant : 0.0);
    FContent += " -1 ";
    Number(X);
    FContent += ' ';
    Number(Y);
    FContent += " Tm ";
  }
  FLinePlaced = !Slanted;
  FLineX = X;
  FLineY = Y;
}

// Shows the string written from Start, placed at (X, Y). Qt's writer
// thickens a face that has no bold of its own by showing the text again half
// a line's thickness to the left, marked as no text of its own; so does this.
void TPdfCanvas::Show(std::size_t Start, double X, double Y, const QRawFont& Raw)
{
  if (!FTextFace->SyntheticBold()) {
    FContent += " Tj\n";
    return;
  }
  const std::string Shown = FContent.substr(Start);
  FContent += " Tj\n/Span << /ActualText <> >> BDC\n";
  PlaceText(X - Raw.lineThickness() / 2, Y);
  FContent += Shown;
  FContent += " Tj\nEMC\n";
}

void TPdfCanvas::SetFill(TColor Color)
{
  SetColor(Color, " rg\n", FFillSet, FFill);
}

void TPdfCanvas::SetStroke(TColor Color)
{
  SetColor(Color, " RG\n", FStrokeSet, FStroke);
}

// Writes Color with Operator unless it is the colour already Set.
void TPdfCanvas::SetColor(TColor Color, const char* Operator, bool& Set, TColor& Current)
{
  if (Set && Color == Current)
    return;
  WriteColor(Color);
  FContent += Operator;
  Current = Color;
  Set = true;
}

void TPdfCanvas::WriteColor(TColor Color)
{
  const QColor Resolved = ColorToQColor(Color);
  Number(Resolved.redF());
  FContent += ' ';
  Number(Resolved.greenF());
  FContent += ' ';
  Number(Resolved.blueF());
}

void TPdfCanvas::SetLineWidth(double Width)
{
  if (Width == FLineWidth)
    return;
  Number(Width);
  FContent += " w\n";
  FLineWidth = Width;
}

void TPdfCanvas::Number(double Value)
{
  AppendPdfNumber(FContent, Value);
}

void TPdfCanvas::Number(int Value)
{
  AppendPdfNumber(FContent, Value);
}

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
  FFaces.Bind(Document);
  FContent.Begin(Setup);
}

std::string_view TPdfCanvas::EndPage()
{
  FDocument = nullptr;
  return FContent.Finish();
}

void TPdfCanvas::Reset()
{
  FDocument = nullptr;
  FContent.Clear();
  FFaces.Clear();
  FCellFonts.clear();
}

QByteArray TPdfCanvas::WriteFonts(TPdfDocument& Document)
{
  return FFaces.Write(Document);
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

const TPdfCanvas::TCellFont& TPdfCanvas::CellFontFor(const TDeviceFont& Device)
{
  const auto Known = FCellFonts.find(&Device);
  if (Known != FCellFonts.end())
    return Known->second;
  TCellFont Cell;
  if (Device.Raw.isValid()) {
    Cell.Face = FFaces.FaceFor(Device.Raw);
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
  FContent.FillRect(X, Baseline - Metrics.ascent(), Width, Metrics.ascent() + Metrics.descent(), Brush.Color);
}

// Text whose every character is one cell of the grid: one show operator.
bool TPdfCanvas::DrawCells(int X, int Y, QStringView Text, const TDeviceFont& Device)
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
  for (qsizetype I = 0; I < Text.size(); ++I)
    Cell.Face->Use(FGlyphs[I], Text[I].unicode());
  DrawBackground(X, Y + Device.Ascent, Text.size() * Device.Advance, Device);
  const TTextLook Look{*Cell.Face, Device.Raw.pixelSize(), Cell.Spacing, Font.Color, Device.Raw.lineThickness() / 2};
  FContent.Show(Look, X, Y + Device.Ascent, FGlyphs);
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
  FContent.SetFill(Font.Color);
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
  FContent.BeginActualText(Shows);
  DrawGlyph(Raw, 0, 0, At);
  FContent.EndActualText();
}

void TPdfCanvas::DrawGlyph(const QRawFont& Raw, quint32 Glyph, char32_t Shows, QPointF At)
{
  if (TPdfFont* Face = FFaces.FaceFor(Raw)) {
    if (Shows != 0)
      Face->Use(Glyph, Shows);
    else
      Face->Use(Glyph);
    const quint32 Glyphs[] = {Glyph};
    FContent.Show({*Face, Raw.pixelSize(), 0, Font.Color, Raw.lineThickness() / 2}, At.x(), At.y(), Glyphs);
    return;
  }
  // A face a PDF cannot embed: its outline, filled.
  FContent.FillPath(Raw.pathForGlyph(Glyph).translated(At));
}

// Lines under and through text where Qt draws them: the underline a
// little below the font's own position but within its descent, the line
// through at a third of the ascent.
void TPdfCanvas::DrawDecorations(int X, int Baseline, qreal Width, const TDeviceFont& Device)
{
  if (!Device.Font.underline() && !Device.Font.strikeOut())
    return;
  const QFontMetricsF Metrics(Device.Font, FDevice.get());
  const double Left = std::floor(X);
  const double Right = std::floor(X + Width);
  if (Device.Font.underline()) {
    const qreal Offset = Metrics.underlinePos();
    qreal Adjusted = std::ceil(Offset) + 0.5;
    if (Offset <= Metrics.descent())
      Adjusted = std::min(Adjusted, Metrics.descent() - 0.5);
    FContent.Line(Left, Baseline + Adjusted, Right, Baseline + Adjusted, Font.Color, Metrics.lineWidth());
  }
  if (Device.Font.strikeOut())
    FContent.Line(Left, Baseline - Metrics.ascent() / 3, Right, Baseline - Metrics.ascent() / 3, Font.Color,
                  Metrics.lineWidth());
}

void TPdfCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
  CheckDrawing();
  FContent.Rectangle(X1, Y1, X2, Y2, Pen, Brush);
}

void TPdfCanvas::Line(int X1, int Y1, int X2, int Y2)
{
  CheckDrawing();
  FContent.Line(X1, Y1, X2, Y2, Pen.Color, Pen.Width);
}

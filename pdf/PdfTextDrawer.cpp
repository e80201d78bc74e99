#include "pdf/PdfTextDrawer.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace {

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

TPdfTextDrawer::TPdfTextDrawer(QPaintDevice* Device, TPdfContent& Content, TPdfFaces& Faces)
  : FDevice(Device), FContent(Content), FFaces(Faces)
{
}

TPdfTextDrawer::~TPdfTextDrawer() = default;

void TPdfTextDrawer::Draw(int X, int Y, QStringView Text, const TDeviceFont& Device, TColor Color, const TBrush& Brush)
{
  if (!DrawCells(X, Y, Text, Device, Color, Brush))
    DrawLaidOut(X, Y, Text, Device, Color, Brush);
}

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
    Cell.Face = FFaces.FaceFor(Device.Raw);
    const QList<quint32> Zero{Device.CellGlyph(u'0')};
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
  for (qsizetype I = 0; I < Text.size(); ++I)
    Cell.Face->Use(FGlyphs[I], Text[I].unicode());
  DrawBackground(X, Y + Device.Ascent, Text.size() * Device.Advance, Device, Brush);
  const TTextLook Look{*Cell.Face, Cell.Size, Cell.Spacing, Color, Cell.BoldShift};
  FContent.Show(Look, X, Y + Device.Ascent, FGlyphs);
  return true;
}

// Any other text: laid out by Qt as it would draw it, then each glyph placed.
QTextLine TPdfTextDrawer::LaidOut(QStringView Text, const TDeviceFont& Device)
{
  const auto Known = std::find_if(FLaidOut.begin(), FLaidOut.end(), [&](const TLaidOut& Entry) {
    return Entry.Device == &Device && Entry.Text == Text;
  });
  if (Known != FLaidOut.end()) {
    std::rotate(FLaidOut.begin(), Known, Known + 1);
  } else {
    if (FLaidOut.size() == LaidOutKept)
      FLaidOut.pop_back();
    auto Layout = std::make_unique<QTextLayout>(Text.toString(), Device.Font, FDevice);
    Layout->beginLayout();
    QTextLine Line = Layout->createLine();
    if (Line.isValid())
      Line.setLineWidth(std::numeric_limits<int>::max() / 4);
    Layout->endLayout();
    FLaidOut.insert(FLaidOut.begin(), {&Device, Text.toString(), std::move(Layout)});
  }
  return FLaidOut.front().Layout->lineAt(0);
}

void TPdfTextDrawer::DrawLaidOut(int X, int Y, QStringView Text, const TDeviceFont& Device, TColor Color,
                                 const TBrush& Brush)
{
  const QTextLine Line = LaidOut(Text, Device);
  if (!Line.isValid())
    return;
  const int Baseline = Y + Device.Ascent;
  const QPointF Origin(X, Baseline - Line.ascent());
  DrawBackground(X, Baseline, Line.naturalTextWidth(), Device, Brush);
  FContent.SetFill(Color);
  const QList<QGlyphRun> Runs = Line.glyphRuns();
  if (Text.size() <= MarkedBoxesUpTo && std::any_of(Runs.begin(), Runs.end(), HasBoxes)) {
    DrawByCharacter(Text, Line, Origin, Device, Color);
  } else {
    for (const QGlyphRun& Run : Runs)
      DrawRun(Run, Text, Origin, Device, Color);
  }
  DrawDecorations(X, Baseline, Line.naturalTextWidth(), Device, Color);
}

// The glyphs of a run, each with the character it shows where single
// characters tell. Where Qt found no face, the font's missing-glyph box
// stands in.
void TPdfTextDrawer::DrawRun(const QGlyphRun& Run, QStringView Text, QPointF Origin, const TDeviceFont& Device,
                             TColor Color)
{
  QRawFont Raw = Run.rawFont();
  QList<quint32> Glyphs = Run.glyphIndexes();
  if (!HasFace(Raw)) {
    Raw = QRawFont::fromFont(Device.Font);
    Glyphs.fill(0);
  }
  const QList<QPointF> Positions = Run.positions();
  // The face's own glyph for each character, in one look-up: a glyph is
  // marked with the first character that maps to it.
  FCharGlyphs.resize(static_cast<std::size_t>(Text.size()));
  int Found = static_cast<int>(Text.size());
  Raw.glyphIndexesForChars(Text.data(), static_cast<int>(Text.size()), FCharGlyphs.data(), &Found);
  std::map<quint32, char32_t> Shows;
  const QList<uint> Codes = Text.toUcs4();
  for (qsizetype I = 0; I < Found && I < Codes.size(); ++I)
    if (FCharGlyphs[static_cast<std::size_t>(I)] != 0)
      Shows.try_emplace(FCharGlyphs[static_cast<std::size_t>(I)], Codes[I]);
  for (qsizetype I = 0; I < Glyphs.size(); ++I) {
    const auto Known = Shows.find(Glyphs[I]);
    DrawGlyph(Raw, Glyphs[I], Known == Shows.end() ? 0 : Known->second, Origin + Positions[I], Color);
  }
}

// Text with characters no face draws: Qt shows each as a missing-glyph box.
// The glyphs are taken a character at a time, so that every box is marked
// with the character it stands for. Where Qt found no face at all, the
// font's own glyph is drawn if it has one.
void TPdfTextDrawer::DrawByCharacter(QStringView Text, const QTextLine& Line, QPointF Origin,
                                     const TDeviceFont& Device, TColor Color)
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
          DrawBox(Raw, Code, Place, Color);
        else
          DrawGlyph(Raw, Glyphs[I], I == 0 ? Code : 0, Place, Color);
      }
    }
    At += Length;
  }
}

// The missing-glyph box for a character no face draws, marked so that the
// text reads back as the character.
void TPdfTextDrawer::DrawBox(const QRawFont& Raw, char32_t Shows, QPointF At, TColor Color)
{
  if (Shows == 0) {
    DrawGlyph(Raw, 0, 0, At, Color);
    return;
  }
  FContent.BeginActualText(Shows);
  DrawGlyph(Raw, 0, 0, At, Color);
  FContent.EndActualText();
}

void TPdfTextDrawer::DrawGlyph(const QRawFont& Raw, quint32 Glyph, char32_t Shows, QPointF At, TColor Color)
{
  if (TPdfFont* Face = FFaces.FaceFor(Raw)) {
    if (Shows != 0)
      Face->Use(Glyph, Shows);
    else
      Face->Use(Glyph);
    const quint32 Glyphs[] = {Glyph};
    FContent.Show({*Face, Raw.pixelSize(), 0, Color, Raw.lineThickness() / 2}, At.x(), At.y(), Glyphs);
    return;
  }
  // A face a PDF cannot embed: its outline, filled.
  FContent.FillPath(Raw.pathForGlyph(Glyph).translated(At));
}

// Lines under and through text where Qt draws them: the underline a
// little below the font's own position but within its descent, the line
// through at a third of the ascent.
void TPdfTextDrawer::DrawDecorations(int X, int Baseline, qreal Width, const TDeviceFont& Device, TColor Color)
{
  if (!Device.Font.underline() && !Device.Font.strikeOut())
    return;
  const QFontMetricsF Metrics(Device.Font, FDevice);
  const double Left = std::floor(X);
  const double Right = std::floor(X + Width);
  if (Device.Font.underline()) {
    const qreal Offset = Metrics.underlinePos();
    qreal Adjusted = std::ceil(Offset) + 0.5;
    if (Offset <= Metrics.descent())
      Adjusted = std::min(Adjusted, Metrics.descent() - 0.5);
    FContent.Line(Left, Baseline + Adjusted, Right, Baseline + Adjusted, Color, Metrics.lineWidth());
  }
  if (Device.Font.strikeOut())
    FContent.Line(Left, Baseline - Metrics.ascent() / 3, Right, Baseline - Metrics.ascent() / 3, Color,
                  Metrics.lineWidth());
}

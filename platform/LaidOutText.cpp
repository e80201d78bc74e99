#include "platform/LaidOutText.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <tuple>

namespace {

// Whether a run shows missing-glyph boxes: glyph 0, or no face at all.
bool HasBoxes(const QGlyphRun& Run)
{
  const QList<quint32> Glyphs = Run.glyphIndexes();
  return !HasFace(Run.rawFont()) || std::find(Glyphs.begin(), Glyphs.end(), 0u) != Glyphs.end();
}

// The longest text whose boxes are found a character at a time. Taking
// glyphs a character at a time costs the whole line each time; a longer
// line runs far past any page, and its boxes keep Qt's own width.
constexpr qsizetype BoxesFoundUpTo = 4096;

// What a face's file says of its own style, from the font tables.
struct TFileStyle {
  bool Bold;
  bool Italic;
};

TFileStyle FileStyleOf(const QRawFont& Raw)
{
  const auto Field = [&](const char* Tag, int Offset) {
    const QByteArray Table = Raw.fontTable(Tag);
    return Table.size() < Offset + 2
             ? 0
             : (static_cast<quint8>(Table[Offset]) << 8) | static_cast<quint8>(Table[Offset + 1]);
  };
  const int MacStyle = Field("head", 44);
  const int Selection = Field("OS/2", 62);
  return {(MacStyle & 1) != 0 || (Selection & 0x20) != 0, (MacStyle & 2) != 0 || (Selection & 1) != 0};
}

} // namespace

bool HasFace(const QRawFont& Raw)
{
  return Raw.isValid() && (Raw.descent() > 0 || !Raw.fontTable("head").isEmpty());
}

TBoxShape BoxShapeOf(const TDeviceFont& Device)
{
  TBoxShape Shape;
  Shape.Cell = Device.Advance > 0 ? Device.Advance : Device.Metrics.horizontalAdvance(u'0');
  Shape.Stroke = std::max(1, Device.Metrics.lineWidth());
  Shape.Height = std::max<double>(3 * Shape.Stroke, Device.Metrics.capHeight());
  Shape.Top = -Shape.Height;
  const double Inset = std::round(Shape.Cell / 10);
  Shape.Left = Shape.Cell - 2 * Inset > 2 * Shape.Stroke ? Inset : 0;
  Shape.Width = Shape.Cell - 2 * Shape.Left;
  return Shape;
}

TLaidOutText::TLaidOutText(QStringView Text, const TDeviceFont& Device, QPaintDevice* PaintDevice)
{
  Box = BoxShapeOf(Device);
  FindDecorations(Device, PaintDevice);
  QTextLayout Layout(Text.toString(), Device.Font, PaintDevice);
  Layout.beginLayout();
  QTextLine Line = Layout.createLine();
  if (Line.isValid())
    Line.setLineWidth(std::numeric_limits<int>::max() / 4);
  Layout.endLayout();
  if (!Line.isValid())
    return;
  Width = Line.naturalTextWidth();
  const QList<QGlyphRun> Runs = Line.glyphRuns();
  if (Text.size() <= BoxesFoundUpTo && std::any_of(Runs.begin(), Runs.end(), HasBoxes))
    PlaceByCharacter(Text, Layout, Device);
  else
    PlaceRuns(Text, Layout, Device);
}

TPlacedGlyphs& TLaidOutText::PieceFor(const QRawFont& Raw, const TDeviceFont& Device)
{
  if (!Pieces.empty() && Pieces.back().Raw == Raw)
    return Pieces.back();
  TPlacedGlyphs& Piece = Pieces.emplace_back();
  Piece.Raw = Raw;
  Piece.BoldShift = Raw.lineThickness() / 2;
  // Qt slants and thickens the text's own face where it lacks the style,
  // but not a face it falls back on.
  const bool Italic = Device.Font.italic();
  const bool Bold = Device.Font.weight() >= QFont::DemiBold;
  if ((Italic || Bold) && Raw.familyName() != Primary(Device).familyName()) {
    const TFileStyle Own = FileStyleOf(Raw);
    Piece.Slanted = Italic && !Own.Italic;
    Piece.Thickened = Bold && !Own.Bold;
  }
  return Piece;
}

void TLaidOutText::Place(const QRawFont& Raw, const TDeviceFont& Device, quint32 Glyph, QPointF At, char32_t Shows)
{
  TPlacedGlyphs& Piece = PieceFor(Raw, Device);
  Steps.push_back({static_cast<int>(&Piece - Pieces.data()), static_cast<int>(Piece.Glyphs.size())});
  Piece.Glyphs.push_back(Glyph);
  Piece.Positions.push_back(At);
  Piece.Shows.push_back(Shows);
}

void TLaidOutText::PlaceBox(double X, char32_t Code)
{
  Steps.push_back({-1, static_cast<int>(Boxes.size())});
  Boxes.push_back({X, Code});
}

const QRawFont& TLaidOutText::Primary(const TDeviceFont& Device)
{
  if (!FPrimary.isValid())
    FPrimary = QRawFont::fromFont(Device.Font);
  return FPrimary;
}

// The glyphs of each run, each with the character it shows where single
// characters tell. Where Qt found no face, the font's missing glyph stands in.
void TLaidOutText::PlaceRuns(QStringView Text, const QTextLayout& Layout, const TDeviceFont& Device)
{
  const QTextLine Line = Layout.lineAt(0);
  const QList<uint> Codes = Text.toUcs4();
  std::vector<quint32> CharGlyphs(static_cast<std::size_t>(Text.size()));
  for (const QGlyphRun& Run : Line.glyphRuns()) {
    QRawFont Raw = Run.rawFont();
    QList<quint32> Glyphs = Run.glyphIndexes();
    if (!HasFace(Raw)) {
      Raw = Primary(Device);
      Glyphs.fill(0);
    }
    // The face's own glyph for each character, in one look-up: a glyph is
    // marked with the first character that maps to it.
    int Found = static_cast<int>(Text.size());
    Raw.glyphIndexesForChars(Text.data(), static_cast<int>(Text.size()), CharGlyphs.data(), &Found);
    std::map<quint32, char32_t> Shows;
    for (qsizetype I = 0; I < Found && I < Codes.size(); ++I)
      if (CharGlyphs[static_cast<std::size_t>(I)] != 0)
        Shows.try_emplace(CharGlyphs[static_cast<std::size_t>(I)], Codes[I]);
    // A letter and its marks that the face draws as one glyph (e and an
    // acute as é) show the composed character.
    if (std::any_of(Glyphs.begin(), Glyphs.end(), [&](quint32 Glyph) { return Glyph != 0 && !Shows.count(Glyph); })) {
      const QString Composed = Text.toString().normalized(QString::NormalizationForm_C);
      const QList<uint> ComposedCodes = Composed.toUcs4();
      std::vector<quint32> ComposedGlyphs(static_cast<std::size_t>(Composed.size()));
      int ComposedFound = static_cast<int>(Composed.size());
      Raw.glyphIndexesForChars(Composed.data(), static_cast<int>(Composed.size()), ComposedGlyphs.data(),
                               &ComposedFound);
      for (qsizetype I = 0; I < ComposedFound && I < ComposedCodes.size(); ++I)
        if (ComposedGlyphs[static_cast<std::size_t>(I)] != 0)
          Shows.try_emplace(ComposedGlyphs[static_cast<std::size_t>(I)], ComposedCodes[I]);
    }
    const QList<QPointF> Positions = Run.positions();
    for (qsizetype I = 0; I < Glyphs.size(); ++I) {
      const auto Known = Shows.find(Glyphs[I]);
      Place(Raw, Device, Glyphs[I], Positions[I] - QPointF(0, Line.ascent()), Known == Shows.end() ? 0 : Known->second);
    }
  }
}

// Text with characters no face draws. Every glyph of the line is known
// with the character it shows (taken a character at a time) and, in the
// order Qt places them left to right, each missing glyph becomes one cell:
// what lies right of it moves by what its width changed.
void TLaidOutText::PlaceByCharacter(QStringView Text, const QTextLayout& Layout, const TDeviceFont& Device)
{
  const QTextLine Line = Layout.lineAt(0);
  struct TGlyph {
    QRawFont Raw;
    quint32 Glyph;
    QPointF At;
    bool Missing;
    char32_t Shows = 0;
  };
  std::vector<TGlyph> Glyphs;
  std::map<std::tuple<quint32, qreal, qreal>, std::size_t> Where;
  for (const QGlyphRun& Run : Line.glyphRuns()) {
    const QList<quint32> Indexes = Run.glyphIndexes();
    const QList<QPointF> Positions = Run.positions();
    const bool Face = HasFace(Run.rawFont());
    for (qsizetype I = 0; I < Indexes.size(); ++I) {
      Where.try_emplace({Indexes[I], Positions[I].x(), Positions[I].y()}, Glyphs.size());
      Glyphs.push_back({Run.rawFont(), Indexes[I], Positions[I], !Face || Indexes[I] == 0});
    }
  }
  // A character's runs hold the glyphs of its whole cluster: each glyph
  // goes to the first character that holds it, and a character's first
  // glyph shows it.
  std::vector<bool> Claimed(Glyphs.size());
  for (qsizetype At = 0; At < Text.size();) {
    const bool Pair = Text[At].isHighSurrogate() && At + 1 < Text.size() && Text[At + 1].isLowSurrogate();
    const char32_t Code = Pair ? QChar::surrogateToUcs4(Text[At], Text[At + 1]) : Text[At].unicode();
    const int Length = Pair ? 2 : 1;
    bool First = true;
    for (const QGlyphRun& Run : Line.glyphRuns(static_cast<int>(At), Length)) {
      const QList<quint32> Indexes = Run.glyphIndexes();
      const QList<QPointF> Positions = Run.positions();
      for (qsizetype I = 0; I < Indexes.size(); ++I) {
        const auto Known = Where.find({Indexes[I], Positions[I].x(), Positions[I].y()});
        if (Known == Where.end() || Claimed[Known->second])
          continue;
        Claimed[Known->second] = true;
        if (First)
          Glyphs[Known->second].Shows = Code;
        First = false;
      }
    }
    At += Length;
  }

  std::stable_sort(Glyphs.begin(), Glyphs.end(), [](const TGlyph& L, const TGlyph& R) { return L.At.x() < R.At.x(); });
  double Moved = 0;
  for (std::size_t I = 0; I < Glyphs.size(); ++I) {
    const TGlyph& Glyph = Glyphs[I];
    const QPointF At = Glyph.At + QPointF(Moved, -Line.ascent());
    if (!Glyph.Missing) {
      Place(Glyph.Raw, Device, Glyph.Glyph, At, Glyph.Shows);
      continue;
    }
    // Where Qt found no face for the run around it (a quote beside a script
    // no face covers), the text's own face may draw the character.
    quint32 Own = 0;
    if (!HasFace(Glyph.Raw) && Glyph.Shows != 0) {
      const QList<quint32> Found = Primary(Device).glyphIndexesForString(QString::fromUcs4(&Glyph.Shows, 1));
      Own = Found.size() == 1 ? Found[0] : 0;
    }
    if (Own != 0)
      Place(Primary(Device), Device, Own, At, Glyph.Shows);
    else
      PlaceBox(At.x(), Glyph.Shows);
    double Next = Width;
    for (std::size_t J = I + 1; J < Glyphs.size(); ++J)
      if (Glyphs[J].At.x() > Glyph.At.x()) {
        Next = Glyphs[J].At.x();
        break;
      }
    Moved += Box.Cell - std::max(0.0, Next - Glyph.At.x());
  }
  Width += Moved;
}

// Lines under and through text where Qt draws them: the underline a
// little below the font's own position but within its descent, the line
// through at a third of the ascent. A solid background fills from the
// ascent to the descent.
void TLaidOutText::FindDecorations(const TDeviceFont& Device, QPaintDevice* PaintDevice)
{
  const QFontMetricsF Metrics(Device.Font, PaintDevice);
  BackgroundTop = -Metrics.ascent();
  BackgroundHeight = Metrics.ascent() + Metrics.descent();
  if (Device.Font.underline()) {
    const qreal Offset = Metrics.underlinePos();
    qreal Adjusted = std::ceil(Offset) + 0.5;
    if (Offset <= Metrics.descent())
      Adjusted = std::min(Adjusted, Metrics.descent() - 0.5);
    Decorations.push_back({Adjusted, Metrics.lineWidth()});
  }
  if (Device.Font.strikeOut())
    Decorations.push_back({-Metrics.ascent() / 3, Metrics.lineWidth()});
}

const TLaidOutText& TLaidOutCache::Find(QStringView Text, const TDeviceFont& Device)
{
  const auto Known =
    std::find_if(FKept.begin(), FKept.end(), [&](const TEntry& Entry) { return Entry.Device == &Device && Entry.Text == Text; });
  if (Known != FKept.end()) {
    std::rotate(FKept.begin(), Known, Known + 1);
  } else {
    if (FKept.size() == Kept)
      FKept.pop_back();
    FKept.insert(FKept.begin(), {&Device, Text.toString(), std::make_unique<TLaidOutText>(Text, Device, FDevice)});
  }
  return *FKept.front().Laid;
}

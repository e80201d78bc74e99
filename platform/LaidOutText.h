#pragma once

#include "platform/DeviceFont.h"

#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <memory>
#include <vector>

class QPaintDevice;
class QTextLayout;

// Whether Qt found a face at all: for a script no installed face covers it
// hands out a stand-in box font that reports valid, has no descent and no
// font tables, and crashes when asked its family.
bool HasFace(const QRawFont& Raw);

// How far an upright face is slanted in italic text, as fontconfig slants
// a face that has no italic of its own.
constexpr double SyntheticSlant = 0.2;

// The box shown for a character no face draws: a frame Stroke thick, in
// pixels from the left edge of the character's cell and from the baseline
// (Top is above it, so negative). The box fits the cell, Cell wide.
struct TBoxShape {
  double Cell = 0;
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  double Stroke = 1;

  auto operator<=>(const TBoxShape&) const = default;
};

TBoxShape BoxShapeOf(const TDeviceFont& Device);

// Glyphs of one face, each placed from the text's left end on its baseline,
// with the character each shows alone (0 where that is not known).
struct TPlacedGlyphs {
  QRawFont Raw;
  std::vector<quint32> Glyphs;
  std::vector<QPointF> Positions;
  std::vector<char32_t> Shows;
  // A face Qt fell back on that has no italic or bold of its own, in text
  // that asks for it: slanted by SyntheticSlant, or shown again BoldShift
  // to the left.
  bool Slanted = false;
  bool Thickened = false;
  double BoldShift = 0;
};

// A missing-glyph box: its cell's left edge, from the text's left end, and
// the character it stands for.
struct TPlacedBox {
  double X;
  char32_t Code;
};

// A line under or through the text: its distance below the baseline
// (negative above) and thickness.
struct TDecoration {
  double Offset;
  double Thickness;
};

// Text laid out by Qt as it would draw it, with the faces Qt falls back on
// for other scripts. Two things differ from Qt's own drawing, on screen and
// on paper alike: a character that no face draws is a box one cell wide,
// the text after it moving to keep its place on the grid; and a face Qt
// falls back on takes the text's slant and weight.
class TLaidOutText {
public:
  TLaidOutText(QStringView Text, const TDeviceFont& Device, QPaintDevice* PaintDevice);

  std::vector<TPlacedGlyphs> Pieces;
  std::vector<TPlacedBox> Boxes;
  // Glyphs and boxes left to right, for a reader of the text: a glyph as
  // its piece and index, a box as Piece -1 and its index.
  struct TStep {
    int Piece;
    int Index;
  };
  std::vector<TStep> Steps;
  TBoxShape Box;
  std::vector<TDecoration> Decorations;
  double Width = 0;
  // What a solid background fills, from the baseline (Top negative).
  double BackgroundTop = 0;
  double BackgroundHeight = 0;

private:
  void PlaceRuns(QStringView Text, const QTextLayout& Layout, const TDeviceFont& Device);
  void PlaceByCharacter(QStringView Text, const QTextLayout& Layout, const TDeviceFont& Device);
  TPlacedGlyphs& PieceFor(const QRawFont& Raw, const TDeviceFont& Device);
  void Place(const QRawFont& Raw, const TDeviceFont& Device, quint32 Glyph, QPointF At, char32_t Shows);
  void PlaceBox(double X, char32_t Code);
  // The raw font of the text's own face, found when first needed.
  const QRawFont& Primary(const TDeviceFont& Device);
  void FindDecorations(const TDeviceFont& Device, QPaintDevice* PaintDevice);

  QRawFont FPrimary;
};

// Text laid out lately, the latest first: the bands draw the same text on
// page after page.
class TLaidOutCache {
public:
  explicit TLaidOutCache(QPaintDevice* Device) : FDevice(Device) {}
  const TLaidOutText& Find(QStringView Text, const TDeviceFont& Device);
  void Clear() { FKept.clear(); }

private:
  struct TEntry {
    const TDeviceFont* Device;
    QString Text;
    std::unique_ptr<TLaidOutText> Laid;
  };
  static constexpr std::size_t Kept = 4;
  QPaintDevice* FDevice;
  std::vector<TEntry> FKept;
};

#pragma once

#include "platform/Font.h"

#include <QFont>
#include <QFontMetrics>
#include <QRawFont>
#include <QStringView>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class QPaintDevice;

// A font as one device draws and measures it.
struct TDeviceFont {
  TDeviceFont(const TFont& Source, QPaintDevice* Device);

  bool Serves(const TFont& Wanted, int WantedDpi) const
  {
    return SameName(Wanted.Name, Key.Name) && Wanted.Size == Key.Size && Wanted.Style == Key.Style &&
           Wanted.Pitch == Key.Pitch && WantedDpi == Dpi;
  }

  TFont Key;
  int Dpi;
  QFont Font;
  QFontMetrics Metrics;
  int Ascent;
  // Metrics.height(): each question to Metrics takes Qt's font database
  // lock, which every drawing thread shares.
  int Height;
  // For a fixed-pitch font without lines through or under its text: the
  // glyph of a character below 256 whose layout is that glyph alone, one
  // cell wide, else 0. Such text needs no layout: its glyphs go to the
  // device at Advance steps, where layout would put them.
  quint32 CellGlyph(char16_t Code) const
  {
    if (Code > 0xFF)
      return 0;
    if (FCellGlyphs[Code] == Unknown)
      FCellGlyphs[Code] = FindCellGlyph(Code);
    return FCellGlyphs[Code];
  }
  QRawFont Raw;
  qreal Advance = 0;

  // The width of Text as Metrics gives it. A character alone is measured
  // once, and the texts measured last are kept: a layout measures each
  // character again and again, and every page its bands' texts.
  int Width(QStringView Text) const;

private:
  static constexpr quint32 Unknown = ~0u;
  quint32 FindCellGlyph(char16_t Code) const;

  mutable std::array<int, 256> FCharWidths;
  mutable std::unordered_map<char16_t, int> FWideCharWidths;
  struct TMeasured {
    QString Text;
    int Width;
  };
  mutable std::vector<TMeasured> FMeasured;

  // Each character is looked up on first use: measuring all 256 glyphs of
  // every font costs more than a short export.
  mutable std::array<quint32, 256> FCellGlyphs;
  QPointF FCellHinted;
  QPointF FCellDesign;
};

// The fonts one device has met so far.
class TDeviceFonts {
public:
  explicit TDeviceFonts(QPaintDevice* Device) : FDevice(Device) {}
  const TDeviceFont& Find(const TFont& Font);

private:
  QPaintDevice* FDevice;
  std::vector<std::unique_ptr<TDeviceFont>> FFonts;
  const TDeviceFont* FLast = nullptr;
};

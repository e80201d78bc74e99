#include "platform/DeviceFont.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <cmath>

namespace {

// The font as the device draws it. A fixed-pitch font advances by whole
// pixels, as the cell grid of the page assumes; fractional advances would
// let a run of text drift off the cells its single characters measure.
QFont DeviceQFont(const TFont& Font, QPaintDevice* Device)
{
  QFont Result(FontToQFont(Font), Device);
  if (QFontInfo(Result).fixedPitch()) {
    const qreal Advance = QFontMetricsF(Result, Device).horizontalAdvance(u'0');
    Result.setLetterSpacing(QFont::AbsoluteSpacing, std::round(Advance) - Advance);
  }
  return Result;
}

// Characters that text layout shows as their own glyph: no controls, and
// no soft hyphen, which layout hides.
bool ShownAlone(int Code)
{
  return (Code >= 0x20 && Code < 0x7F) || (Code >= 0xA0 && Code != 0xAD);
}

} // namespace

TDeviceFont::TDeviceFont(const TFont& Source, QPaintDevice* Device)
  : Key(Source),
    Dpi(Device->logicalDpiY()),
    Font(DeviceQFont(Source, Device)),
    Metrics(Font, Device),
    Ascent(Metrics.ascent()),
    Height(Metrics.height())
{
  FCharWidths.fill(-1);
  FCellGlyphs.fill(0);
  if ((Source.Style & (fsUnderline | fsStrikeOut)) != 0 || !QFontInfo(Font).fixedPitch())
    return;
  Raw = QRawFont::fromFont(Font);
  if (!Raw.isValid())
    return;
  Advance = QFontMetricsF(Font, Device).horizontalAdvance(QStringLiteral("0"));
  const QList<quint32> Zero = Raw.glyphIndexesForString(QStringLiteral("0"));
  if (Zero.size() != 1 || Zero[0] == 0)
    return;
  FCellHinted = Raw.advancesForGlyphIndexes(Zero)[0];
  FCellDesign = Raw.advancesForGlyphIndexes(Zero, QRawFont::UseDesignMetrics)[0];
  FCellGlyphs.fill(Unknown);
}

int TDeviceFont::Width(QStringView Text) const
{
  constexpr std::size_t TextsKept = 8;
  if (Text.size() == 1 && Text[0].unicode() <= 0xFF) {
    int& Known = FCharWidths[Text[0].unicode()];
    if (Known < 0)
      Known = Metrics.horizontalAdvance(Text.toString());
    return Known;
  }
  if (Text.size() == 1) {
    const auto [Known, New] = FWideCharWidths.try_emplace(Text[0].unicode(), 0);
    if (New)
      Known->second = Metrics.horizontalAdvance(Text.toString());
    return Known->second;
  }
  for (const TMeasured& Measured : FMeasured)
    if (Measured.Text == Text)
      return Measured.Width;
  if (FMeasured.size() == TextsKept)
    FMeasured.erase(FMeasured.begin());
  const QString Measured = Text.toString();
  FMeasured.push_back({Measured, Metrics.horizontalAdvance(Measured)});
  return FMeasured.back().Width;
}

quint32 TDeviceFont::FindCellGlyph(char16_t Code) const
{
  if (!ShownAlone(Code))
    return 0;
  const QList<quint32> Glyphs = Raw.glyphIndexesForString(QString(QChar(Code)));
  if (Glyphs.size() != 1 || Glyphs[0] == 0)
    return 0;
  if (Raw.advancesForGlyphIndexes(Glyphs)[0] != FCellHinted ||
      Raw.advancesForGlyphIndexes(Glyphs, QRawFont::UseDesignMetrics)[0] != FCellDesign)
    return 0;
  return Glyphs[0];
}

const TDeviceFont& TDeviceFonts::Find(const TFont& Font)
{
  const int Dpi = FDevice->logicalDpiY();
  // Text comes in runs of one font: the last one found is asked first.
  if (FLast && FLast->Serves(Font, Dpi))
    return *FLast;
  for (const auto& Known : FFonts)
    if (Known->Serves(Font, Dpi)) {
      FLast = Known.get();
      return *FLast;
    }
  FFonts.push_back(std::make_unique<TDeviceFont>(Font, FDevice));
  FLast = FFonts.back().get();
  return *FLast;
}

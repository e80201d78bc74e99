/*
 * Converts between TFont and QFont, and from pixel heights to whole points. Charset is not carried
 * over, and colour travels separately because QFont has none.
 */
#include "platform/Font.h"

#include <cmath>

int RoundHalfEven(double Value)
{
  // The default floating-point rounding mode rounds halves to even.
  return static_cast<int>(std::nearbyint(Value));
}

void TFont::SetHeight(int Height, int PixelsPerInch)
{
  // The sign is dropped: -20 at 120 pixels per inch gives 20 * 72 / 120 = 12 points.
  Size = RoundHalfEven(std::abs(Height) * 72.0 / PixelsPerInch);
}

QFont FontToQFont(const TFont& Font)
{
  QFont Result(Font.Name);
  // Qt refuses point sizes of zero or less, so these become 1.
  Result.setPointSize(Font.Size > 0 ? Font.Size : 1);
  Result.setBold((Font.Style & fsBold) != 0);
  Result.setItalic((Font.Style & fsItalic) != 0);
  Result.setUnderline((Font.Style & fsUnderline) != 0);
  Result.setStrikeOut((Font.Style & fsStrikeOut) != 0);
  if (Font.Pitch == TFontPitch::fpFixed) {
    Result.setFixedPitch(true);
    Result.setStyleHint(QFont::TypeWriter);
  }
  return Result;
}

TFont QFontToFont(const QFont& Font, TColor Color)
{
  TFont Result;
  Result.Name = Font.family();
  Result.Size = Font.pointSize() > 0 ? Font.pointSize() : RoundHalfEven(Font.pointSizeF());
  Result.Color = Color;
  Result.Style = (Font.bold() ? fsBold : 0) | (Font.italic() ? fsItalic : 0) |
                 (Font.underline() ? fsUnderline : 0) | (Font.strikeOut() ? fsStrikeOut : 0);
  // QFont keeps only a fixed-pitch flag, so fpVariable comes back as fpDefault.
  Result.Pitch = Font.fixedPitch() ? TFontPitch::fpFixed : TFontPitch::fpDefault;
  return Result;
}

#pragma once

#include "platform/Color.h"

#include <QFont>
#include <QString>
#include <cstdint>

enum TFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = std::uint8_t;

enum class TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };

using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;

// Designed sizes are given as pixel heights at this resolution.
constexpr int DesignPixelsPerInch = 120;

// A font description; selecting it on a canvas copies every attribute.
// The size is kept in whole points so that it means the same on any device.
struct TFont {
  QString Name = QStringLiteral("MS Sans Serif");
  int Size = 8;
  TColor Color = clWindowText;
  TFontStyles Style = 0;
  TFontPitch Pitch = TFontPitch::fpDefault;
  TFontCharset Charset = DEFAULT_CHARSET;

  // A negative height is the character height in pixels at PixelsPerInch.
  void SetHeight(int Height, int PixelsPerInch = DesignPixelsPerInch);

  bool operator==(const TFont&) const = default;
};

// Font names shared by copy are compared without reading them: text is
// drawn call after call in the same font.
inline bool SameName(const QString& A, const QString& B)
{
  return (A.constData() == B.constData() && A.size() == B.size()) || A == B;
}

int RoundHalfEven(double Value);

QFont FontToQFont(const TFont& Font);
TFont QFontToFont(const QFont& Font, TColor Color);

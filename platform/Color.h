#pragma once

#include <QColor>
#include <cstdint>

// $00BBGGRR: low byte red, then green, then blue. Negative values name
// system colours, resolved through the application's palette.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;

constexpr TColor RGBToColor(int R, int G, int B) { return R | (G << 8) | (B << 16); }

QColor ColorToQColor(TColor Color);

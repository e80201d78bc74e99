/*
 * Turns a TColor into a QColor, through the palette for negative values.
 */
#include "platform/Color.h"

#include <QGuiApplication>
#include <QPalette>

QColor ColorToQColor(TColor Color)
{
  if (Color < 0) {
    const QPalette Palette = QGuiApplication::palette();
    switch (Color & 0xFF) {
    case 8:
      return Palette.color(QPalette::WindowText);
    case 15:
      return Palette.color(QPalette::Button);
    default:
      return Palette.color(QPalette::Window);
    }
  }
  // The lowest byte is red: 0x000080 gives red 128, green 0, blue 0.
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

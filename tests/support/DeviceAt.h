#pragma once

#include <QImage>
#include <cmath>

// A small image that Qt measures fonts on as on a device of Dpi dots per
// inch.
inline QImage DeviceAt(int Dpi)
{
  QImage Image(8, 8, QImage::Format_RGB32);
  Image.setDotsPerMeterX(static_cast<int>(std::lround(Dpi / 0.0254)));
  Image.setDotsPerMeterY(static_cast<int>(std::lround(Dpi / 0.0254)));
  return Image;
}

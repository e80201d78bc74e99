#pragma once

#include "platform/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <optional>

class QPaintDevice;
class QPainter;

// A canvas over a Qt paint device. It measures at any time, in the
// device's resolution; it draws only while a painter is attached.
class TQtCanvas : public TCanvas {
public:
  TQtCanvas(QPaintDevice* Device, QString NotDrawingError);

  void Attach(QPainter* Painter);
  void Detach();
  bool Drawing() const { return FPainter != nullptr; }

  void TextOut(int X, int Y, QStringView Text) override;
  int TextWidth(QStringView Text) override;
  int TextHeight(QStringView Text) override;
  void Rectangle(int X1, int Y1, int X2, int Y2) override;
  void Line(int X1, int Y1, int X2, int Y2) override;

private:
  const QFontMetrics& Metrics();
  QPainter& Painter();
  void ApplyFont();

  QPaintDevice* FDevice;
  QString FNotDrawingError;
  QPainter* FPainter = nullptr;
  std::optional<TFont> FMeasuredFont;
  std::optional<QFontMetrics> FMetrics;
  std::optional<TFont> FPainterFont;
  int FAscent = 0;
};

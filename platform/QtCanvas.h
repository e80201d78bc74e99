#pragma once

#include "platform/Canvas.h"
#include "platform/DeviceFont.h"
#include "platform/LaidOutText.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <vector>

class QPaintDevice;
class QPainter;

// A canvas over a Qt paint device. It measures at any time, in the
// device's resolution; it draws only while a painter is attached.
class TQtCanvas : public TCanvas {
public:
  TQtCanvas(QPaintDevice* Device, QString NotDrawingError);
  ~TQtCanvas() override;

  void Attach(QPainter* Painter);
  // Draws what is held back, then lets go of the painter.
  void Detach();
  bool Drawing() const { return FPainter != nullptr; }
  // Hands the text held back to the painter; due before anyone else uses
  // the painter or the device starts a new page.
  void Flush();

  void TextOut(int X, int Y, QStringView Text) override;
  int TextWidth(QStringView Text) override;
  int TextHeight(QStringView Text) override;
  void Rectangle(int X1, int Y1, int X2, int Y2) override;
  void Line(int X1, int Y1, int X2, int Y2) override;
  void Place(const TPlacement& Placement) override;

private:
  const TDeviceFont& CurrentFont();
  QPainter& Painter();
  void SetTextPen(const QColor& Color);
  void SetBackground(const TBrush& Background);
  bool HoldGlyphs(int X, int Y, QStringView Text);
  void DrawText(int X, int Y, QStringView Text);
  void DrawPiece(const TPlacedGlyphs& Piece, QPointF Origin);
  void DrawBox(const TBoxShape& Shape, QPointF Cell, const QColor& Color);

  QString FNotDrawingError;
  QPainter* FPainter = nullptr;
  // The painter's own transform when it came: placements go on top of it.
  QTransform FBaseTransform;
  TDeviceFonts FFonts;
  TLaidOutCache FLaidOut;
  std::vector<QPointF> FPieceAt;

  // What the painter was last given, so that repeats cost nothing.
  bool FTextPenSet = false;
  QColor FTextPen;
  bool FBackgroundSet = false;
  TBrush FBackground;

  // Text held back: glyphs of one font and colour that one call draws.
  const TDeviceFont* FRunFont = nullptr;
  QColor FRunColor;
  std::vector<quint32> FRunGlyphs;
  std::vector<QPointF> FRunPositions;
};

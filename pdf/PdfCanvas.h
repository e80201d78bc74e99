#pragma once

#include "platform/Canvas.h"
#include "platform/DeviceFont.h"
#include "pdf/PdfContent.h"
#include "pdf/PdfFaces.h"
#include "pdf/PdfTextDrawer.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <string_view>

class QPaintDevice;
class TPdfDocument;

// A canvas that writes PDF page content. It measures as a Qt device of the
// same resolution does, so pages break where they would on a printer, and
// draws text as glyphs on the cell grid without laying it out again.
class TPdfCanvas : public TCanvas {
public:
  TPdfCanvas(int Dpi, QString NotDrawingError);
  ~TPdfCanvas() override;

  // Starts a page whose content begins with Setup (the device transform);
  // fonts get their object numbers from Document.
  void BeginPage(TPdfDocument& Document, const QByteArray& Setup);
  // The content of the page begun last.
  std::string EndPage();
  bool Drawing() const { return FDocument != nullptr; }
  // Writes the fonts used so far; returns the font resource dictionary.
  QByteArray WriteFonts(TPdfDocument& Document);
  // Forgets the page and fonts of a job that is thrown away.
  void Reset();
  // Makes ready what drawing in Font needs, so that the first page drawn
  // in it does not wait for it; what the document holds stays the same.
  void PrepareFont(const TFont& Font);

  void TextOut(int X, int Y, QStringView Text) override;
  int TextWidth(QStringView Text) override;
  int TextHeight(QStringView Text) override;
  void Rectangle(int X1, int Y1, int X2, int Y2) override;
  void Line(int X1, int Y1, int X2, int Y2) override;
  void Place(const TPlacement& Placement) override;

private:
  const TDeviceFont& CurrentFont();
  void CheckDrawing() const;

  std::unique_ptr<QPaintDevice> FDevice;
  QString FNotDrawingError;
  TDeviceFonts FFonts;
  TPdfFaces FFaces;
  TPdfContent FContent;
  TPdfTextDrawer FText;
  TPdfDocument* FDocument = nullptr;
};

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

// A canvas that writes PDF page content. It measures as a Qt device of the
// same resolution does, so pages break where they would on a printer, and
// draws text as glyphs on the cell grid without laying it out again.
class TPdfCanvas : public TCanvas {
public:
  TPdfCanvas(int Dpi, QString NotDrawingError);
  ~TPdfCanvas() override;

  // Starts a page whose content begins with Setup (the device transform),
  // written into Buffer.
  void BeginPage(const QByteArray& Setup, std::string Buffer = {});
  // The page begun last, for a document's resources to resolve.
  TPdfPage EndPage();
  bool Drawing() const { return FDrawing; }
  // Forgets the page and faces of a job that is thrown away.
  void Reset();
  // The face a canvas came to through Source, as this one finds it.
  QRawFont FaceOf(const TFaceSource& Source);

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
  TPdfContent FContent;
  TPdfFaces FFaces;
  TPdfTextDrawer FText;
  bool FDrawing = false;
};

/*
 * Implements the canvas calls by passing them to the page content and the text drawer, with fonts
 * measured on a device that has a resolution but no surface. Drawing is allowed only between
 * BeginPage and EndPage or Reset; measuring is allowed at any time. EndPage joins the finished
 * content with the uses gathered by the faces.
 */
#include "pdf/PdfCanvas.h"

#include "platform/Exceptions.h"

#include <QPaintDevice>
#include <limits>

namespace {

// A device that only reports its resolution: what fonts are measured at.
class TResolutionDevice : public QPaintDevice {
public:
  explicit TResolutionDevice(int Dpi) : FDpi(Dpi) {}
  // With no engine, nothing can be painted on this device; it serves for metrics alone.
  QPaintEngine* paintEngine() const override { return nullptr; }

protected:
  int metric(PaintDeviceMetric Metric) const override
  {
    switch (Metric) {
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
      return FDpi;
    case PdmDepth:
      return 32;
    case PdmNumColors:
      return std::numeric_limits<int>::max();
    case PdmDevicePixelRatio:
      return 1;
    case PdmDevicePixelRatioScaled:
      // The ratio of 1 in Qt's fixed-point form, to agree with the case above.
      return static_cast<int>(devicePixelRatioFScale());
    default:
      return 0;
    }
  }

private:
  int FDpi;
};

} // namespace

// The members are built in the order the header declares them: the device before the fonts and the
// text drawer that receive its pointer, the content before the faces.
TPdfCanvas::TPdfCanvas(int Dpi, QString NotDrawingError)
  : FDevice(std::make_unique<TResolutionDevice>(Dpi)),
    FNotDrawingError(std::move(NotDrawingError)),
    FFonts(FDevice.get()),
    FFaces(FContent),
    FText(FDevice.get(), FContent, FFaces)
{
}

TPdfCanvas::~TPdfCanvas() = default;

void TPdfCanvas::BeginPage(const QByteArray& Setup, std::string Buffer)
{
  FDrawing = true;
  FContent.Begin(Setup, std::move(Buffer));
}

TPdfPage TPdfCanvas::EndPage()
{
  FDrawing = false;
  TPdfPage Page = FContent.Finish();
  Page.Uses = FFaces.TakeUses();
  return Page;
}

void TPdfCanvas::Reset()
{
  // The page is dropped without being closed; drawing throws again until the next BeginPage.
  FDrawing = false;
  FContent.Clear();
  FFaces.Clear();
  FText.Reset();
}

QRawFont TPdfCanvas::FaceOf(const TFaceSource& Source)
{
  const TDeviceFont& Device = FFonts.Find(Source.Font);
  // A negative Piece means the device font's own face; from 0 up it is the index of a piece of
  // Source.Text.
  return Source.Piece < 0 ? Device.Raw : FText.PieceFace(Source.Text, Device, Source.Piece);
}

const TDeviceFont& TPdfCanvas::CurrentFont()
{
  // Looked up at each call, so a change to Font counts from the next measurement or drawing.
  return FFonts.Find(Font);
}

void TPdfCanvas::CheckDrawing() const
{
  if (!FDrawing)
    throw EInvalidOperation(FNotDrawingError);
}

int TPdfCanvas::TextWidth(QStringView Text)
{
  return CurrentFont().Width(Text);
}

int TPdfCanvas::TextHeight(QStringView)
{
  return CurrentFont().Height;
}

void TPdfCanvas::TextOut(int X, int Y, QStringView Text)
{
  CheckDrawing();
  FText.Draw(X, Y, Text, CurrentFont(), Font.Color, Brush);
}

void TPdfCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
  CheckDrawing();
  FContent.Rectangle(X1, Y1, X2, Y2, Pen, Brush);
}

void TPdfCanvas::Line(int X1, int Y1, int X2, int Y2)
{
  CheckDrawing();
  FContent.Line(X1, Y1, X2, Y2, Pen.Color, Pen.Width);
}

void TPdfCanvas::Place(const TPlacement& Placement)
{
  CheckDrawing();
  FContent.Place(Placement);
}

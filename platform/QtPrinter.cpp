#include "platform/QtPrinter.h"

#include "platform/Exceptions.h"
#include "platform/PrintQueue.h"


void TPagedPrinter::Bind(QPagedPaintDevice* Device)
{
  FDevice = Device;
  FCanvas.emplace(Device, QStringLiteral("Printer is not currently printing"));
}

void TPagedPrinter::BeginDoc()
{
  if (FPainter.isActive())
    throw EPrinter(QStringLiteral("Printing in progress"));
  CheckReady();
  if (!FPainter.begin(FDevice))
    throw EPrinter(QStringLiteral("Cannot start printing to %1").arg(Target()));
  // Qt's PDF engine keeps the last job's transform (a page placed on a
  // sheet of several) until the painter sends one: send the identity.
  FPainter.setTransform(QTransform());
  FCanvas->Attach(&FPainter);
}

void TPagedPrinter::NewPage()
{
  if (!FPainter.isActive())
    throw EPrinter(QStringLiteral("Printer is not currently printing"));
  FCanvas->Flush();
  if (!FDevice->newPage())
    throw EPrinter(QStringLiteral("Cannot start a new page"));
}

void TPagedPrinter::EndDoc()
{
  if (!FPainter.isActive())
    throw EPrinter(QStringLiteral("Printer is not currently printing"));
  FCanvas->Detach();
  if (!FPainter.end())
    throw EPrinter(QStringLiteral("Printing could not be completed"));
}

void TPagedPrinter::Abort()
{
  FCanvas->Detach();
  if (FPainter.isActive()) {
    Discard();
    FPainter.end();
  }
}

TQtPrinter::TQtPrinter() : FPrinter(QPrinter::HighResolution)
{
  Bind(&FPrinter);
  // Some queues default to greyscale, which would lose the highlighting.
  FPrinter.setColorMode(QPrinter::Color);
}

TQtPrinter::~TQtPrinter()
{
  // The device goes before the base's painter: end any job first.
  Abort();
}

int TQtPrinter::PageWidth()
{
  return FPrinter.width();
}

int TQtPrinter::PageHeight()
{
  return FPrinter.height();
}

QString TQtPrinter::Target() const
{
  return ToFile() ? FPrinter.outputFileName() : FPrinter.printerName();
}

void TQtPrinter::CheckReady()
{
  // Qt hands a job to the print server only at its end and does not say
  // whether the server took it: ask the queue first.
  if (ToFile())
    return;
  const QString Problem = PrintQueueProblem(FPrinter.printerName());
  if (!Problem.isEmpty())
    throw EPrinter(Problem);
}

void TQtPrinter::KeepToFiles(bool Files)
{
  if (Files && FPrinter.outputFormat() == QPrinter::NativeFormat) {
    FQueueLeft = FPrinter.printerName();
    FPrinter.setOutputFormat(QPrinter::PdfFormat);
  } else if (!Files && !FQueueLeft.isEmpty()) {
    FPrinter.setPrinterName(FQueueLeft);
    FQueueLeft.clear();
  }
}

void TQtPrinter::Discard()
{
  FPrinter.abort();
}

TQtPrinter& Printer()
{
  static TQtPrinter Instance;
  return Instance;
}

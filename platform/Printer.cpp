#include "platform/Printer.h"

#include "platform/Exceptions.h"
#include "platform/PrintQueue.h"

TPrinter::~TPrinter() = default;

TQtPrinter::TQtPrinter()
  : FPrinter(QPrinter::HighResolution),
    FCanvas(&FPrinter, QStringLiteral("Printer is not currently printing"))
{
  // Some queues default to greyscale, which would lose the highlighting.
  FPrinter.setColorMode(QPrinter::Color);
}

TQtPrinter::~TQtPrinter()
{
  if (FPainter.isActive())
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

void TQtPrinter::BeginDoc()
{
  if (FPainter.isActive())
    throw EPrinter(QStringLiteral("Printing in progress"));
  // Qt hands a job to the print server only at its end and does not say
  // whether the server took it: ask the queue first.
  if (!ToFile()) {
    const QString Problem = PrintQueueProblem(FPrinter.printerName());
    if (!Problem.isEmpty())
      throw EPrinter(Problem);
  }
  if (!FPainter.begin(&FPrinter)) {
    const QString Target = FPrinter.outputFileName().isEmpty() ? FPrinter.printerName()
                                                              : FPrinter.outputFileName();
    throw EPrinter(QStringLiteral("Cannot start printing to %1").arg(Target));
  }
  FCanvas.Attach(&FPainter);
}

void TQtPrinter::NewPage()
{
  if (!FPainter.isActive())
    throw EPrinter(QStringLiteral("Printer is not currently printing"));
  FCanvas.Flush();
  if (!FPrinter.newPage())
    throw EPrinter(QStringLiteral("Cannot start a new page"));
}

void TQtPrinter::EndDoc()
{
  if (!FPainter.isActive())
    throw EPrinter(QStringLiteral("Printer is not currently printing"));
  FCanvas.Detach();
  if (!FPainter.end())
    throw EPrinter(QStringLiteral("Printing could not be completed"));
}

void TQtPrinter::Abort()
{
  FCanvas.Detach();
  if (FPainter.isActive()) {
    FPrinter.abort();
    FPainter.end();
  }
}

TQtPrinter& Printer()
{
  static TQtPrinter Instance;
  return Instance;
}

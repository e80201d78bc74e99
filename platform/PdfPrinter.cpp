#include "platform/PdfPrinter.h"

#include "platform/Exceptions.h"

TPdfPrinter::TPdfPrinter(const QString& FileName)
  : FFileName(FileName), FWriter(FileName), FCanvas(&FWriter, QStringLiteral("Printer is not currently printing"))
{
}

TPdfPrinter::~TPdfPrinter()
{
  if (FPainter.isActive())
    Abort();
}

int TPdfPrinter::PageWidth()
{
  return FWriter.width();
}

int TPdfPrinter::PageHeight()
{
  return FWriter.height();
}

void TPdfPrinter::BeginDoc()
{
  if (FPainter.isActive())
    throw EPrinter(QStringLiteral("Printing in progress"));
  if (!FPainter.begin(&FWriter))
    throw EPrinter(QStringLiteral("Cannot start printing to %1").arg(FFileName));
  FCanvas.Attach(&FPainter);
}

void TPdfPrinter::NewPage()
{
  if (!FPainter.isActive())
    throw EPrinter(QStringLiteral("Printer is not currently printing"));
  FCanvas.Flush();
  if (!FWriter.newPage())
    throw EPrinter(QStringLiteral("Cannot start a new page"));
}

void TPdfPrinter::EndDoc()
{
  if (!FPainter.isActive())
    throw EPrinter(QStringLiteral("Printer is not currently printing"));
  FCanvas.Detach();
  if (!FPainter.end())
    throw EPrinter(QStringLiteral("Printing could not be completed"));
}

void TPdfPrinter::Abort()
{
  FCanvas.Detach();
  if (FPainter.isActive())
    FPainter.end();
}

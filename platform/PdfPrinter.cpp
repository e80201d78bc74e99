#include "platform/PdfPrinter.h"

TPdfPrinter::TPdfPrinter(const QString& FileName) : FFileName(FileName), FWriter(FileName)
{
  Bind(&FWriter);
}

TPdfPrinter::~TPdfPrinter()
{
  // The device goes before the base's painter: end any job first.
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

#include "shell/PrintCommand.h"

#include "platform/Exceptions.h"
#include "platform/PrintQueue.h"
#include "shell/Headless.h"
#include "shell/SourceListDesign.h"

#include <QFileInfo>

void PrintFile(const TPrintOptions& Options)
{
  TSourceList List;
  ApplySourceListDesign(List);
  LoadWithoutWindow(List, Options.Input);

  // Qt ignores a printer name it does not know and would print elsewhere.
  const QString Problem = PrintQueueProblem(Options.PrinterName);
  if (!Problem.isEmpty())
    throw EPrinter(Problem);
  TQtPrinter Printer;
  QPrinter& Device = Printer.Device();
  if (!Options.PrinterName.isEmpty())
    Device.setPrinterName(Options.PrinterName);
  Device.setCopyCount(Options.Copies);
  Device.setDocName(QFileInfo(Options.Input).fileName());
  List.PrintPages(Printer, FixedPages(Options.Pages));
}

#include "shell/PrintCommand.h"

#include "platform/Exceptions.h"
#include "platform/PrintQueue.h"
#include "shell/Headless.h"
#include "shell/SourceListDesign.h"

#include <QFileInfo>

void PrintFile(const TPrintOptions& Options)
{
  const QStringList Files = ExpandInputs(Options.Inputs, Options.KeepGoing);
  // Qt ignores a printer name it does not know and would print elsewhere.
  const QString Problem = PrintQueueProblem(Options.PrinterName);
  if (!Problem.isEmpty())
    throw EPrinter(Problem);
  TQtPrinter Printer;
  QPrinter& Device = Printer.Device();
  if (!Options.PrinterName.isEmpty())
    Device.setPrinterName(Options.PrinterName);
  Device.setCopyCount(Options.Copies);
  // Several files go out as a job each, so that a queue is not flooded
  // with a job for every page.
  const bool JobPerFile = Options.Inputs.size() > 1 || Files != Options.Inputs;
  int Printed = 0;
  for (const QString& File : Files) {
    TSourceList List;
    ApplySourceListDesign(List);
    List.SetTabWidth(Options.TabWidth);
    List.SetWrap(Options.Wrap);
    if (!LoadOrSkip(List, File, Options.KeepGoing))
      continue;
    Device.setDocName(QFileInfo(File).fileName());
    List.PrintPages(Printer, FixedPages(Options.Pages), JobPerFile);
    ++Printed;
  }
  if (Printed == 0)
    throw Exception(QStringLiteral("None of the files could be printed"));
}

#include "shell/PrintCommand.h"

#include "platform/Exceptions.h"
#include "platform/PrintQueue.h"
#include "shell/Headless.h"
#include "platform/FileName.h"

#include <QFileInfo>

void PrintFile(const TPrintOptions& Options)
{
  const std::vector<TInput> Inputs = ExpandInputs(Options.Inputs, Options.KeepGoing);
  // Qt ignores a printer name it does not know and would print elsewhere.
  const QString Problem = PrintQueueProblem(Options.PrinterName);
  if (!Problem.isEmpty())
    throw EPrinter(Problem);
  TQtPrinter Printer;
  QPrinter& Device = Printer.Device();
  if (!Options.PrinterName.isEmpty())
    Device.setPrinterName(Options.PrinterName);
  Device.setCopyCount(Options.Copies);
  if (const std::optional<QPageSize> Paper = PaperSize(Options.Paper))
    Device.setPageSize(*Paper);
  WarnOfStandInFont(Options);
  // Several files go out as a job each, so that a queue is not flooded
  // with a job for every page.
  const bool JobPerFile = Options.Inputs.size() > 1 || Inputs.size() != 1 || Inputs[0].Path != Options.Inputs[0];
  int Printed = 0;
  for (const TInput& Input : Inputs) {
    TSourceList List;
    ApplyPageOptions(List, Options);
    if (!LoadOrSkip(List, Input.Path, Options.KeepGoing))
      continue;
    Device.setDocName(DisplayText(QFileInfo(Input.Path).fileName()));
    List.PrintPages(Printer, FixedPages(Options.Pages), JobPerFile);
    ++Printed;
  }
  if (Printed == 0)
    throw Exception(QStringLiteral("None of the files could be printed"));
}

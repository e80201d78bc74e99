// Printing: the page drawing run against the printer's page and canvas.
#include "view/SourceList.h"

#include "platform/PrintDialog.h"
#include "platform/PrintQueue.h"
#include "platform/QtPrinter.h"
#include "platform/ScopeExit.h"

#include <QFileInfo>
#include <QScrollBar>
#include <algorithm>

void TSourceList::Print()
{
  // Qt's printer and its dialog wait minutes on a silent print server.
  CheckPrintServerAnswers();
  TQtPrinter& Device = ::Printer();
  Device.Device().setDocName(QFileInfo(FShownFileName).fileName());
  // One row a page is the most pages any paper can give.
  const int MaxPage = FLines.Count() + 1;
  PrintPages(Device, [&](int PageCount) { return ExecutePrintDialog(Device.Device(), PageCount, MaxPage, this); });
}

void TSourceList::PrintPages(TPrinter& Printer, const TPrintChooser& Choose, bool OneJob)
{
  // A paint or a command while the dialog is open must not start another.
  if (FPrinting)
    return;
  if (!FLayoutValid)
    UpdateLayout();
  FScreenLayout = SaveLayout();
  const int ScreenPage = FScrollBar->value();
  FPrinter = &Printer;
  FPrinting = true;
  const TScopeExit Restore([&] {
    if (Printer.Printing())
      Printer.Abort();
    FPrinting = false;
    FPrinter = nullptr;
    FScreenLayout.reset();
    UpdateLayout();
    FScrollBar->setValue(ScreenPage);
    Invalidate();
  });

  UpdateLayout();
  const std::optional<TPageRange> Chosen = Choose(FPageCount);
  if (!Chosen)
    return;
  // The choice may have changed the printer, its paper or orientation.
  UpdateLayout();
  const int First = std::max(1, Chosen->First);
  const int Last = std::min(FPageCount, Chosen->Last);
  if (Printer.ToFile() || OneJob) {
    // Separate jobs would each overwrite the file: one document instead.
    if (First > Last)
      return;
    Printer.BeginDoc();
    for (int Page = First; Page <= Last; ++Page) {
      if (Page > First)
        Printer.NewPage();
      DrawPage(Page);
    }
    Printer.EndDoc();
    return;
  }
  for (int Page = First; Page <= Last; ++Page) {
    Printer.BeginDoc();
    DrawPage(Page);
    Printer.EndDoc();
  }
}

void TSourceList::DrawScreenPageWhilePrinting()
{
  const TLayoutState PrinterLayout = SaveLayout();
  RestoreLayout(*FScreenLayout);
  FPrinting = false;
  const TScopeExit Back([&] {
    RestoreLayout(PrinterLayout);
    FPrinting = true;
  });
  DrawPage(FScrollBar->value());
}

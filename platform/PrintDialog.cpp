#include "platform/PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

std::optional<TPageRange> ExecutePrintDialog(QPrinter& Printer, int PageCount, int MaxPage, QWidget* Parent,
                                             const QString& Notice)
{
  // The dialog starts from the printer's range and copies: start afresh.
  Printer.setPrintRange(QPrinter::AllPages);
  Printer.setFromTo(0, 0);
  Printer.setCopyCount(1);
  QPrintDialog Dialog(&Printer, Parent);
  Dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile |
                    QAbstractPrintDialog::PrintShowPageSize);
  Dialog.setMinMax(1, std::max(PageCount, MaxPage));
  Dialog.setFromTo(1, PageCount);
  if (!Notice.isEmpty())
    Dialog.setWindowTitle(QStringLiteral("%1: %2").arg(Dialog.windowTitle(), Notice));
  if (Dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  if (Printer.printRange() == QPrinter::PageRange)
    return TPageRange{Printer.fromPage(), Printer.toPage()};
  return TPageRange::All();
}

#include "platform/PrintDialog.h"

#include <QPrintDialog>

std::optional<TPageRange> ExecutePrintDialog(QPrinter& Printer, int MaxPage, QWidget* Parent)
{
  // The dialog starts from the printer's range and copies: start afresh.
  Printer.setPrintRange(QPrinter::AllPages);
  Printer.setFromTo(0, 0);
  Printer.setCopyCount(1);
  QPrintDialog Dialog(&Printer, Parent);
  Dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile |
                    QAbstractPrintDialog::PrintShowPageSize);
  Dialog.setMinMax(1, MaxPage);
  if (Dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  if (Printer.printRange() == QPrinter::PageRange)
    return TPageRange{Printer.fromPage(), Printer.toPage()};
  return TPageRange{1, MaxPage};
}

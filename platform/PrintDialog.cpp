/*
 * Runs Qt's print dialog modally on the caller's printer and turns the outcome into a page range.
 * The dialog writes the user's choices into that printer, so the range is read back from it only
 * after acceptance.
 */
#include "platform/PrintDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

namespace {

// Over the dialog's own rows, or in its title where its layout is not a
// column.
void AddNotice(QPrintDialog& Dialog, const QString& Notice)
{
  // Null for a dialog without a layout as well as for a layout of another kind.
  auto* Column = qobject_cast<QBoxLayout*>(Dialog.layout());
  if (!Column) {
    Dialog.setWindowTitle(QStringLiteral("%1: %2").arg(Dialog.windowTitle(), Notice));
    return;
  }
  auto* Label = new QLabel(Notice, &Dialog);
  Label->setObjectName(QStringLiteral("notice"));
  Label->setWordWrap(true);
  Column->insertWidget(0, Label);
}

} // namespace

std::optional<TPageRange> ExecutePrintDialog(QPrinter& Printer, int PageCount, int MaxPage, QWidget* Parent,
                                             const QString& Notice, bool OfferRange)
{
  // The dialog starts from the printer's range and copies: start afresh.
  Printer.setPrintRange(QPrinter::AllPages);
  Printer.setFromTo(0, 0);
  Printer.setCopyCount(1);
  QPrintDialog Dialog(&Printer, Parent);
  Dialog.setOptions((OfferRange ? QAbstractPrintDialog::PrintPageRange : QAbstractPrintDialog::PrintDialogOptions()) |
                    QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  // The limit is never below PageCount, so the preselected range fits: for 12 pages a MaxPage of 8
  // gives 12, one of 20 gives 20.
  Dialog.setMinMax(1, std::max(PageCount, MaxPage));
  Dialog.setFromTo(1, PageCount);
  if (!Notice.isEmpty())
    AddNotice(Dialog, Notice);
  if (Dialog.exec() != QDialog::Accepted)
    return std::nullopt;
  if (Printer.printRange() == QPrinter::PageRange)
    return TPageRange{Printer.fromPage(), Printer.toPage()};
  return TPageRange::All();
}

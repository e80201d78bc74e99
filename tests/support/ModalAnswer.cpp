/*
 * Each function here sets up a TModalAnswerer before it runs the caller's action, because the
 * action blocks inside the dialog. The dialog's own event loop then fires the poll timer, and the
 * lambda fills in locals of the function that is still waiting.
 */
#include "tests/support/ModalAnswer.h"

#include "platform/QtPrinter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <gtest/gtest.h>

std::optional<TSeenBox> AnswerMessageBox(const std::function<void()>& Action)
{
  // Stays empty when Action opens no message box.
  std::optional<TSeenBox> Seen;
  const TModalAnswerer<QMessageBox> Answerer([&](QMessageBox& Box) {
    Seen = TSeenBox{Box.windowTitle(), Box.text(), Box.icon(), Box.buttons().size()};
    Box.button(QMessageBox::Ok)->click();
  });
  Action();
  return Seen;
}

int PrintToFileThroughTheDialog(const std::function<void()>& Print, const QString& Pdf)
{
  int LastPage = 0;
  const TModalAnswerer<QPrintDialog> Answerer([&](QPrintDialog& Dialog) {
    LastPage = Dialog.toPage();
    auto* Printers = Dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* FileName = Dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_TRUE(Printers && FileName);
    Printers->setCurrentIndex(Printers->count() - 1);
    FileName->setText(Pdf);
    Dialog.accept();
  });
  QPrinter& Device = ::Printer().Device();
  // The dialog switches the application's printer to a file, so the queue's name is kept here;
  // without the restore after Print, later jobs would inherit the switch.
  const QString Queue = Device.printerName();
  Print();
  Device.setOutputFileName(QString());
  Device.setPrinterName(Queue);
  return LastPage;
}

#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

// While it lives, hands each modal dialog of type TDialog that comes up to
// Answer, which is to close it.
template <class TDialog>
class TModalAnswerer {
public:
  explicit TModalAnswerer(std::function<void(TDialog&)> Answer)
  {
    FPoll.setInterval(10);
    QObject::connect(&FPoll, &QTimer::timeout, [Answer] {
      if (auto* Dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget()))
        Answer(*Dialog);
    });
    FPoll.start();
  }

private:
  QTimer FPoll;
};

struct TSeenBox {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QList<QAbstractButton*>::size_type ButtonCount = 0;
};

// Runs Action; a message box it opens is recorded and answered with OK.
std::optional<TSeenBox> AnswerMessageBox(const std::function<void()>& Action);

// Runs Print, which opens the print dialog of the application's printer,
// and answers the dialog with its file entry and Pdf for the file's name,
// as a user would; the printer goes back to its queue afterwards. Gives the
// last page the dialog offered.
int PrintToFileThroughTheDialog(const std::function<void()>& Print, const QString& Pdf);

#include "tests/support/ModalAnswer.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

std::optional<TSeenBox> AnswerMessageBox(const std::function<void()>& Action)
{
  std::optional<TSeenBox> Seen;
  QTimer Poll;
  Poll.setInterval(10);
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!Box)
      return;
    Seen = TSeenBox{Box->windowTitle(), Box->text(), Box->icon(),
                    Box->buttons().size(), Box->defaultButton() == Box->button(QMessageBox::Ok)};
    Box->button(QMessageBox::Ok)->click();
  });
  Poll.start();
  Action();
  return Seen;
}

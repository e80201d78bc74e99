#include "tests/support/ModalAnswer.h"

#include <QAbstractButton>

std::optional<TSeenBox> AnswerMessageBox(const std::function<void()>& Action)
{
  std::optional<TSeenBox> Seen;
  const TModalAnswerer<QMessageBox> Answerer([&](QMessageBox& Box) {
    Seen = TSeenBox{Box.windowTitle(), Box.text(), Box.icon(), Box.buttons().size()};
    Box.button(QMessageBox::Ok)->click();
  });
  Action();
  return Seen;
}

#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

struct TSeenBox {
  QString Title;
  QString Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QList<QAbstractButton*>::size_type ButtonCount = 0;
  bool OkIsDefault = false;
};

// Runs Action; a message box it opens is recorded and answered with OK.
std::optional<TSeenBox> AnswerMessageBox(const std::function<void()>& Action);

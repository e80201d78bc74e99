/*
 * Guards Qt's event delivery, so that a standard exception from a handler ends in a message box.
 */
#include "platform/Application.h"

#include "platform/Exceptions.h"
#include "platform/MessageBox.h"

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv)
{
  Started();
  setApplicationName(ApplicationTitle());
}

bool TApplication::notify(QObject* Receiver, QEvent* Event)
{
  // Exception derives from std::exception, so it is caught first to keep its QString message.
  try {
    return QApplication::notify(Receiver, Event);
  } catch (const Exception& E) {
    ShowException(E.Message());
  } catch (const std::exception& E) {
    ShowException(QString::fromLocal8Bit(E.what()));
  }
  return false;
}

void TApplication::ShowException(const QString& Message)
{
  ErrorBox(ApplicationTitle(), Message);
}

#pragma once

#include "platform/FontSetup.h"
#include "platform/PlatformStart.h"
#include "platform/RuntimeFolder.h"

#include <QApplication>

// The application object: an exception that leaves an event handler is shown
// in a message box and the program carries on.
class TApplication : private TRuntimeFolder, private TFontSetup, private TPlatformStart, public QApplication {
public:
  TApplication(int& Argc, char** Argv);
  bool notify(QObject* Receiver, QEvent* Event) override;

  static void ShowException(const QString& Message);
};

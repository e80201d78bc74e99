#include "platform/PlatformStart.h"

#include <QByteArray>
#include <QString>
#include <QtMessageHandler>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

struct THeld {
  QtMsgType Type;
  const char* Category;
  QString Message;
};

QtMessageHandler Before = nullptr;
// What Qt said while starting: said once the start succeeds, dropped when
// it fails for want of a display, since it then only names the plugin.
std::vector<THeld> Held;

void OnStartMessage(QtMsgType Type, const QMessageLogContext& Context, const QString& Message)
{
  if (Type != QtFatalMsg) {
    Held.push_back({Type, Context.category, Message});
    return;
  }
  const QByteArray Display = qgetenv("DISPLAY");
  std::fprintf(stderr,
               "prentalo: the window needs a display, and none could be reached (%s)\n"
               "prentalo: without one, prentalo --pdf OUT.pdf FILE exports and prentalo --print FILE prints\n",
               Display.isEmpty() ? "DISPLAY is not set" : ("DISPLAY is " + Display).constData());
  std::fflush(stderr);
  ::_exit(1);
}

} // namespace

TPlatformStart::TPlatformStart()
{
  Before = qInstallMessageHandler(OnStartMessage);
}

void TPlatformStart::Started()
{
  qInstallMessageHandler(Before);
  for (const THeld& Message : Held)
    qt_message_output(Message.Type, QMessageLogContext(nullptr, 0, nullptr, Message.Category), Message.Message);
  Held.clear();
}

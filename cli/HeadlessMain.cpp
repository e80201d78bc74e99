#include "cli/HeadlessMain.h"

#include "platform/Exceptions.h"
#include "platform/FileName.h"
#include "platform/FontSetup.h"
#include "platform/Memory.h"
#include "platform/TemporaryFile.h"
#include "cli/CommandLine.h"
#include "export/Run.h"
#include "export/PdfExport.h"
#include "export/PrintCommand.h"
#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// The arguments as the bytes given: a file name need not be UTF-8.
QStringList RawArguments(int Argc, char** Argv)
{
  QStringList Arguments;
  for (int I = 0; I < Argc; ++I)
    Arguments << PathFromBytes(QByteArray(Argv[I]));
  return Arguments;
}

// Whether the text was written.
bool Print(std::FILE* Stream, const QString& Text)
{
  const QByteArray Line = OutputLine(Text);
  return std::fwrite(Line.constData(), 1, Line.size(), Stream) == std::size_t(Line.size()) && std::fflush(Stream) == 0;
}

// Qt's own warnings (a missing runtime folder, fonts without OpenType
// tables) mean nothing to someone exporting a file; its errors still show.
// QT_LOGGING_RULES brings them all back.
void QuietQtWarnings()
{
  if (!qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
    return;
  qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext&, const QString& Message) {
    if (Type == QtCriticalMsg || Type == QtFatalMsg)
      Warn(Message);
  });
}

// Runs a command without a window or a widget; errors go to standard
// error.
int RunHeadless(int& QtArgc, char** Argv, const std::function<void()>& Command)
{
  // Export and printing need no display, whatever the environment names.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QuietQtWarnings();
  InstallSignalCleanup();
  KeepFreedMemory();
  const TFontSetup Fonts;
  const QGuiApplication Application(QtArgc, Argv);
  try {
    if (const QString Problem = MissingFontsProblem(); !Problem.isEmpty())
      throw Exception(Problem);
    Command();
    return 0;
  } catch (const ERefused& E) {
    Warn(E.Message());
    return 2;
  } catch (const Exception& E) {
    Warn(E.Message());
  } catch (const std::exception& E) {
    Warn(QString::fromLocal8Bit(E.what()));
  }
  return 1;
}

} // namespace

int RunHeadlessCommand(int Argc, char** Argv, QStringList& Files)
{
  // Qt reads options of its own (-platform, -stylesheet) anywhere in what
  // it is given; every argument was ours, so it gets the program name only.
  int QtArgc = 1;
  const TCommandLine Line = ParseCommandLine(RawArguments(Argc, Argv));
  switch (Line.Command) {
  case TCommand::Help:
  case TCommand::Version:
    if (Print(stdout, Line.Message))
      return 0;
    Warn(QStringLiteral("Cannot write standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return 1;
  case TCommand::Usage:
    Print(stderr, Line.Message);
    return 2;
  case TCommand::ExportPdf:
    return RunHeadless(QtArgc, Argv, [&] { ExportPdf(Line.Export); });
  case TCommand::Print:
    return RunHeadless(QtArgc, Argv, [&] { PrintFile(Line.Print); });
  case TCommand::ShowWindow:
    break;
  }
  Files = Line.Files;
  return WindowWanted;
}

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "shell/CommandLine.h"
#include "shell/PdfExport.h"
#include "shell/About.h"
#include "shell/MainForm.h"
#include <cstdio>
#include <functional>

namespace {

QStringList RawArguments(int Argc, char** Argv)
{
  QStringList Arguments;
  for (int I = 0; I < Argc; ++I)
    Arguments << QString::fromLocal8Bit(Argv[I]);
  return Arguments;
}

void Print(std::FILE* Stream, const QString& Text)
{
  std::fputs(Text.toLocal8Bit().constData(), Stream);
  std::fputc('\n', Stream);
}

// Runs a command without a window; errors go to standard error.
int RunHeadless(const std::function<void()>& Command)
{
  try {
    Command();
    return 0;
  } catch (const Exception& E) {
    Print(stderr, QStringLiteral("prentalo: ") + E.Message());
  } catch (const std::exception& E) {
    Print(stderr, QStringLiteral("prentalo: ") + QString::fromLocal8Bit(E.what()));
  }
  return 1;
}

int RunWindow(const QString& File)
{
  TAboutBox AboutBox;
  TMainForm MainForm(&AboutBox);
  MainForm.show();
  if (!File.isEmpty())
    MainForm.OpenWhenShown(File);
  return QApplication::exec();
}

} // namespace

int main(int Argc, char** Argv)
{
  const TCommandLine Line = ParseCommandLine(RawArguments(Argc, Argv));
  if (RunsHeadless(Line) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication Application(Argc, Argv);

  switch (Line.Command) {
  case TCommand::Help:
    Print(stdout, Line.Message);
    return 0;
  case TCommand::Version:
    Print(stdout, QStringLiteral("prentalo " PRENTALO_VERSION));
    return 0;
  case TCommand::Usage:
    Print(stderr, Line.Message);
    return 2;
  case TCommand::ExportPdf:
    return RunHeadless([&] { ExportPdf(Line.Export); });
  case TCommand::Print:
    return RunHeadless([&] { PrintFile(Line.Print); });
  case TCommand::ShowWindow:
    break;
  }
  return RunWindow(Line.File);
}

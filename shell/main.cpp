#include "page/SourceFile.h"
#include "platform/Application.h"
#include "platform/FontSetup.h"
#include "shell/HeadlessMain.h"
#include "shell/MainForm.h"

#include <cstdio>
#include <memory>

namespace {

int RunWindow(const QString& File, std::shared_ptr<TReadAhead> Ahead)
{
  TMainForm MainForm(nullptr);
  MainForm.show();
  if (!File.isEmpty())
    MainForm.OpenWhenShown(File, std::move(Ahead));
  return QApplication::exec();
}

} // namespace

// The window, in libprentalo-app.so. The prentalo executable is a launcher
// without Qt (launcher/Launcher.cpp) that answers --help or --version
// given alone, runs every command without a window from
// libprentalo-headless.so, and calls this with its arguments untouched
// when the window is wanted.
extern "C" __attribute__((visibility("default"))) int PrentaloMain(int Argc, char** Argv)
{
  QString File;
  const int Status = RunHeadlessCommand(Argc, Argv, File);
  if (Status != WindowWanted)
    return Status;
  // Qt reads options of its own (-platform, -stylesheet) anywhere in what
  // it is given; every argument was ours, so it gets the program name only.
  int QtArgc = 1;
  TApplication Application(QtArgc, Argv);
  if (const QString Problem = MissingFontsProblem(); !Problem.isEmpty()) {
    std::fprintf(stderr, "prentalo: %s\n", qPrintable(Problem));
    return 1;
  }
  // The file is read while the window is made. Not before the application:
  // it sets the locale, which a read's error message uses.
  std::shared_ptr<TReadAhead> Ahead;
  if (!File.isEmpty())
    Ahead = std::make_shared<TReadAhead>(File);
  return RunWindow(File, std::move(Ahead));
}

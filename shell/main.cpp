#include "page/SourceFile.h"
#include "platform/Application.h"
#include "platform/FontSetup.h"
#include "platform/TextFile.h"
#include "cli/HeadlessMain.h"
#include "shell/MainForm.h"

#include <cstdio>
#include <memory>

namespace {

int RunWindow(const QStringList& Files, std::shared_ptr<TReadAhead> Ahead)
{
  TMainForm MainForm(nullptr);
  MainForm.show();
  if (Ahead)
    MainForm.OpenWhenShown(Files[0], std::move(Ahead));
  else if (!Files.isEmpty())
    MainForm.OpenProject(Files);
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
  QStringList Files;
  const int Status = RunHeadlessCommand(Argc, Argv, Files);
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
  // A file named alone is read while the window is made. Not before the
  // application: it sets the locale, which a read's error message uses.
  std::shared_ptr<TReadAhead> Ahead;
  if (Files.size() == 1 && !Files[0].isEmpty() && FileKind(Files[0]) != TFileKind::Directory)
    Ahead = std::make_shared<TReadAhead>(Files[0]);
  return RunWindow(Files, std::move(Ahead));
}

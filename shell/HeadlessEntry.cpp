#include "cli/HeadlessMain.h"

// The commands without a window, in libprentalo-headless.so: it needs
// neither Qt Widgets nor Qt Print Support, so an export or a print job
// does not map and relocate them. Gives WindowWanted when the window is
// wanted, for the launcher to load libprentalo-app.so.
extern "C" __attribute__((visibility("default"))) int PrentaloHeadless(int Argc, char** Argv)
{
  QStringList Files;
  return RunHeadlessCommand(Argc, Argv, Files);
}

#pragma once

#include "shell/launcher/Entry.h"

#include <QStringList>

// Runs the command line's command when it needs no window (help, version,
// a usage error, an export, printing) and gives its exit status. Otherwise
// gives WindowWanted, with Files what the window is to open, if anything:
// a file, a folder or several.
int RunHeadlessCommand(int Argc, char** Argv, QStringList& Files);

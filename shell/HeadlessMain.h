#pragma once

#include "shell/launcher/Entry.h"

#include <QString>

// Runs the command line's command when it needs no window (help, version,
// a usage error, an export, printing) and gives its exit status. Otherwise
// gives WindowWanted, with File the file the window is to open, if any.
int RunHeadlessCommand(int Argc, char** Argv, QString& File);

#pragma once

#include <QString>

// What RunHeadlessCommand returns when the command line asks for the
// window: no exit status is negative.
constexpr int WindowWanted = -1;

// Runs the command line's command when it needs no window (help, version,
// a usage error, an export, printing) and gives its exit status. Otherwise
// gives WindowWanted, with File the file the window is to open, if any.
int RunHeadlessCommand(int Argc, char** Argv, QString& File);

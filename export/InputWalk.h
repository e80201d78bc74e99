#pragma once

#include "export/OutputFile.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <vector>

// A file to draw, checked readable before the first page is drawn.
struct TInput {
  QString Path;
  TFileId Id;
  // Its bytes when it was checked: what reading it will take.
  std::int64_t Size = 0;
};

struct TWalkedInputs {
  std::vector<TInput> Inputs;
  // What could not be read, one sentence an argument or entry.
  QStringList Problems;
};

// The files Arguments name, in order: a folder stands for the Pascal units
// under it (*.pas, *.pp, *.lpr, *.dpr, *.inc, in any case), sorted by path.
// Links to folders are followed, each real folder once. Every file is
// opened once to check it can be read; an argument or entry that cannot be
// read, and a folder without units, is a problem. Once Stop is set the walk
// ends early, with what it found so far.
TWalkedInputs WalkInputs(const QStringList& Arguments, const std::atomic<bool>* Stop = nullptr);

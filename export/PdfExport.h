#pragma once

#include "export/PageOptions.h"
#include "export/Progress.h"

#include <QString>
#include <QStringList>
#include <optional>

struct TPdfExportOptions : TPageChoices {
  // A file, or "-" for standard output.
  QString Output;
  // Files and folders, in order; a folder stands for the units under it.
  QStringList Inputs;
  bool KeepGoing = false;
  std::optional<TPageRange> Pages;
  // Contents pages open the document.
  bool Contents = false;
  // Told how far the run has come, and may stop it; none on the command
  // line, which shows progress on a terminal.
  TProgressWatcher* Watcher = nullptr;
};

// Writes the chosen pages of the inputs into one PDF document, drawn as
// printing draws them, each file from a new page as if it were alone; with
// several files the document has an outline entry for each. The routines
// of each file are in the outline too, under its entry. Contents pages,
// when asked for, list each file with its first page (counting the
// contents pages) and link to it. Every input and the output are checked
// before the first page is drawn. Raises
// ERefused or Exception with a message for the user on failure; Output
// then holds what it held before.
void ExportPdf(const TPdfExportOptions& Options);

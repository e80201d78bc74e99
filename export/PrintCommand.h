#pragma once

#include "export/PageOptions.h"
#include "export/Progress.h"

#include <QString>
#include <QStringList>
#include <optional>

struct TPrintOptions : TPageChoices {
  QStringList Inputs;
  bool KeepGoing = false;
  QString PrinterName; // empty: the default printer
  std::optional<TPageRange> Pages;
  int Copies = 1;
  // Told how far the run has come, and may stop it; none on the command
  // line, which shows progress on a terminal.
  TProgressWatcher* Watcher = nullptr;
};

// Prints the chosen pages of the inputs without a window: one job per page
// for one file, one job per file for several, each drawn as the export
// draws it and known taken by the print server. Says on standard error
// which pages of each file went out. Raises Exception with a message for
// the user on failure, naming the file and pages of a job not taken.
void PrintFile(const TPrintOptions& Options);

// Prints the inputs as one job on the queue: their export, each file from
// a new sheet, and from a front when two-sided. Sheets of several pages or
// two-sided printing ask for it, where a job a file would break the run of
// sheets. Raises Exception with a message for the user on failure.
void PrintAsOneJob(const TPrintOptions& Options, const QString& JobName);

#pragma once

#include "platform/Printer.h"

#include <QString>
#include <QStringList>
#include <optional>

struct TPrintOptions {
  QStringList Inputs;
  bool KeepGoing = false;
  QString PrinterName; // empty: the default printer
  std::optional<TPageRange> Pages;
  int Copies = 1;
  int TabWidth = 1;
  bool Wrap = false;
};

// Prints the chosen pages of the inputs without a window: one job per page
// for one file, one job per file for several.
// Raises Exception with a message for the user on failure.
void PrintFile(const TPrintOptions& Options);

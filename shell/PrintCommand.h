#pragma once

#include "platform/Printer.h"

#include <QString>
#include <optional>

struct TPrintOptions {
  QString Input;
  QString PrinterName; // empty: the default printer
  std::optional<TPageRange> Pages;
  int Copies = 1;
};

// Prints the chosen pages of Input, one job per page, without a window.
// Raises Exception with a message for the user on failure.
void PrintFile(const TPrintOptions& Options);

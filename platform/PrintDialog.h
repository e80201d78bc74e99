#pragma once

#include "platform/Printer.h"

#include <optional>

class QWidget;

// Shows a new print dialog for Printer with all pages preselected and a
// page range from 1 to MaxPage on offer. On confirmation the printer holds
// the chosen queue or file, paper, orientation and copies, and the pages
// are returned; cancelling returns nothing.
std::optional<TPageRange> ExecutePrintDialog(QPrinter& Printer, int MaxPage, QWidget* Parent);

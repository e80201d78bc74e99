#pragma once

#include "platform/Printer.h"

#include <QString>
#include <optional>

class QPrinter;
class QWidget;

// Shows a new print dialog for Printer with all pages preselected and the
// range 1 to PageCount filled in. Another paper may give more pages, so a
// range up to MaxPage is accepted. On confirmation the printer holds the
// chosen queue or file, paper, orientation and copies, and the pages are
// returned (all pages as TPageRange::All()); cancelling returns nothing.
// A notice, such as why only files are offered, is shown above its rows.
// Without OfferRange the pages are all pages.
std::optional<TPageRange> ExecutePrintDialog(QPrinter& Printer, int PageCount, int MaxPage, QWidget* Parent,
                                             const QString& Notice = {}, bool OfferRange = true);

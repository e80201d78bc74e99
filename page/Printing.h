#pragma once

#include "page/Band.h"
#include "page/PageLayout.h"
#include "page/PageOptions.h"
#include "page/SourceText.h"
#include "platform/Printer.h"

#include <functional>
#include <optional>

// Answers the print question for a printer page count: the pages to print,
// or nothing to cancel. It may reconfigure the printer first.
using TPrintChooser = std::function<std::optional<TPageRange>(int PageCount)>;

// What the pages of one file are drawn from.
struct TPrintSource {
  TSourceText& Text;
  const TPageOptions& Options;
  const TBand& Header;
  const TBand& Footer;
};

// The pages a print run drew, and their layout.
struct TPrintedPages {
  TPageLayout Layout;
  int First = 1;
  int Last = 1;
};

// Prints on Printer the pages of Source that Choose picks, laid out for
// the printer's page: one job per page on a queue, unless OneJob; one
// document when the printer writes a file. A job under way is aborted on
// every way out but the end. Gives nothing when no page was drawn.
std::optional<TPrintedPages> PrintPages(TPrinter& Printer, const TPrintSource& Source, const TPrintChooser& Choose,
                                        bool OneJob = false);

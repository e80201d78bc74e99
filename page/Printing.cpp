#include "page/Printing.h"

#include "page/PageLayout.h"
#include "page/PagePainter.h"
#include "platform/ScopeExit.h"

#include <algorithm>

namespace {

TPageLayout PrinterLayout(TPrinter& Printer, const TPrintSource& Source)
{
  const int Width = Printer.PageWidth();
  const TPageArea Area{Width, Printer.PageHeight(), Width};
  return LayOutPages(Source.Text, Source.Options, Source.Header, Source.Footer, Area, Printer.Canvas());
}

} // namespace

std::optional<TPrintedPages> PrintPages(TPrinter& Printer, const TPrintSource& Source, const TPrintChooser& Choose,
                                        bool OneJob)
{
  const TScopeExit AbortUnfinished([&] {
    if (Printer.Printing())
      Printer.Abort();
  });
  const std::optional<TPageRange> Chosen = Choose(PrinterLayout(Printer, Source).FPageCount);
  if (!Chosen)
    return std::nullopt;
  // The choice may have changed the printer, its paper or orientation.
  TPageLayout Layout = PrinterLayout(Printer, Source);
  const int First = std::max(1, Chosen->First);
  const int Last = std::min(Layout.FPageCount, Chosen->Last);
  if (First > Last)
    return std::nullopt;
  // Page after page may start inside a long wrapped line: without the
  // points each would be lexed from the line's start.
  if (Source.Options.Wrap)
    Source.Text.WaitForResumePoints();
  TPagePainter Painter(Printer.Canvas(), Source.Text, Source.Options, Source.Header, Source.Footer, Layout);
  const auto Draw = [&](int Page) { Painter.DrawPage(Page, {PrintedNow(), std::nullopt}); };
  if (Printer.ToFile() || OneJob) {
    // Separate jobs would each overwrite the file: one document instead.
    Printer.BeginDoc();
    for (int Page = First; Page <= Last; ++Page) {
      if (Page > First)
        Printer.NewPage();
      Draw(Page);
    }
    Printer.EndDoc();
  } else {
    for (int Page = First; Page <= Last; ++Page) {
      Printer.BeginDoc();
      Draw(Page);
      Printer.EndDoc();
    }
  }
  return TPrintedPages{std::move(Layout), First, Last};
}

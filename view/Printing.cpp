// Printing: the page drawing run against the printer's page and canvas.
#include "view/SourceList.h"

#include "platform/Printer.h"

#include <QScrollBar>
#include <algorithm>

namespace {

// Puts the control into printing mode for one printer and brings the screen
// state back on every way out.
class TPrintingMode {
public:
  TPrintingMode(bool& Printing, TPrinter*& Slot, TPrinter& Printer, QScrollBar& ScrollBar,
                std::function<void()> ScreenLayout)
    : FPrinting(Printing), FSlot(Slot), FPrinter(Printer), FScrollBar(ScrollBar),
      FScreenLayout(std::move(ScreenLayout)), FPage(ScrollBar.value())
  {
    FSlot = &Printer;
    FPrinting = true;
  }
  ~TPrintingMode()
  {
    if (FPrinter.Printing())
      FPrinter.Abort();
    FPrinting = false;
    FSlot = nullptr;
    FScreenLayout();
    FScrollBar.setValue(FPage);
  }
  TPrintingMode(const TPrintingMode&) = delete;
  TPrintingMode& operator=(const TPrintingMode&) = delete;

private:
  bool& FPrinting;
  TPrinter*& FSlot;
  TPrinter& FPrinter;
  QScrollBar& FScrollBar;
  std::function<void()> FScreenLayout;
  int FPage;
};

} // namespace

void TSourceList::PrintPages(TPrinter& Printer, const TPrintChooser& Choose)
{
  const TPrintingMode Mode(FPrinting, FPrinter, Printer, *FScrollBar, [this] { UpdateLayout(); });
  UpdateLayout();
  const std::optional<TPageRange> Chosen = Choose(FPageCount);
  if (!Chosen)
    return;
  // The choice may have changed the printer, its paper or orientation.
  UpdateLayout();
  const int First = std::max(1, Chosen->First);
  const int Last = std::min(FPageCount, Chosen->Last);
  if (Printer.ToFile()) {
    if (First > Last)
      return;
    Printer.BeginDoc();
    for (int Page = First; Page <= Last; ++Page) {
      if (Page > First)
        Printer.NewPage();
      DrawPage(Page);
    }
    Printer.EndDoc();
    return;
  }
  for (int Page = First; Page <= Last; ++Page) {
    Printer.BeginDoc();
    DrawPage(Page);
    Printer.EndDoc();
  }
}

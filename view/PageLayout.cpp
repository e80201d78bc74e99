// Page layout and page drawing, the same for the screen and the printer.
#include "view/SourceList.h"

#include "platform/DateTime.h"
#include "platform/Printer.h"

#include <QScrollBar>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// The characters a font really draws: a tab or a control character would
// measure as a tab stop or nothing, not as a cell.
const std::vector<QString>& CellSamples()
{
  static const std::vector<QString> Samples = [] {
    std::vector<QString> Result;
    for (int Code = 32; Code <= 255; ++Code) {
      const char32_t Ch = Windows1252ToUnicode(static_cast<unsigned char>(Code));
      const bool Undefined = Code >= 0x80 && Code < 0xA0 && Ch < 0x100;
      if (Code == 127 || Undefined)
        continue;
      Result.push_back(QString::fromUcs4(&Ch, 1));
    }
    return Result;
  }();
  return Samples;
}

} // namespace

TCanvas& TSourceList::PageCanvas()
{
  if (FPrinting)
    return FPrinter->Canvas();
  return FCanvasOverride ? *FCanvasOverride : FControlCanvas;
}

void TSourceList::UpdateLayout()
{
  TCanvas& Canvas = PageCanvas();
  if (FPrinting) {
    FPageHeight = FPrinter->PageHeight();
    FPageWidth = FPrinter->PageWidth();
  } else {
    FPageHeight = contentsRect().height();
    FPageWidth = contentsRect().width();
  }

  FHeader->FTop = 0;
  FHeader->FWidth = FPageWidth;
  FBodyTop = FHeader->Show() ? FHeader->Height() : 0;

  const int FooterHeight = FFooter->Height();
  FFooter->FTop = FPageHeight - FooterHeight;
  FFooter->FWidth = FPageWidth;
  FBodyBottom = FFooter->Show() ? FPageHeight - FooterHeight : FPageHeight;

  Canvas.Font = FSourceFont;
  FCellWidth = 0;
  FLineHeight = 0;
  for (const QString& Sample : CellSamples()) {
    FCellWidth = std::max(FCellWidth, Canvas.TextWidth(Sample));
    FLineHeight = std::max(FLineHeight, Canvas.TextHeight(Sample));
  }
  if (FLineHeight == 0)
    FLineHeight = 4;

  FLinesPerPage = std::max(1, (FBodyBottom - FBodyTop) / FLineHeight - 1);
  // Wrapped rows end where the text can be seen: on screen, at the scroll
  // bar that lies over the page's right edge.
  const int Visible = FPrinting ? FPageWidth : FPageWidth - ScrollBarWidth;
  const int TextColumns = (FCellWidth > 0 ? Visible / FCellWidth : 0) - (FShowLineNumbers ? GutterColumns : 0);
  FRows.Build(FLines, FWrap, TextColumns, FTabWidth);
  if (FWrap && !FResumePoints.Built(FTabWidth))
    FindResumePoints();
  FPageCount = static_cast<int>(std::min<std::int64_t>(FRows.Count() / FLinesPerPage + 1, std::numeric_limits<int>::max()));

  // The scroll bar selects screen pages; a printer layout leaves it alone.
  if (!FPrinting)
    FScrollBar->setMaximum(FPageCount);
  FLayoutValid = true;
}

void TSourceList::DrawPage(int Page)
{
  FHeader->Draw(Page);
  FFooter->FText = QStringLiteral("Printed ") + DateTimeToStr(Now());
  FFooter->Draw(0);

  TCanvas& Canvas = PageCanvas();
  Canvas.Font = FSourceFont;
  // A wrapped line may begin on an earlier page: its first row here is
  // then one of its continuations.
  const auto [First, Within] = FRows.LineAt(std::int64_t{Page - 1} * FLinesPerPage);
  std::int64_t Row = 1 - Within;
  for (int Line = First; Row <= FLinesPerPage && Line < FLines.Count(); ++Line) {
    DrawLine(Line + 1, static_cast<int>(Row));
    Row += FRows.RowsOf(Line);
  }
}

void TSourceList::ShowMatch(int LineIndex, int First, int Chars)
{
  if (LineIndex < 0 || LineIndex >= FLines.Count())
    return;
  FMatch = TMatch{LineIndex, First, Chars};
  MeasureMatch();
  if (!FLayoutValid)
    UpdateLayout();
  SetPage(PageOfRow(FRows.RowOf(LineIndex) + (FRows.Wrap() ? FMatch->FirstCell / FRows.Width() : 0)));
  Invalidate();
}

int TSourceList::PageOfRow(std::int64_t Row) const
{
  return static_cast<int>(std::min<std::int64_t>(Row / FLinesPerPage + 1, FPageCount));
}

int TSourceList::FirstLineOfPage(int Page)
{
  if (!FLayoutValid)
    UpdateLayout();
  return std::min(FRows.LineAt(std::int64_t{std::max(1, Page) - 1} * FLinesPerPage).first, std::max(0, FLines.Count() - 1));
}

void TSourceList::ClearMatch()
{
  if (FMatch) {
    FMatch.reset();
    Invalidate();
  }
}

int TSourceList::PageOfLine(int LineNumber)
{
  if (!FLayoutValid)
    UpdateLayout();
  const int Line = std::clamp(LineNumber, 1, std::max(1, FLines.Count())) - 1;
  return PageOfRow(FLines.Empty() ? 0 : FRows.RowOf(Line));
}

TSourceList::TLayoutState TSourceList::SaveLayout() const
{
  return {*this, FHeader->FTop, FHeader->FWidth, FFooter->FTop, FFooter->FWidth, FLayoutValid};
}

void TSourceList::RestoreLayout(const TLayoutState& State)
{
  static_cast<TPageLayout&>(*this) = State.Layout;
  FHeader->FTop = State.HeaderTop;
  FHeader->FWidth = State.HeaderWidth;
  FFooter->FTop = State.FooterTop;
  FFooter->FWidth = State.FooterWidth;
  FLayoutValid = State.LayoutValid;
}

/*
 * Lays out and draws the pages that list a document's files. The constructor measures bands and
 * labels once and fixes the row height, the rows a page holds and the column edges, which the
 * other methods only read. PageCount and FirstEntryOf must split the entries alike, as DrawPage
 * relies on both. DrawRow and Elided measure in whatever font the canvas has, so DrawPage sets the
 * font before it calls them.
 */
#include "page/Contents.h"

#include <algorithm>

namespace {

// Page 1 holds the title, the date and a blank row above its column
// headings; every page has the headings.
constexpr int FirstPageRows = 4;
constexpr int HeadingRows = 1;

const QString FileLabel = QStringLiteral("File");
const QString FirstPageLabel = QStringLiteral("First page");
const QString FirstSheetLabel = QStringLiteral("First sheet");
const QString CountLabel = QStringLiteral("Pages");
const QString Ellipsis = QStringLiteral("\u2026");

} // namespace

TContentsPages::TContentsPages(TCanvas& Canvas, const TBand& Header, const TBand& Footer, int Width, int Height,
                               bool Monochrome, bool BySheet)
  : FCanvas(Canvas), FHeader(Header), FFooter(Footer), FWidth(Width), FHeight(Height), FMonochrome(Monochrome),
    FFirstLabel(BySheet ? FirstSheetLabel : FirstPageLabel)
{
  // Every row is as high as the footer band, in the footer's font.
  FRowHeight = std::max(1, BandHeight(Footer, Canvas));
  FBodyTop = (Header.Show ? BandHeight(Header, Canvas) : 0) + FRowHeight / 2;
  const int BodyBottom = Height - (Footer.Show ? BandHeight(Footer, Canvas) : 0);
  // At least 5 rows, however low the page: page 1 then has room for an entry, and PageCount never
  // divides by less than 4.
  FRows = std::max(FirstPageRows + 1, (BodyBottom - FBodyTop) / FRowHeight);

  FCanvas.Font = Footer.Font;
  FLeft = FCanvas.TextWidth(u"X");
  const int Gap = 3 * FLeft;
  FCountRight = Width - FLeft;
  // The columns are laid out from the right: each number column is as wide as its label or six
  // digits, whichever is wider.
  FFirstRight = FCountRight - std::max(FCanvas.TextWidth(CountLabel), FCanvas.TextWidth(u"000000")) - Gap;
  FPathRight = FFirstRight - std::max(FCanvas.TextWidth(FFirstLabel), FCanvas.TextWidth(u"000000")) - Gap;
}

int TContentsPages::PageCount(int Entries) const
{
  // With 40 rows, page 1 takes 36 entries and later pages 39: 37 entries give 1 + (1 + 38) / 39 =
  // 2 pages, 76 give 3. No entries still give 1.
  const int OnFirst = FRows - FirstPageRows;
  const int OnOthers = FRows - HeadingRows;
  return Entries <= OnFirst ? 1 : 1 + (Entries - OnFirst + OnOthers - 1) / OnOthers;
}

int TContentsPages::FirstEntryOf(int Page) const
{
  // With 40 rows, page 2 starts at entry 36 and page 3 at 75.
  return Page == 1 ? 0 : FRows - FirstPageRows + (Page - 2) * (FRows - HeadingRows);
}

int TContentsPages::RowTop(int Row) const
{
  return FBodyTop + Row * FRowHeight;
}

std::vector<TContentsLine> TContentsPages::DrawPage(int Page, const TContentsHeading& Heading,
                                                    const std::vector<TContentsEntry>& Entries)
{
  const int Entry = static_cast<int>(Entries.size());
  TBand Header = FHeader;
  Header.Text = QStringLiteral("Contents");
  DrawBand(FCanvas, Header, 0, FWidth, Page, PageCount(Entry), FMonochrome);
  TBand Footer = FFooter;
  Footer.Text = Heading.FooterText;
  DrawBand(FCanvas, Footer, FHeight - BandHeight(Footer, FCanvas), FWidth, 0, 0, FMonochrome);

  FCanvas.Brush.Style = TBrushStyle::bsClear;
  int Row = 0;
  if (Page == 1) {
    FCanvas.Font = FHeader.Font;
    FCanvas.Font.Color = clBlack;
    FCanvas.TextOut(FLeft, RowTop(0), Elided(Heading.Title, FCountRight - FLeft));
    FCanvas.Font = FFooter.Font;
    FCanvas.Font.Color = clBlack;
    FCanvas.TextOut(FLeft, RowTop(1), Heading.Date);
    // Row 2 stays blank: the headings go to row 4 - 1 = 3 and the entries start at row 4.
    Row = FirstPageRows - HeadingRows;
  }
  FCanvas.Font = FFooter.Font;
  FCanvas.Font.Color = clBlack;
  FCanvas.Font.Style = fsBold;
  DrawRow(Row++, FileLabel, FFirstLabel, CountLabel);
  FCanvas.Font.Style = 0;

  std::vector<TContentsLine> Lines;
  // The next page's first entry ends this page; on the last page that lies at or past the end of
  // the list, so the list's size is the limit.
  const int Last = std::min(Entry, FirstEntryOf(Page + 1));
  for (int Index = FirstEntryOf(Page); Index < Last; ++Index, ++Row) {
    const TContentsEntry& Shown = Entries[static_cast<std::size_t>(Index)];
    DrawRow(Row, Shown.Path, QString::number(Shown.FirstPage), QString::number(Shown.PageCount));
    Lines.push_back({Index, QRect(0, RowTop(Row), FWidth, FRowHeight)});
  }
  return Lines;
}

// The path at the left, cut at its start when it would run into the
// numbers, which stand right-aligned in their columns.
void TContentsPages::DrawRow(int Row, const QString& Path, const QString& First, const QString& Count)
{
  const int Top = RowTop(Row) + (FRowHeight - FCanvas.TextHeight(Path)) / 2;
  FCanvas.TextOut(FLeft, Top, Elided(Path, FPathRight - FLeft));
  FCanvas.TextOut(FFirstRight - FCanvas.TextWidth(First), Top, First);
  FCanvas.TextOut(FCountRight - FCanvas.TextWidth(Count), Top, Count);
}

// The end of a path tells the file: a path too wide loses its start.
QString TContentsPages::Elided(const QString& Text, int Width)
{
  if (FCanvas.TextWidth(Text) <= Width)
    return Text;
  QString Tail = Text;
  // A surrogate pair goes as a whole, so no half character is left at the cut. When nothing fits,
  // the ellipsis alone is returned, even if it is wider than Width.
  while (!Tail.isEmpty() && FCanvas.TextWidth(QString(Ellipsis + Tail)) > Width)
    Tail.remove(0, Tail.size() > 1 && Tail[0].isHighSurrogate() ? 2 : 1);
  return Ellipsis + Tail;
}

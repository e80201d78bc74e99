/*
 * Computes the page grid: the bands bound the body, the source font gives the cell, and the two
 * give the rows a page and the columns a row. The row index is built from those columns, and its
 * count gives the pages. Each step uses results of earlier ones, so their order matters.
 */
#include "page/PageLayout.h"

#include <algorithm>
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
      // The characters Windows-1252 defines from 0x80 to 0x9F lie at U+0152 or above, so a result
      // below 0x100 there is no printable character.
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

int TPageLayout::PageOfRow(std::int64_t Row) const
{
  return static_cast<int>(std::min<std::int64_t>(Row / FLinesPerPage + 1, FPageCount));
}

TPageLayout LayOutPages(TSourceText& Text, const TPageOptions& Options, const TBand& Header, const TBand& Footer,
                        const TPageArea& Area, TCanvas& Canvas)
{
  Text.ScanLineStates(Options.Syntax);
  TPageLayout Layout = LayOutLines(Text.Lines(), Options, Header, Footer, Area, Canvas);
  if (Options.Wrap)
    Text.FindResumePoints(Options.TabWidth, Options.Syntax);
  return Layout;
}

TPageLayout LayOutLines(const TSourceLines& Lines, const TPageOptions& Options, const TBand& Header,
                        const TBand& Footer, const TPageArea& Area, TCanvas& Canvas)
{
  TPageLayout Layout;
  Layout.FPageHeight = Area.Height;
  Layout.FPageWidth = Area.Width;

  Layout.FHeaderTop = 0;
  Layout.FBodyTop = Header.Show ? BandHeight(Header, Canvas) : 0;
  // Measured for a hidden footer too, as FFooterTop is set either way; only the body's end depends
  // on Show.
  const int FooterHeight = BandHeight(Footer, Canvas);
  Layout.FFooterTop = Area.Height - FooterHeight;
  Layout.FBodyBottom = Footer.Show ? Area.Height - FooterHeight : Area.Height;

  Canvas.Font = Options.SourceFont;
  for (const QString& Sample : CellSamples()) {
    Layout.FCellWidth = std::max(Layout.FCellWidth, Canvas.TextWidth(Sample));
    Layout.FLineHeight = std::max(Layout.FLineHeight, Canvas.TextHeight(Sample));
  }
  // A font that measures nothing would otherwise lead to a division by zero below.
  if (Layout.FLineHeight == 0)
    Layout.FLineHeight = 4;

  // One row less than fits, as TPagePainter::RowTop starts row 1 half a line down: a body 1000
  // high with lines of 18 gives 55 - 1 = 54 rows, the last ending at 981. At least 1, since the
  // page count divides by it.
  Layout.FLinesPerPage = std::max(1, (Layout.FBodyBottom - Layout.FBodyTop) / Layout.FLineHeight - 1);
  const int TextColumns = (Layout.FCellWidth > 0 ? Area.TextWidth / Layout.FCellWidth : 0) -
                          (Options.ShowLineNumbers ? GutterColumns : 0);
  Layout.FRows.Build(Lines, Options.Wrap, TextColumns, Options.TabWidth);
  Layout.FPageCount = static_cast<int>(
    std::min<std::int64_t>(Layout.FRows.Count() / Layout.FLinesPerPage + 1, std::numeric_limits<int>::max()));
  return Layout;
}

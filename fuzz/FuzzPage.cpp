// Layout and page drawing with no widget, for any page size, font metrics,
// page, tab width, wrapping and syntax, with a match marked on it: a page
// looks the same whatever page was drawn before it.
#include "fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  TFuzzInput Input(Data, Size);
  const int Width = Input.Range(0, 5000);
  const int Height = Input.Range(0, 5000);
  TFuzzPages Pages;
  Pages.Canvas.CellWidth = Input.Range(0, 300);
  Pages.Canvas.CellHeight = Input.Range(0, 300);
  Pages.Canvas.BandHeight = Input.Range(0, 300);
  const int Flags = Input.Byte();
  const int PagePick = Input.Range(0, 65535);
  Pages.Header.Show = Flags & 1;
  Pages.Footer.Show = Flags & 2;
  Pages.Options.ShowLineNumbers = Flags & 4;
  Pages.Options.TabWidth = 1 + ((Flags >> 3) & 15);
  Pages.Options.Wrap = Flags & 128;
  const int MatchFirst = Input.Range(0, 300);
  // The syntax too, without a byte of its own, so that the seeds keep
  // their meaning.
  Pages.Options.Syntax = MatchFirst % 2 != 0 ? TSyntax::Modern : TSyntax::Classic;
  const int MatchChars = Input.Range(0, 300);
  Pages.Load(Input.Rest());
  Pages.LayOut(Width, Height);

  const TPageLayout& Layout = Pages.Layout;
  if (Layout.FLinesPerPage < 1 || Layout.FPageCount < 1 || Layout.FLineHeight < 1)
    std::abort();
  // A line takes a row, or more when it wraps.
  const int LineCount = Pages.Text.Lines().Count();
  const int Unwrapped = LineCount / Layout.FLinesPerPage + 1;
  if (Pages.Options.Wrap ? Layout.FPageCount < Unwrapped : Layout.FPageCount != Unwrapped)
    std::abort();
  std::optional<TLineMark> Match;
  if (LineCount > 0) {
    const int Line = PagePick % LineCount;
    const auto Cell = [&](int Chars) {
      return Pages.Text.Lines().Cells(Line, Pages.Options.TabWidth, static_cast<std::size_t>(Chars));
    };
    Match = TLineMark{Line, Cell(MatchFirst), Cell(MatchFirst + MatchChars)};
  }
  const int Page = 1 + PagePick % Layout.FPageCount;
  TPagePainter Painter(Pages.Canvas, Pages.Text, Pages.Options, Pages.Header, Pages.Footer, Layout);
  const std::uint64_t First = Pages.PageDigest(Painter, Page, Match);
  Pages.PageDigest(Painter, Layout.FPageCount + 1 - Page);
  if (Pages.PageDigest(Painter, Page, Match) != First)
    std::abort();
  return 0;
}

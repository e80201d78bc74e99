// Layout and page drawing for any page size, font metrics, page, tab width
// and wrapping, with a match marked on it.
#include "fuzz/FuzzSupport.h"
#include "tests/support/TestSourceList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  EnsureApplication();
  TFuzzInput Input(Data, Size);
  const int Width = Input.Range(0, 5000);
  const int Height = Input.Range(0, 5000);
  const int CellWidth = Input.Range(0, 300);
  const int CellHeight = Input.Range(0, 300);
  const int BandHeight = Input.Range(0, 300);
  const int Flags = Input.Byte();
  const int PagePick = Input.Range(0, 65535);

  // One control for every run: creating a widget costs more than a run.
  static TTestSourceList& List = *new TTestSourceList;
  List.Canvas.CharWidth = [=](const TFont& F) { return F.Size == 7 ? CellWidth : CellWidth / 2; };
  List.Canvas.CharHeight = [=](const TFont& F) { return F.Size == 7 ? CellHeight : BandHeight; };
  List.Header().SetShow(Flags & 1);
  List.Footer().SetShow(Flags & 2);
  List.SetShowLineNumbers(Flags & 4);
  List.SetTabWidth(1 + ((Flags >> 3) & 15));
  List.SetWrap(Flags & 128);
  const int MatchFirst = Input.Range(0, 300);
  const int MatchChars = Input.Range(0, 300);
  List.LoadText(Input.Rest());
  List.LayOut(Width, Height);

  if (List.FLinesPerPage < 1 || List.FPageCount < 1 || List.FLineHeight < 1)
    std::abort();
  // A line takes a row, or more when it wraps.
  const int Unwrapped = List.LineCount() / List.FLinesPerPage + 1;
  if (List.Wrap() ? List.FPageCount < Unwrapped : List.FPageCount != Unwrapped)
    std::abort();
  if (List.LineCount() > 0)
    List.ShowMatch(PagePick % List.LineCount(), MatchFirst, MatchChars);
  const int Page = 1 + PagePick % List.FPageCount;
  List.PageTexts(Page);
  List.ClearMatch();
  return 0;
}

// The lexer over whole files: a page drawn on its own must look exactly as
// it does when every page before it was drawn first, so the line-start
// states found by the silent scan must match what drawing reaches.
#include "fuzz/FuzzSupport.h"
#include "tests/support/TestSourceList.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  EnsureApplication();
  TFuzzInput Input(Data, Size);
  const int Rows = Input.Range(1, 12);
  const bool LineNumbers = Input.Byte() & 1;

  // One control for every run: creating a widget costs more than a run.
  static TTestSourceList& List = *new TTestSourceList;
  List.Canvas.CharWidth = [](const TFont&) { return 1; };
  List.Canvas.CharHeight = [](const TFont&) { return 1; };
  List.Header().SetShow(false);
  List.Footer().SetShow(false);
  List.SetShowLineNumbers(LineNumbers);
  List.LoadText(Input.Rest());
  List.LayOut(100000, Rows + 1);

  const int Pages = std::min(List.PageCount(), 16);
  std::vector<QStringList> InOrder;
  for (int Page = 1; Page <= Pages; ++Page)
    InOrder.push_back(List.PageTexts(Page));
  for (int Page = Pages; Page >= 1; --Page)
    if (List.PageTexts(Page) != InOrder[Page - 1])
      std::abort();
  return 0;
}

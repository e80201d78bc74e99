// The lexer over whole files, with no widget: the state every line starts
// in, found by the silent scan, must be the state the full lexer leaves at
// the end of the line before; tokens lie in order inside their line; and a
// page drawn on its own looks exactly as it does after the pages before it.
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <string>

namespace {

struct TCheckingSink {
  static constexpr bool Silent = false;
  const std::u32string& Line;
  const TSourceLines& Lines;
  int Index;
  int End = 0;

  bool StopBefore(int, bool) const { return false; }
  void Token(int Begin, int TokenEnd, TTokenKind Kind)
  {
    if (Begin < End || TokenEnd <= Begin || TokenEnd > static_cast<int>(Line.size()))
      std::abort();
    const std::u32string_view Text(Line.data() + Begin, static_cast<std::size_t>(TokenEnd - Begin));
    if ((Kind == TTokenKind::Keyword) != IsKeyword(Text) && Kind <= TTokenKind::Keyword)
      std::abort();
    End = TokenEnd;
  }
  char32_t CharAfterLine() const { return Lines.FirstCharAfter(Index); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  TFuzzInput Input(Data, Size);
  const int Rows = Input.Range(1, 12);
  TFuzzPages Pages;
  Pages.Load(Input.Rest());
  const TSourceLines& Lines = Pages.Text.Lines();

  std::u32string Line;
  for (int I = 0; I < Lines.Count(); ++I) {
    Lines.Decode(I, Line);
    TLexState State = Pages.Text.LineStart(I);
    TCheckingSink Sink{Line, Lines, I};
    LexLine(Line.data(), static_cast<int>(Line.size()), State, Sink);
    State.InLineComment = false;
    if (I + 1 < Lines.Count() && !(State == Pages.Text.LineStart(I + 1)))
      std::abort();
  }

  Pages.Header.Show = false;
  Pages.Footer.Show = false;
  Pages.LayOut(100000, Rows + 1);
  TPagePainter Painter(Pages.Canvas, Pages.Text, Pages.Options, Pages.Header, Pages.Footer, Pages.Layout);
  const int Count = std::min(Pages.Layout.FPageCount, 16);
  std::vector<std::uint64_t> InOrder;
  for (int Page = 1; Page <= Count; ++Page)
    InOrder.push_back(Pages.PageDigest(Painter, Page));
  for (int Page = Count; Page >= 1; --Page)
    if (Pages.PageDigest(Painter, Page) != InOrder[static_cast<std::size_t>(Page - 1)])
      std::abort();
  return 0;
}

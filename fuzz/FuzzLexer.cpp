// The lexer over whole files, with no widget: the state every line starts
// in, found by the silent scan, must be the state the full lexer leaves at
// the end of the line before, and tokens lie in order inside their line.
// (Pages drawn in any order are the page target's, the routines found from
// the tokens the routine target's.)
#include "page/SourceText.h"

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
  const TSourceText Text(TSourceLines::FromText(std::string_view(reinterpret_cast<const char*>(Data), Size)));
  const TSourceLines& Lines = Text.Lines();

  std::u32string Line;
  for (int I = 0; I < Lines.Count(); ++I) {
    Lines.Decode(I, Line);
    TLexState State = Text.LineStart(I);
    TCheckingSink Sink{Line, Lines, I};
    LexLine(Line.data(), static_cast<int>(Line.size()), State, Sink);
    State.InLineComment = false;
    if (I + 1 < Lines.Count() && !(State == Text.LineStart(I + 1)))
      std::abort();
  }
  return 0;
}

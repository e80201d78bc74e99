// The lexer over whole files, with no widget, under the syntax the first
// byte's lowest bit picks: the state every line starts in, found by the
// silent scan, must be the state the full lexer leaves at the end of the
// line before, tokens lie in order inside their line, and only keywords
// are bold.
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
  TSyntax Syntax;
  int End = 0;

  bool StopBefore(int, bool) const { return false; }
  void Token(int Begin, int TokenEnd, TTokenKind Kind)
  {
    if (Begin < End || TokenEnd <= Begin || TokenEnd > static_cast<int>(Line.size()))
      std::abort();
    const std::u32string_view Text(Line.data() + Begin, static_cast<std::size_t>(TokenEnd - Begin));
    if (Syntax == TSyntax::Classic && (Kind == TTokenKind::Keyword) != IsKeyword(Text) &&
        Kind <= TTokenKind::Keyword)
      std::abort();
    if (Syntax == TSyntax::Modern && Kind == TTokenKind::Keyword && !IsModernKeyword(Text))
      std::abort();
    End = TokenEnd;
  }
  char32_t CharAfterLine() const { return Lines.FirstCharAfter(Index); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const TSyntax Syntax = Size > 0 && (Data[0] & 1) != 0 ? TSyntax::Modern : TSyntax::Classic;
  const TSourceText Text(TSourceLines::FromText(std::string_view(reinterpret_cast<const char*>(Data), Size)));
  const TSourceLines& Lines = Text.Lines();

  std::u32string Line;
  for (int I = 0; I < Lines.Count(); ++I) {
    Lines.Decode(I, Line);
    TLexState State = Text.LineStart(I, Syntax);
    TCheckingSink Sink{Line, Lines, I, Syntax};
    if (LexLineIn(Syntax, Line.data(), static_cast<int>(Line.size()), State, Sink).Read != static_cast<int>(Line.size()))
      std::abort();
    State = Syntax == TSyntax::Modern ? NextLineState<TSyntax::Modern>(State) : NextLineState(State);
    if (I + 1 < Lines.Count() && !(State == Text.LineStart(I + 1, Syntax)))
      std::abort();
  }
  return 0;
}

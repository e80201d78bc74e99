// The routines found in whole files, under the syntax the first byte's
// lowest bit picks: they come in the order of their lines, each inside the
// file and nested at most one level deeper than the one before, whatever
// the text; and those of a span of lines (from the second and third bytes)
// are those of the whole file in it.
#include "page/Routines.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const TSourceLines Lines = TSourceLines::FromText(std::string_view(reinterpret_cast<const char*>(Data), Size));
  int LastLine = 0;
  int LastDepth = -1;
  const TSyntax Syntax = Size > 0 && (Data[0] & 1) != 0 ? TSyntax::Modern : TSyntax::Classic;
  const std::vector<TRoutine> Whole = FindRoutines(Lines, Syntax);
  for (const TRoutine& Routine : Whole) {
    if (Routine.Line < LastLine || Routine.Line >= Lines.Count() || Routine.Depth < 0 ||
        Routine.Depth > LastDepth + 1)
      std::abort();
    LastLine = Routine.Line;
    LastDepth = Routine.Depth;
  }
  const TLineSpan Span{Size > 1 ? Data[1] % 64 : 0, (Size > 1 ? Data[1] % 64 : 0) + (Size > 2 ? Data[2] % 64 : 0)};
  std::vector<TRoutine> InSpan;
  std::copy_if(Whole.begin(), Whole.end(), std::back_inserter(InSpan),
               [&](const TRoutine& Routine) { return Routine.Line >= Span.First && Routine.Line <= Span.Last; });
  if (FindRoutines(Lines, Syntax, Span) != InSpan)
    std::abort();
  return 0;
}

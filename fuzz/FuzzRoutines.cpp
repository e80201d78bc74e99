// The routines found in whole files, under the syntax the first byte's
// lowest bit picks: they come in the order of their lines, each inside the
// file and nested at most one level deeper than the one before, whatever
// the text.
#include "page/Routines.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const TSourceLines Lines = TSourceLines::FromText(std::string_view(reinterpret_cast<const char*>(Data), Size));
  int LastLine = 0;
  int LastDepth = -1;
  const TSyntax Syntax = Size > 0 && (Data[0] & 1) != 0 ? TSyntax::Modern : TSyntax::Classic;
  for (const TRoutine& Routine : FindRoutines(Lines, Syntax)) {
    if (Routine.Line < LastLine || Routine.Line >= Lines.Count() || Routine.Depth < 0 ||
        Routine.Depth > LastDepth + 1)
      std::abort();
    LastLine = Routine.Line;
    LastDepth = Routine.Depth;
  }
  return 0;
}

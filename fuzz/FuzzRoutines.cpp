// The routines found in whole files: they come in the order of their
// lines, each inside the file and nested at most one level deeper than the
// one before, whatever the text.
#include "page/Routines.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const TSourceLines Lines = TSourceLines::FromText(std::string_view(reinterpret_cast<const char*>(Data), Size));
  int LastLine = 0;
  int LastDepth = -1;
  for (const TRoutine& Routine : FindRoutines(Lines)) {
    if (Routine.Line < LastLine || Routine.Line >= Lines.Count() || Routine.Depth < 0 ||
        Routine.Depth > LastDepth + 1)
      std::abort();
    LastLine = Routine.Line;
    LastDepth = Routine.Depth;
  }
  return 0;
}

#include "page/Columns.h"

#include "page/PageOptions.h"
#include "platform/CharCells.h"

#include <algorithm>
#include <cstdint>

// Columns saturate far past any page. A character of no width sits on the
// one before it: it takes that one's column.
void TCharColumns::Find(const char32_t* Text, int Length, int FirstCell, int TabWidth)
{
  FFirstCell = FirstCell;
  FColumns.clear();
  const bool OneCellEach = std::all_of(Text, Text + Length, [&](char32_t Ch) {
    return Ch < 0x300 ? Ch != U'\t' || TabWidth == 1 : CellsOf(Ch) == 1;
  });
  if (OneCellEach)
    return;
  FColumns.resize(static_cast<std::size_t>(Length) + 1);
  std::int64_t Column = FirstCell;
  std::int64_t Previous = FirstCell;
  for (int I = 0; I < Length; ++I) {
    const int Width = Text[I] == U'\t' ? TabCells(Column, TabWidth) : CellsOf(Text[I]);
    FColumns[static_cast<std::size_t>(I)] = static_cast<int>(Width == 0 ? Previous : Column);
    if (Width > 0)
      Previous = Column;
    Column = std::min<std::int64_t>(Column + Width, std::numeric_limits<int>::max() / 2);
  }
  FColumns[static_cast<std::size_t>(Length)] = static_cast<int>(Column);
}

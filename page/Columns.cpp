#include "page/Columns.h"

#include "page/PageOptions.h"

#include <algorithm>
#include <cstdint>

// Columns saturate far past any page.
void TCharColumns::Find(const char32_t* Text, int Length, int FirstCell, int TabWidth)
{
  FFirstCell = FirstCell;
  FColumns.clear();
  if (TabWidth == 1 || std::find(Text, Text + Length, U'\t') == Text + Length)
    return;
  FColumns.resize(static_cast<std::size_t>(Length) + 1);
  std::int64_t Column = FirstCell;
  for (int I = 0; I < Length; ++I) {
    FColumns[static_cast<std::size_t>(I)] = static_cast<int>(Column);
    Column += Text[I] == U'\t' ? TabCells(Column, TabWidth) : 1;
    Column = std::min<std::int64_t>(Column, std::numeric_limits<int>::max() / 2);
  }
  FColumns[static_cast<std::size_t>(Length)] = static_cast<int>(Column);
}

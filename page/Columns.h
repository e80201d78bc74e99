#pragma once

#include "page/Lexer.h"
#include "page/SourceLines.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

// The column of each character of a decoded stretch of a line, counted
// from the line's first text column: tabs wider than a cell move every
// character after them.
class TCharColumns {
public:
  // FirstCell: the cell of the stretch's first character.
  void Find(const char32_t* Text, int Length, int FirstCell, int TabWidth);
  int Of(int Index) const
  {
    return FColumns.empty() ? FFirstCell + Index : FColumns[static_cast<std::size_t>(Index)];
  }
  int FirstCell() const { return FFirstCell; }
  // The first character at or past Column; past the stretch for none.
  int FirstAt(int Column) const
  {
    if (FColumns.empty())
      return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{Column} - FFirstCell, 0, std::numeric_limits<int>::max()));
    return static_cast<int>(std::lower_bound(FColumns.begin(), FColumns.end(), Column) - FColumns.begin());
  }

private:
  std::vector<int> FColumns;
  int FFirstCell = 0;
};

// How far a run of the lexer reads, in cells from the line's first text
// column: up to the first token that starts at or past Edge, and no
// further than the first character at or past Mark.
struct TLexBounds {
  int Edge = std::numeric_limits<int>::max();
  int Mark = std::numeric_limits<int>::max();
};

// A sink that only reads: it stops at the bounds and takes no token.
struct TReadingSink {
  static constexpr bool Silent = false;

  const TCharColumns& Columns;
  TLexBounds Bounds;
  const TSourceLines& Lines;
  // The line read.
  int Line;

  bool StopBefore(int I, bool TokenStart) const
  {
    const int Column = Columns.Of(I);
    return (TokenStart && Column >= Bounds.Edge) || Column >= Bounds.Mark;
  }
  int Reach() const { return Columns.FirstAt(Bounds.Mark); }
  void Token(int, int, TTokenKind) {}
  char32_t CharAfterLine() const { return Lines.FirstCharAfter(Line); }
};

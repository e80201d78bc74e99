#pragma once

#include "page/Lexer.h"

#include <cstdint>
#include <optional>
#include <vector>

// A place inside a line where the lexer can start instead of at the line's
// start: the first byte of a character and its cell, both counted from the
// line's start, and the lexer state before that character.
struct TResumePoint {
  std::uint32_t Byte = 0;
  int Cell = 0;
  TLexState State;
};

// The lexer state a resume point keeps.
inline TLexState StateOf(const TResumePoint& Point)
{
  return Point.State;
}

// The resume points of the long lines for one tab width, about Spacing
// cells apart, so that a page deep inside a wrapped line lexes from the
// last point before its first row rather than from the line's start. They
// do not depend on the page: a resize keeps them.
class TResumePoints {
public:
  static constexpr int Spacing = 1024;
  // Finding a point, the full lexer takes over from the state-only one
  // this many cells before it: past the start of a word in progress, or so
  // many cells on that the word holds more characters than any keyword.
  static constexpr int Lead = 64;

  // Whether the points are there for TabWidth and Syntax.
  bool Built(int TabWidth, TSyntax Syntax = TSyntax::Classic) const
  {
    return FTabWidth == TabWidth && FSyntax == Syntax;
  }
  // Drops every point; then they are being built for TabWidth (0: none)
  // and Syntax.
  void Clear(int TabWidth = 0, TSyntax Syntax = TSyntax::Classic);
  // Lines in order, and each line's points in order of their cells.
  void Add(int Line, const TResumePoint& Point);
  // The last point of Line whose cell is before Cell.
  std::optional<TResumePoint> Before(int Line, std::int64_t Cell) const;

private:
  struct TEntry {
    int Line;
    TResumePoint Point;
  };
  std::vector<TEntry> FEntries;
  int FTabWidth = 0;
  TSyntax FSyntax = TSyntax::Classic;
};

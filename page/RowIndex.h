#pragma once

#include "page/SourceLines.h"

#include <cstdint>
#include <utility>
#include <vector>

// Where the lines fall on the rows of the page grid: a row a line, or, when
// long lines wrap, as many rows as a line's cells take. The row of every
// 1024th line is kept, so that finding the line at a row reads at most that
// many lines, wherever the row is; and the rows of each long line, so that
// no look-up reads one.
class TRowIndex {
public:
  // Width: the text cells of a row; TabWidth as the lines are drawn.
  void Build(const TSourceLines& Lines, bool Wrap, int Width, int TabWidth);

  bool Wrap() const { return FWrap; }
  int Width() const { return FWidth; }
  std::int64_t Count() const { return FCount; }
  int RowsOf(int Line) const;
  // The row a line starts on, from 0.
  std::int64_t RowOf(int Line) const;
  // The line a row belongs to and the row's place within it; past the
  // last row, the line count and 0.
  std::pair<int, int> LineAt(std::int64_t Row) const;

private:
  static constexpr int Step = 1024;
  // Lines longer than this many bytes have their rows kept.
  static constexpr std::size_t LongLine = 4096;

  // The rows of whole blocks of lines, counted from the first.
  struct TStretch {
    std::int64_t Rows = 0;
    std::vector<std::int64_t> Checkpoints;
    std::vector<std::pair<int, int>> LongRows;
  };
  TStretch CountStretch(int Begin, int End) const;
  // Adds the rows of the whole blocks after those counted so far.
  void Append(TStretch Stretch);
  int CountRows(int Line) const;
  // At least one row, and no more than an int counts.
  std::int64_t RowsOfCells(std::int64_t Cells) const;

  const TSourceLines* FLines = nullptr;
  bool FWrap = false;
  int FWidth = 1;
  int FTabWidth = 1;
  std::int64_t FCount = 0;
  std::vector<std::int64_t> FCheckpoints;
  // The long lines in order, with their rows.
  std::vector<std::pair<int, int>> FLongRows;
};

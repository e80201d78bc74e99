#include "page/RowIndex.h"

#include <algorithm>
#include <cstring>
#include <limits>

void TRowIndex::Build(const TSourceLines& Lines, bool Wrap, int Width, int TabWidth)
{
  FLines = &Lines;
  FWrap = Wrap;
  FWidth = std::max(1, Width);
  FTabWidth = std::max(1, TabWidth);
  FCheckpoints.clear();
  FLongRows.clear();
  if (!FWrap) {
    FCount = Lines.Count();
    return;
  }
  // A block of lines at a time, so that the loop over the lines that fit a
  // row keeps to registers.
  FCheckpoints.reserve(static_cast<std::size_t>(Lines.Count() / Step) + 1);
  const bool Plain = FTabWidth == 1;
  const auto RowBytes = static_cast<std::size_t>(FWidth);
  std::int64_t Row = 0;
  for (int Block = 0; Block < Lines.Count(); Block += Step) {
    FCheckpoints.push_back(Row);
    const int End = std::min(Lines.Count(), Block + Step);
    for (int Line = Block; Line < End; ++Line)
      Row += Plain && Lines.LengthBound(Line) <= RowBytes ? 1 : CountAndKeepRows(Line);
  }
  FCount = Row;
}

int TRowIndex::RowsOf(int Line) const
{
  if (!FWrap)
    return 1;
  if (FLines->LengthBound(Line) > LongLine)
    return std::lower_bound(FLongRows.begin(), FLongRows.end(), std::pair{Line, 0})->second;
  return CountRows(Line);
}

int TRowIndex::CountAndKeepRows(int Line)
{
  const int Rows = CountRows(Line);
  if (FLines->LengthBound(Line) > LongLine)
    FLongRows.emplace_back(Line, Rows);
  return Rows;
}

int TRowIndex::CountRows(int Line) const
{
  // A character takes at most one cell, so a line no longer in bytes than
  // a row fits in it, unless a tab widens it.
  const auto Width = static_cast<std::size_t>(FWidth);
  if (FTabWidth == 1 && FLines->LengthBound(Line) <= Width)
    return 1;
  const std::string_view Bytes = FLines->Line(Line);
  if (Bytes.size() <= Width &&
      (FTabWidth == 1 || std::memchr(Bytes.data(), '\t', Bytes.size()) == nullptr))
    return 1;
  const std::int64_t Rows = (FLines->Cells(Line, FTabWidth) + FWidth - 1) / FWidth;
  return static_cast<int>(std::clamp<std::int64_t>(Rows, 1, std::numeric_limits<int>::max()));
}

std::int64_t TRowIndex::RowOf(int Line) const
{
  if (!FWrap)
    return Line;
  const int Block = Line / Step;
  std::int64_t Row = FCheckpoints[static_cast<std::size_t>(Block)];
  for (int Before = Block * Step; Before < Line; ++Before)
    Row += RowsOf(Before);
  return Row;
}

std::pair<int, int> TRowIndex::LineAt(std::int64_t Row) const
{
  const int Count = FLines ? FLines->Count() : 0;
  if (Row >= FCount)
    return {Count, 0};
  if (!FWrap)
    return {static_cast<int>(Row), 0};
  const auto Block = std::upper_bound(FCheckpoints.begin(), FCheckpoints.end(), Row) - FCheckpoints.begin() - 1;
  int Line = static_cast<int>(Block) * Step;
  std::int64_t Start = FCheckpoints[static_cast<std::size_t>(Block)];
  for (;; ++Line) {
    const int Rows = RowsOf(Line);
    if (Row < Start + Rows)
      return {Line, static_cast<int>(Row - Start)};
    Start += Rows;
  }
}

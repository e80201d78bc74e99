#include "page/RowIndex.h"

#include "page/BothAtOnce.h"

#include <algorithm>
#include <cstring>
#include <exception>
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
  FCount = 0;
  const int Count = Lines.Count();
  if (Lines.Text().size() < LargeTextFrom) {
    Append(CountStretch(0, Count));
    return;
  }
  const int Middle = Count / 2 / Step * Step;
  TStretch Front;
  TStretch Back;
  const std::exception_ptr BackRaised =
    BothAtOnce([&] { Front = CountStretch(0, Middle); }, [&] { Back = CountStretch(Middle, Count); });
  if (BackRaised)
    std::rethrow_exception(BackRaised);
  Append(std::move(Front));
  Append(std::move(Back));
}

void TRowIndex::Append(TStretch Stretch)
{
  for (const std::int64_t Row : Stretch.Checkpoints)
    FCheckpoints.push_back(FCount + Row);
  FLongRows.insert(FLongRows.end(), Stretch.LongRows.begin(), Stretch.LongRows.end());
  FCount += Stretch.Rows;
}

// A block of lines at a time, so that the loop over the lines that fit a
// row keeps to registers.
TRowIndex::TStretch TRowIndex::CountStretch(int Begin, int End) const
{
  TStretch Stretch;
  Stretch.Checkpoints.reserve(static_cast<std::size_t>((End - Begin) / Step) + 1);
  const bool Plain = FTabWidth == 1;
  const auto RowBytes = static_cast<std::size_t>(FWidth);
  std::int64_t Row = 0;
  for (int Block = Begin; Block < End; Block += Step) {
    Stretch.Checkpoints.push_back(Row);
    const int BlockEnd = std::min(End, Block + Step);
    for (int Line = Block; Line < BlockEnd; ++Line) {
      const std::size_t Bound = FLines->LengthBound(Line);
      if (Plain && Bound <= RowBytes) {
        ++Row;
        continue;
      }
      const int Rows = CountRows(Line);
      if (Bound > LongLine)
        Stretch.LongRows.emplace_back(Line, Rows);
      Row += Rows;
    }
  }
  Stretch.Rows = Row;
  return Stretch;
}

int TRowIndex::RowsOf(int Line) const
{
  if (!FWrap)
    return 1;
  if (FLines->LengthBound(Line) > LongLine)
    return std::lower_bound(FLongRows.begin(), FLongRows.end(), std::pair{Line, 0})->second;
  return CountRows(Line);
}

int TRowIndex::CountRows(int Line) const
{
  // A character takes at most one cell, so a line no longer in bytes than
  // a row fits in it, unless a tab widens it.
  const auto Width = static_cast<std::size_t>(FWidth);
  const std::size_t Bound = FLines->LengthBound(Line);
  if (FTabWidth == 1 && Bound <= Width)
    return 1;
  // A byte a cell: the cells are the bound less a break of up to two
  // bytes. When both ends give the same rows, the line's bytes, far apart
  // in memory, need not be read.
  if (FTabWidth == 1 && FLines->Encoding() == TTextEncoding::Windows1252) {
    const std::int64_t Rows = RowsOfCells(static_cast<std::int64_t>(Bound));
    if (RowsOfCells(static_cast<std::int64_t>(Bound - std::min<std::size_t>(Bound, 2))) == Rows)
      return static_cast<int>(Rows);
  }
  const std::string_view Bytes = FLines->Line(Line);
  if (Bytes.size() <= Width &&
      (FTabWidth == 1 || std::memchr(Bytes.data(), '\t', Bytes.size()) == nullptr))
    return 1;
  return static_cast<int>(RowsOfCells(FLines->Cells(Line, FTabWidth)));
}

std::int64_t TRowIndex::RowsOfCells(std::int64_t Cells) const
{
  return std::clamp<std::int64_t>((Cells + FWidth - 1) / FWidth, 1, std::numeric_limits<int>::max());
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

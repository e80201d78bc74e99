/*
 * Keeps lexer restart points in one flat list and finds them by binary search, which works only
 * because Add's callers append them ordered by line, then cell.
 */
#include "page/ResumePoints.h"

#include <algorithm>

void TResumePoints::Clear(int TabWidth, TSyntax Syntax)
{
  FEntries = {};
  FTabWidth = TabWidth;
  FSyntax = Syntax;
}

void TResumePoints::Add(int Line, const TResumePoint& Point)
{
  FEntries.push_back({Line, Point});
}

std::optional<TResumePoint> TResumePoints::Before(int Line, std::int64_t Cell) const
{
  const auto After = std::lower_bound(FEntries.begin(), FEntries.end(), std::pair{Line, Cell},
                                      [](const TEntry& Entry, const std::pair<int, std::int64_t>& Key) {
                                        return Entry.Line < Key.first || (Entry.Line == Key.first && Entry.Point.Cell < Key.second);
                                      });
  // The entry just before may belong to an earlier line; then this line has no point before Cell.
  if (After == FEntries.begin() || std::prev(After)->Line != Line)
    return std::nullopt;
  return std::prev(After)->Point;
}

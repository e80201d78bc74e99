// The rows of wrapped lines, for a text counted on one thread and one
// counted in two halves at once: lines of every kind at the text's start,
// across a block's end, across the cut between the halves and at the end.
#include "page/RowIndex.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr int Width = 40;
constexpr int Step = 1024;

struct TRowCase {
  int LineCount;
  int TabWidth;
  bool Utf8;
};

void PrintTo(const TRowCase& Case, std::ostream* Out)
{
  *Out << Case.LineCount << " lines, tab " << Case.TabWidth << (Case.Utf8 ? ", UTF-8" : "");
}

// Lines at the edges: a row, a row and one, a tab that widens a line past
// a row, two rows and their break bytes either side, the resume point spacing, the length from which rows are kept,
// a long line of tabs; in UTF-8, lines of two-byte characters.
std::vector<std::string> Specials(bool Utf8)
{
  std::vector<std::string> Lines = {
    std::string(Width, 'x'),  std::string(Width + 1, 'x'), "\t" + std::string(Width - 1, 'x'),
    std::string(1024, 'x'),   std::string(1025, 'x'),      std::string(4094, 'x'),
    std::string(4095, 'x'),   std::string(4096, 'x'),      std::string(4097, 'x'),
    std::string(2 * Width - 2, 'x'), std::string(2 * Width - 1, 'x'), std::string(2 * Width + 1, 'x'),
    ""};
  std::string Tabs;
  for (int I = 0; I < 40'000; ++I)
    Tabs += "ab\t";
  Lines.push_back(Tabs);
  if (Utf8) {
    std::string Accents;
    for (int I = 0; I < 3000; ++I)
      Accents += "\xC3\xA9";
    Lines.push_back(Accents);
    Lines.push_back("\xC3\xA9\t" + std::string(Width - 2, 'x'));
  }
  return Lines;
}

std::string TextOf(const TRowCase& Case)
{
  const std::vector<std::string> Kinds = Specials(Case.Utf8);
  const int KindCount = static_cast<int>(Kinds.size());
  const int Middle = Case.LineCount / 2 / Step * Step;
  const std::vector<int> Anchors = {0, Step - 5, Middle - 5, Case.LineCount - KindCount};
  std::string Text;
  for (int Line = 0; Line < Case.LineCount; ++Line) {
    int Kind = -1;
    for (const int Anchor : Anchors)
      if (Line >= Anchor && Line < Anchor + KindCount)
        Kind = Line - Anchor;
    Text += Kind < 0 ? "x := x + 1; // filler" : Kinds[static_cast<std::size_t>(Kind)];
    Text += Line % 2 == 0 ? "\n" : "\r\n";
  }
  return Text;
}

class RowIndex : public ::testing::TestWithParam<TRowCase> {};

// Each line takes its cells over the row width, at least one row; a line
// starts where the rows of those before it end.
TEST_P(RowIndex, WrappedRowsMatchTheCellsOfEachLine)
{
  const TRowCase& Case = GetParam();
  const TSourceLines Lines = TSourceLines::FromText(TextOf(Case));
  ASSERT_EQ(Lines.Count(), Case.LineCount);
  ASSERT_EQ(Lines.Encoding() == TTextEncoding::Utf8, Case.Utf8);
  // From 4 MB on the rows are counted in two halves.
  ASSERT_EQ(Lines.Text().size() >= (std::size_t{4} << 20), Case.LineCount > 3000);
  TRowIndex Rows;
  Rows.Build(Lines, true, Width, Case.TabWidth);
  std::int64_t Row = 0;
  for (int Line = 0; Line < Lines.Count(); ++Line) {
    const std::int64_t Expected = std::max<std::int64_t>(1, (Lines.Cells(Line, Case.TabWidth) + Width - 1) / Width);
    ASSERT_EQ(Rows.RowsOf(Line), Expected) << "line " << Line;
    if (Expected > 1 || Line % Step <= 1 || Line % Step == Step - 1) {
      ASSERT_EQ(Rows.RowOf(Line), Row) << "line " << Line;
      ASSERT_EQ(Rows.LineAt(Row), std::pair(Line, 0)) << "line " << Line;
      ASSERT_EQ(Rows.LineAt(Row + Expected - 1), std::pair(Line, static_cast<int>(Expected - 1))) << "line " << Line;
    }
    Row += Expected;
  }
  EXPECT_EQ(Rows.Count(), Row);
  EXPECT_EQ(Rows.LineAt(Row), std::pair(Lines.Count(), 0));
}

INSTANTIATE_TEST_SUITE_P(Texts, RowIndex,
                         ::testing::Values(
                           // One thread.
                           TRowCase{3000, 1, false}, TRowCase{3000, 4, false}, TRowCase{3000, 1, true},
                           // Two halves: 300,000 lines are more than 4 MB.
                           TRowCase{300'000, 1, false}, TRowCase{300'000, 4, false}, TRowCase{300'000, 1, true},
                           TRowCase{300'000, 3, true}));

} // namespace

// The state every line starts in, for a text small enough to scan at once
// and for one scanned on a thread: a comment or string that opens in one
// part of the text and closes far on, past what the scan had reached when
// the first line was asked for.
#include "page/BothAtOnce.h"
#include "page/SourceText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr TLexState Normal{};
constexpr TLexState InBrace{true, false, false};
constexpr TLexState InString{false, true, false};

struct TOpening {
  int Line;
  const char* Text;
};

struct TStateCase {
  int Line;
  TLexState Start;
};

// Filler lines with a line comment each (which never carries over), and
// the given lines in their places.
std::string TextOf(int LineCount, const std::vector<TOpening>& Lines)
{
  std::string Text;
  std::size_t Next = 0;
  for (int I = 0; I < LineCount; ++I) {
    if (Next < Lines.size() && Lines[Next].Line == I)
      Text += Lines[Next++].Text;
    else
      Text += "x := x + 1; // '{";
    Text += I % 3 == 0 ? "\r\n" : "\n";
  }
  return Text;
}

const std::vector<TOpening> Openings = {
  {10, "a := { opens"}, {100'000, "still } b := 'opens"}, {100'001, "'' closes'; {"},
  {250'000, "} s := 'x"}, {250'001, "y' // {"},
};

const std::vector<TStateCase> Cases = {
  {0, Normal},           {10, Normal},          {11, InBrace},   {99'999, InBrace}, {100'000, InBrace},
  {100'001, InString},   {100'002, InBrace},    {249'999, InBrace}, {250'000, InBrace}, {250'001, InString},
  {250'002, Normal},     {299'999, Normal},
};

class LineStates : public ::testing::TestWithParam<int> {};

// The lines asked for in the table's order and backwards: a scan on a
// thread is waited for as far as the line asked for.
TEST_P(LineStates, AreThoseThePrecedingLinesGive)
{
  const int LineCount = GetParam();
  const std::string Bytes = TextOf(LineCount, Openings);
  ASSERT_EQ(Bytes.size() >= LargeTextFrom, LineCount > 200'000);
  for (const bool Backwards : {false, true}) {
    const TSourceText Text(TSourceLines::FromText(Bytes));
    ASSERT_EQ(Text.Lines().Count(), LineCount);
    for (std::size_t K = 0; K < Cases.size(); ++K) {
      const TStateCase& Case = Cases[Backwards ? Cases.size() - 1 - K : K];
      if (Case.Line < LineCount) {
        EXPECT_EQ(Text.LineStart(Case.Line), Case.Start) << "line " << Case.Line << (Backwards ? " backwards" : "");
      }
    }
    // A line past the end has no state to wait for.
    EXPECT_EQ(Text.LineStart(LineCount), Normal);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, LineStates, ::testing::Values(120'000, 300'000));

// A copy keeps the states when the text it came from goes, even while the
// scan runs; a text dropped mid-scan stops it.
TEST(LineStatesShared, OutliveTheTextTheyCameFrom)
{
  const std::string Bytes = TextOf(300'000, Openings);
  auto Original = std::make_unique<TSourceText>(TSourceLines::FromText(Bytes));
  const TSourceText Copy = *Original;
  Original.reset();
  EXPECT_EQ(Copy.LineStart(250'001), InString);
  EXPECT_EQ(Copy.LineStart(299'999), Normal);
  const TSourceText Dropped(TSourceLines::FromText(Bytes));
}

} // namespace

// Resume points of a large text, found on a thread of their own while
// the line-state scan runs: the same as those of a small text with the
// same long lines, whatever happens to the text meanwhile.
#include "page/BothAtOnce.h"
#include "page/SourceText.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

std::string Repeated(const std::string& Part, int Times)
{
  std::string Result;
  for (int I = 0; I < Times; ++I)
    Result += Part;
  return Result;
}

// Long lines with tabs, each starting in the state the one before leaves:
// in a brace comment, in a string, after a line comment; and one a byte
// past the spacing.
const std::string LongLines = "{" + Repeated("x\t", 1500) + "\n" + Repeated("word ", 600) + "} a := 'str" +
                              Repeated("\ty", 800) + "\n" + Repeated("'begin end; ", 300) + "// " +
                              Repeated("z\t", 1000) + "\n" + std::string(TResumePoints::Spacing + 1, 'q') + "\n";
constexpr int LongLineCount = 4;

// The long lines after Filler short lines that leave every state closed.
std::string TextOf(int Filler)
{
  return Repeated("x := x + 1; // filler\r\n", Filler) + LongLines;
}

constexpr int SmallFiller = 10;
// Enough to make the text large: its states are scanned, and its points
// found, on threads.
constexpr int LargeFiller = 250'000;

void ExpectSamePoints(const TSourceText& Small, const TSourceText& Large, int TabWidth)
{
  ASSERT_TRUE(Small.ResumePoints().Built(TabWidth));
  ASSERT_TRUE(Large.ResumePoints().Built(TabWidth));
  for (int K = 0; K < LongLineCount; ++K) {
    const int SmallLine = SmallFiller + K;
    const int LargeLine = LargeFiller + K;
    const std::int64_t Cells = Small.Lines().Cells(SmallLine, TabWidth);
    EXPECT_TRUE(Large.ResumePoints().Before(LargeLine, Cells)) << "line " << K;
    for (std::int64_t Cell = 0; Cell <= Cells; Cell += 97) {
      const auto Expected = Small.ResumePoints().Before(SmallLine, Cell);
      const auto Found = Large.ResumePoints().Before(LargeLine, Cell);
      ASSERT_EQ(Found.has_value(), Expected.has_value()) << "line " << K << " cell " << Cell;
      if (Expected) {
        EXPECT_EQ(Found->Byte, Expected->Byte) << "line " << K << " cell " << Cell;
        EXPECT_EQ(Found->Cell, Expected->Cell) << "line " << K << " cell " << Cell;
        EXPECT_EQ(StateOf(*Found), StateOf(*Expected)) << "line " << K << " cell " << Cell;
      }
    }
  }
}

TSourceText SmallWithPoints(int TabWidth)
{
  TSourceText Text(TSourceLines::FromText(TextOf(SmallFiller)));
  Text.FindResumePoints(TabWidth);
  return Text;
}

class ResumeFinder : public ::testing::TestWithParam<int> {};

TEST_P(ResumeFinder, LargeTextsPointsAreThoseOfASmallOne)
{
  const int TabWidth = GetParam();
  TSourceText Large(TSourceLines::FromText(TextOf(LargeFiller)));
  ASSERT_GE(Large.Lines().Text().size(), LargeTextFrom);
  EXPECT_FALSE(Large.ResumePoints().Built(TabWidth));
  Large.FindResumePoints(TabWidth);
  Large.WaitForResumePoints();
  ExpectSamePoints(SmallWithPoints(TabWidth), Large, TabWidth);
}

INSTANTIATE_TEST_SUITE_P(TabWidths, ResumeFinder, ::testing::Values(1, 4, 8));

// Another tab width asked for while the points are being found; a copy
// that outlives the text it came from; a copy that asks for another width
// while the one it came from keeps its own.
TEST(ResumeFinderShared, TabWidthChangesAndCopies)
{
  auto Original = std::make_unique<TSourceText>(TSourceLines::FromText(TextOf(LargeFiller)));
  Original->FindResumePoints(4);
  Original->FindResumePoints(8);
  TSourceText Copy = *Original;
  Original.reset();
  TSourceText Other = Copy;
  Other.FindResumePoints(2);
  Copy.WaitForResumePoints();
  EXPECT_FALSE(Copy.ResumePoints().Built(4));
  ExpectSamePoints(SmallWithPoints(8), Copy, 8);
  Other.WaitForResumePoints();
  ExpectSamePoints(SmallWithPoints(2), Other, 2);
}

// A text dropped while its points are being found, or waited for the
// line states, stops the search: no hang, no use of what is gone.
TEST(ResumeFinderShared, DroppedMidSearch)
{
  const std::string Bytes = TextOf(LargeFiller);
  for (int Round = 0; Round < 3; ++Round) {
    TSourceText Text(TSourceLines::FromText(Bytes));
    Text.FindResumePoints(4);
    if (Round > 0)
      Text.FindResumePoints(8);
    if (Round > 1)
      TSourceText(Text).FindResumePoints(1);
  }
}

} // namespace

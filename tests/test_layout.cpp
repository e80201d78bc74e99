/*
 * Checks how a source list divides a page between header, body and footer and where it draws its
 * rows. The canvas measures fonts with fixed numbers, so expected positions can be worked out by
 * hand. A test loads text, shows or hides the bands and calls LayOut, then reads the computed
 * fields or what a page draws.
 */
#include "platform/DateTime.h"
#include "tests/support/TestSourceList.h"

#include <gtest/gtest.h>

namespace {

QByteArray LinesOf(int Count)
{
  QByteArray Text;
  for (int I = 0; I < Count; ++I)
    Text += "x\n";
  return Text;
}

// Source cells are 10 x 15; band text is BandTextHeight high.
class Layout : public ::testing::Test {
protected:
  // A font of size 7 is measured as source text and any other size as band text. The heights are
  // read at the time of each call, so a test may change them after SetUp.
  void SetUp() override
  {
    List.Canvas.CharWidth = [](const TFont& F) { return F.Size == 7 ? 10 : F.Size; };
    List.Canvas.CharHeight = [this](const TFont& F) { return F.Size == 7 ? SourceHeight : BandTextHeight; };
  }
  // The clock outlives the fixture, so one set by a test must not reach the next.
  void TearDown() override { SetClock({}); }

  int SourceHeight = 15;
  int BandTextHeight = 16;
  TTestSourceList List;
};

struct TPagingCase {
  int PageHeight;
  int Lines;
  int LinesPerPage;
  int PageCount;
};

void PrintTo(const TPagingCase& Case, std::ostream* Out)
{
  *Out << Case.Lines << " lines on " << Case.PageHeight;
}

class Paging : public Layout, public ::testing::WithParamInterface<TPagingCase> {};

TEST_P(Paging, CountsRowsAndPages)
{
  List.Header().SetShow(false);
  List.Footer().SetShow(false);
  List.LoadText(LinesOf(GetParam().Lines));
  List.LayOut(400, GetParam().PageHeight);
  EXPECT_EQ(List.FLinesPerPage, GetParam().LinesPerPage);
  EXPECT_EQ(List.FPageCount, GetParam().PageCount);
  EXPECT_EQ(List.PageCount(), GetParam().PageCount);
}

// One row's height stays free: 750 / 15 is 50, less one is 49, and the result is at least 1. Pages
// are lines / rows + 1, so 96 lines at 48 a page give 2 + 1 = 3.
INSTANTIATE_TEST_SUITE_P(Bodies, Paging,
                         ::testing::Values(TPagingCase{750, 0, 49, 1},   // empty file: one page
                                           TPagingCase{750, 48, 49, 1},  //
                                           TPagingCase{750, 49, 49, 2},  // exact multiple: a trailing empty page
                                           TPagingCase{735, 96, 48, 3},  //
                                           TPagingCase{750, 50, 49, 2},  //
                                           TPagingCase{44, 5, 1, 6},     // room for two rows keeps one
                                           TPagingCase{20, 3, 1, 4},     // too small for two rows
                                           TPagingCase{0, 3, 1, 4}));    // no body at all

TEST_F(Layout, BodyLiesBetweenTheShownBands)
{
  // Each band is 24 high, so the body ends at 300 - 24 = 276.
  List.LayOut(400, 300);
  EXPECT_EQ(List.FBodyTop, 24);
  EXPECT_EQ(List.FBodyBottom, 276);
  EXPECT_EQ(List.Footer().Top(), 276);
  EXPECT_EQ(List.Header().Width(), 400);
  EXPECT_EQ(List.Footer().Width(), 400);

  List.Header().SetShow(false);
  List.Footer().SetShow(false);
  List.UpdateLayout();
  EXPECT_EQ(List.FBodyTop, 0);
  EXPECT_EQ(List.FBodyBottom, 300);
  EXPECT_EQ(List.Footer().Top(), 276) << "a hidden footer is still placed";
}

TEST_F(Layout, BandHeightRoundsHalvesToEven)
{
  // A band is one and a half times its text height: 15 gives 22.5, so 22; 13 gives 19.5, so 20.
  for (const auto& [TextHeight, BandHeight] : {std::pair{16, 24}, {15, 22}, {13, 20}, {0, 0}}) {
    BandTextHeight = TextHeight;
    EXPECT_EQ(List.Header().Height(), BandHeight) << TextHeight;
  }
}

TEST_F(Layout, LineHeightNeverZero)
{
  SourceHeight = 0;
  List.LayOut(400, 300);
  EXPECT_EQ(List.FLineHeight, 4);
  EXPECT_EQ(List.FCellWidth, 10);
}

TEST_F(Layout, RowsStartHalfALineBelowTheBodyTop)
{
  BandTextHeight = 20; // a 30-pixel header
  List.Footer().SetShow(false);
  List.LoadText("a\nb\n");
  List.LayOut(400, 300);
  ASSERT_EQ(List.FBodyTop, 30);
  // Half of 15 below 30 is 37.5, drawn at 38; the next row is 15 lower.
  const QStringList Texts = List.PageTexts(1);
  EXPECT_TRUE(Texts.contains(QStringLiteral("0,38 \"a\" #000000 plain")));
  EXPECT_TRUE(Texts.contains(QStringLiteral("0,53 \"b\" #000000 plain")));
}

TEST_F(Layout, LastPageShowsTheRemainingLines)
{
  List.Header().SetShow(false);
  List.Footer().SetShow(false);
  List.SetShowLineNumbers(true);
  List.LoadText(LinesOf(5));
  List.LayOut(400, 45); // two rows a page
  // Pages 1 and 2 take four lines. The number fills seven cells and one stays blank, so the text
  // starts at 8 x 10 = 80.
  EXPECT_EQ(List.PageTexts(3), (QStringList{"0,8 \"     5:\" #000080 plain", "80,8 \"x\" #000000 plain"}));
}

TEST_F(Layout, SamePageLooksTheSameWhateverWasDrawnBefore)
{
  SetClock([] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)); });
  // Strings cross line ends here, so how a line is drawn depends on the lines before it, not on
  // the page drawn last.
  QByteArray Text = "{ a comment\nthat runs on\n}\n";
  for (int I = 0; I < 40; ++I)
    Text += "s := 'open string\nx := 1; // note\n' + y;\n";
  List.LoadText(Text);
  List.LayOut(600, 200);
  ASSERT_GT(List.FPageCount, 8);

  // The very first band outline takes the canvas's initial pen width;
  // compare from the second drawing on.
  List.DrawPage(5);
  List.Canvas.Log.clear();
  List.DrawPage(5);
  const QStringList Fresh = List.Canvas.Log;
  for (int Before : {1, 4, 6, 9, 2}) {
    List.DrawPage(Before);
    List.Canvas.Log.clear();
    List.DrawPage(5);
    EXPECT_EQ(List.Canvas.Log, Fresh) << "after page " << Before;
  }
}

} // namespace

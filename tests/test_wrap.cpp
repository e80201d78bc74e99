#include "tests/support/FakePrinter.h"
#include "tests/support/Looks.h"
#include "tests/support/TestSourceList.h"

#include <gtest/gtest.h>

namespace {

using namespace Looks;

QString At(int X, int Y, const QString& Text, const QString& Look)
{
  return QStringLiteral("%1,%2 \"%3\" %4").arg(X).arg(Y).arg(Text, Look);
}

// Cells are 10 wide and rows 15 high with no bands: row r is at y 15r - 7.
class TabsAndWrapping : public ::testing::Test {
protected:
  void SetUp() override { List.UseCellGrid(); }

  static int Y(int Row) { return 15 * Row - 7; }
  // Wrapped rows end at the scroll bar, which lies over the page's edge.
  static constexpr int ScrollBar = 16;

  TTestSourceList List;
};

struct TTabCase {
  int TabWidth;
  bool LineNumbers;
  QStringList Expected;
};

class TabStops : public TabsAndWrapping, public ::testing::WithParamInterface<TTabCase> {};

// Tab stops count from the first text column. A tab is drawn as blanks up
// to its stop, also inside a string, so that the rest keeps its columns.
TEST_P(TabStops, MoveTheTokensAfterATab)
{
  List.SetTabWidth(GetParam().TabWidth);
  List.SetShowLineNumbers(GetParam().LineNumbers);
  List.LoadText("a\tb:='x\ty'\n");
  List.LayOut(600, 100);
  QStringList Texts = List.PageTexts(1);
  if (GetParam().LineNumbers) {
    ASSERT_EQ(Texts.value(0), At(0, Y(1), QStringLiteral("     1:"), Gutter));
    Texts.removeFirst();
  }
  EXPECT_EQ(Texts, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
  Widths, TabStops,
  ::testing::Values(
    // One cell a tab, as designed.
    TTabCase{1, false,
             {At(0, 8, "a", Plain), At(10, 8, " ", Plain), At(20, 8, "b", Plain), At(30, 8, ":", Op), At(40, 8, "=", Op),
              At(50, 8, "'x y'", Str)}},
    TTabCase{4, false,
             {At(0, 8, "a", Plain), At(10, 8, "   ", Plain), At(40, 8, "b", Plain), At(50, 8, ":", Op), At(60, 8, "=", Op),
              At(70, 8, "'x   y'", Str)}},
    TTabCase{8, true,
             {At(80, 8, "a", Plain), At(90, 8, QString(7, u' '), Plain), At(160, 8, "b", Plain), At(170, 8, ":", Op), At(180, 8, "=", Op),
              At(190, 8, "'x   y'", Str)}},
    TTabCase{16, false,
             {At(0, 8, "a", Plain), At(10, 8, QString(15, u' '), Plain), At(160, 8, "b", Plain), At(170, 8, ":", Op), At(180, 8, "=", Op),
              At(190, 8, "'x           y'", Str)}}));

TEST_F(TabsAndWrapping, TabWidthStaysWithinOneToSixteen)
{
  List.SetTabWidth(0);
  EXPECT_EQ(List.TabWidth(), 1);
  List.SetTabWidth(40);
  EXPECT_EQ(List.TabWidth(), 16);
}

TEST_F(TabsAndWrapping, WrappedTokensKeepTheirColoursAcrossRows)
{
  List.SetWrap(true);
  List.LoadText("{abcdefghijklmnop} x\nend 'a string that wraps'\n");
  List.LayOut(100 + ScrollBar, 200); // ten cells a row
  EXPECT_EQ(List.PageTexts(1), (QStringList{
                                 At(0, Y(1), "{abcdefghi", Brace),
                                 At(0, Y(2), "jklmnop}", Brace),
                                 At(90, Y(2), "x", Plain),
                                 At(0, Y(3), "end", Bold),
                                 At(40, Y(3), "'a str", Str),
                                 At(0, Y(4), "ing that w", Str),
                                 At(0, Y(5), "raps'", Str),
                               }));
}

TEST_F(TabsAndWrapping, ContinuationRowsHaveAMarkInTheGutter)
{
  List.SetWrap(true);
  List.SetShowLineNumbers(true);
  List.LoadText("abcdefghijklmnopqrstuvwxy\nz\n");
  List.LayOut(180 + ScrollBar, 200); // eighteen cells: ten after the gutter
  const QString Mark = QStringLiteral("      \u00BB");
  EXPECT_EQ(List.PageTexts(1), (QStringList{
                                 At(0, Y(1), "     1:", Gutter),
                                 At(0, Y(2), Mark, Gutter),
                                 At(0, Y(3), Mark, Gutter),
                                 At(80, Y(1), "abcdefghij", Plain),
                                 At(80, Y(2), "klmnopqrst", Plain),
                                 At(80, Y(3), "uvwxy", Plain),
                                 At(0, Y(4), "     2:", Gutter),
                                 At(80, Y(4), "z", Plain),
                               }));
  // Without the gutter the rows are wider: fewer of them.
  List.SetShowLineNumbers(false);
  List.UpdateLayout();
  EXPECT_EQ(List.PageTexts(1),
            (QStringList{At(0, Y(1), "abcdefghijklmnopqr", Plain), At(0, Y(2), "stuvwxy", Plain), At(0, Y(3), "z", Plain)}));
}

// A character past the Basic Multilingual Plane takes one cell, and a tab
// in a wrapped line still goes to its stop.
TEST_F(TabsAndWrapping, WrappingCountsCellsNotUtf16Units)
{
  List.SetWrap(true);
  List.SetTabWidth(8);
  List.LoadText("'\xF0\x9D\x99\xB0\xF0\x9D\x99\xB0\tab\xF0\x9D\x99\xB0\xF0\x9D\x99\xB0xyz'\n");
  List.LayOut(60 + ScrollBar, 200); // six cells a row
  const QString Wide = QString::fromUcs4(U"\U0001D670");
  EXPECT_EQ(List.PageTexts(1), (QStringList{At(0, Y(1), "'" + Wide + Wide + "   ", Str),
                                            At(0, Y(2), "  ab" + Wide + Wide, Str), At(0, Y(3), "xyz'", Str)}));
}

// Pages hold rows: a page may begin inside a line, in the state the line
// starts in, and looks the same however it is reached.
TEST_F(TabsAndWrapping, PagesHoldRowsAndMayStartInsideALine)
{
  List.SetWrap(true);
  QByteArray Text;
  for (int I = 0; I < 30; ++I)
    Text += I % 3 == 0 ? "{ a comment long enough to wrap over three rows }\n" : "x := 1;\n";
  List.LoadText(Text);
  List.LayOut(200 + ScrollBar, 15 * 8 + 10); // twenty cells, seven rows a page
  ASSERT_EQ(List.FLinesPerPage, 7);
  // Ten comments of three rows and twenty one-row lines.
  EXPECT_EQ(List.PageCount(), 50 / 7 + 1);

  const QStringList Page2 = List.PageTexts(2);
  List.PageTexts(5);
  EXPECT_EQ(List.PageTexts(2), Page2);
  // Page 1 ends after the second row of the second comment; page 2 begins
  // with its last row, still a comment.
  EXPECT_EQ(Page2.value(0), At(0, Y(1), "ee rows }", Brace));

  EXPECT_EQ(List.PageOfLine(1), 1);
  EXPECT_EQ(List.PageOfLine(7), 2) << "line 7 starts on row 11";
  EXPECT_EQ(List.PageOfLine(30), 50 / 7 + 1);
  EXPECT_EQ(List.PageOfLine(1000), List.PageCount());

  // Off again: a line a row.
  List.SetWrap(false);
  List.UpdateLayout();
  EXPECT_EQ(List.PageCount(), 30 / 7 + 1);
  EXPECT_EQ(List.PageOfLine(7), 1);
}

QStringList MarkRects(const QStringList& Log)
{
  QStringList Rects;
  for (const QString& Line : Log)
    if (Line.startsWith(QStringLiteral("rect")) && Line.contains(QStringLiteral("#5AEBFF")))
      Rects << Line.section(u' ', 1, 1);
  return Rects;
}

// The match is marked behind its cells on the screen, across a wrap and
// after a tab, and never on paper.
TEST_F(TabsAndWrapping, FoundTextIsMarkedOnTheScreenOnly)
{
  List.LoadText("x := 'find me';\n\tabcdefghijklmnop\n");
  List.LayOut(600, 100);
  List.ShowMatch(0, 6, 4);
  List.PageTexts(1);
  EXPECT_EQ(MarkRects(List.Canvas.Log), QStringList{"60,8-100,23"});

  List.SetTabWidth(4);
  List.SetWrap(true);
  List.LayOut(100 + ScrollBar, 100); // ten cells a row
  List.ShowMatch(1, 6, 6); // "fghijk": cells 9 to 14
  List.PageTexts(1);
  EXPECT_EQ(MarkRects(List.Canvas.Log), (QStringList{"90,38-100,53", "0,53-50,68"}));

  struct TMarkPrinter : TFakePrinter {
    QStringList Marks;
    qsizetype Texts = 0;
    void EndDoc() override
    {
      Marks << MarkRects(FakeCanvas.Log);
      Texts += FakeCanvas.Texts().size();
      TFakePrinter::EndDoc();
    }
  } Printer;
  List.PrintPages(Printer, [](int) { return std::optional<TPageRange>(TPageRange::All()); });
  EXPECT_GT(Printer.Texts, 5);
  EXPECT_EQ(Printer.Marks, QStringList());

  List.ClearMatch();
  List.PageTexts(1);
  EXPECT_EQ(MarkRects(List.Canvas.Log), QStringList());
}

} // namespace

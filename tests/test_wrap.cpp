#include "tests/support/FakePrinter.h"
#include "tests/support/Looks.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/TestSourceList.h"
#include "page/PageLayout.h"
#include "page/PagePainter.h"
#include "page/ResumePoints.h"

#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>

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

// Rows break at cells: a wide character on a row's last cell stands over
// its end, and the next row goes on after its second cell.
TEST_F(TabsAndWrapping, WideCharactersWrapByTheirCells)
{
  List.SetWrap(true);
  List.LoadText("'abcdefgh\xE6\x97\xA5\xE6\x9C\xAC' x\n");
  List.LayOut(100 + ScrollBar, 200); // ten cells a row
  EXPECT_EQ(List.PageTexts(1), (QStringList{
                                 At(0, Y(1), "'abcdefgh", Str),
                                 At(90, Y(1), "\u65E5", Str),
                                 At(10, Y(2), "\u672C", Str),
                                 At(30, Y(2), "'", Str),
                                 At(50, Y(2), "x", Plain),
                               }));
  EXPECT_EQ(List.PageCount(), 1);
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

// Changing the tab width moves the marked cells of a match already shown.
TEST_F(TabsAndWrapping, FoundTextMarkFollowsTheTabWidth)
{
  List.LoadText("\tfind me\n");
  List.LayOut(600, 100);
  List.ShowMatch(0, 1, 4);
  List.PageTexts(1);
  EXPECT_EQ(MarkRects(List.Canvas.Log), QStringList{"10,8-50,23"});
  List.SetTabWidth(4);
  List.UpdateLayout();
  List.PageTexts(1);
  EXPECT_EQ(MarkRects(List.Canvas.Log), QStringList{"40,8-80,23"});
}

// The cells Text takes after Cell cells, as drawn: a character a cell, a
// tab up to its stop.
std::int64_t CellsAfter(std::int64_t Cell, const std::string& Text, int TabWidth, bool Utf8)
{
  for (const char Byte : Text) {
    if (Utf8 && (static_cast<unsigned char>(Byte) & 0xC0u) == 0x80u)
      continue;
    Cell += Byte == '\t' ? TabWidth - Cell % TabWidth : 1;
  }
  return Cell;
}

// Lines of code, each long enough for a resume point, that have Construct
// across the point's cell or the cell where the full lexer takes over to
// find it: starting one, two or fourteen to sixteen cells before it, and
// ending one cell past it or at it.
std::string AroundResumePoints(const std::string& Construct, int TabWidth, bool Utf8)
{
  const std::int64_t Length = CellsAfter(0, Construct, TabWidth, Utf8);
  const std::set<std::int64_t> Offsets{1, 2, 14, 15, 16, Length - 1, Length};
  const std::string Filler = " a := b;";
  std::string Text;
  for (const std::int64_t Cell : {TResumePoints::Spacing, TResumePoints::Spacing - TResumePoints::Lead})
    for (const std::int64_t Offset : Offsets) {
      if (Offset < 1 || Offset > Length)
        continue;
      std::string Line;
      for (std::size_t I = 0; static_cast<std::int64_t>(Line.size()) < Cell - Offset; ++I)
        Line += Filler[I % Filler.size()];
      Text += Line + Construct + std::string(TResumePoints::Lead, ' ') + Filler + "\n";
    }
  return Text;
}

// What pages of one row show of Whole, a page that holds every row: the
// texts of each row, moved to the first row, by row from 1.
std::vector<QStringList> ByRow(const QStringList& Whole)
{
  std::vector<QStringList> Rows;
  for (const QString& Text : Whole) {
    const qsizetype Comma = Text.indexOf(u',');
    const qsizetype Blank = Text.indexOf(u' ', Comma);
    const auto Row = static_cast<std::size_t>((Text.mid(Comma + 1, Blank - Comma - 1).toInt() + 7) / 15);
    Rows.resize(std::max(Rows.size(), Row + 1));
    Rows[Row] << Text.left(Comma) + QStringLiteral(",8") + Text.mid(Blank);
  }
  return Rows;
}

// Draws every page of one row and expects each to show what the page that
// holds all rows shows on that row. Rows are five and seven cells wide: a
// word long enough to hide a keyword wraps, and the resume points fall at
// different places in rows. Rows before a line's first point are drawn
// from its start.
void ExpectRowPagesMatchTheWholePage(TTestSourceList& List)
{
  for (const int RowCells : {5, 7}) {
    const int Width = (RowCells + (List.ShowLineNumbers() ? 8 : 0)) * 10 + 16;
    List.LayOut(Width, 15 * 10000);
    ASSERT_EQ(List.PageCount(), 1);
    std::vector<QStringList> Rows = ByRow(List.PageTexts(1));
    List.LayOut(Width, 30);
    ASSERT_EQ(List.FLinesPerPage, 1);
    Rows.resize(static_cast<std::size_t>(List.PageCount()) + 1);
    const int Skipped = (TResumePoints::Spacing - 2 * TResumePoints::Lead) / RowCells;
    for (int Line = 1; Line <= List.LineCount(); ++Line) {
      const int End = Line < List.LineCount() ? List.PageOfLine(Line + 1) : List.PageCount() + 1;
      for (int Page = List.PageOfLine(Line) + Skipped; Page < End; ++Page)
        ASSERT_EQ(List.PageTexts(Page), Rows[static_cast<std::size_t>(Page)]) << RowCells << " cells a row, page " << Page;
    }
  }
}

struct TResumeCase {
  const char* Name;
  std::string Construct;
  int TabWidth = 1;
  bool LineNumbers = false;
  bool Utf8 = true;
};

void PrintTo(const TResumeCase& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class PagesInsideALine : public TabsAndWrapping, public ::testing::WithParamInterface<TResumeCase> {};

// A page deep inside a wrapped line shows just what drawing the line from
// its start puts on the same rows, whatever token is in progress where
// drawing picks the line up: the same pieces, cells and colours.
TEST_P(PagesInsideALine, ShowWhatTheLineDrawnFromItsStartShows)
{
  const TResumeCase& Case = GetParam();
  List.SetWrap(true);
  List.SetTabWidth(Case.TabWidth);
  List.SetShowLineNumbers(Case.LineNumbers);
  List.LoadText(QByteArray::fromStdString(AroundResumePoints(Case.Construct, Case.TabWidth, Case.Utf8)));
  ExpectRowPagesMatchTheWholePage(List);
}

INSTANTIATE_TEST_SUITE_P(
  Tokens, PagesInsideALine,
  ::testing::Values(
    // Never a keyword, though it ends in one.
    TResumeCase{"word ending in a keyword", "xxxxxxxxxxxxxxxxxxxxbegin"},
    TResumeCase{"word ending in the longest keyword", "yyyyyyIMPLEMENTATION"},
    TResumeCase{"keyword", " Begin "},
    TResumeCase{"brace comment over rows", "{ a comment that goes on over a good many rows: begin 'x' end }"},
    TResumeCase{"string with tabs", "'a\tstring\twith\ttabs'", 4, true},
    TResumeCase{"tabs between words", "x\t\t\ty\tz", 8},
    TResumeCase{"line comment", "a//b", 1, true},
    TResumeCase{"UTF-8", "'\xC3\xA9\xE6\x97\xA5\xF0\x9D\x99\xB0\xF0\x9D\x99\xB0 na\xC3\xAFve' { \xC3\x9F }", 4},
    TResumeCase{"Windows-1252", "'\x93quoted\x94 caf\xE9' \x80{\xE9}", 1, false, false}),
  [](const ::testing::TestParamInfo<TResumeCase>& Info) {
    std::string Name = Info.param.Name;
    std::replace_if(Name.begin(), Name.end(), [](char Ch) { return !std::isalnum(static_cast<unsigned char>(Ch)); }, '_');
    return Name;
  });

class ModernPagesInsideALine : public TabsAndWrapping, public ::testing::WithParamInterface<TResumeCase> {};

// The same under the Free Pascal and Delphi syntax, whose tokens wait for
// the characters after them and whose modifiers depend on the words before.
TEST_P(ModernPagesInsideALine, ShowWhatTheLineDrawnFromItsStartShows)
{
  const TResumeCase& Case = GetParam();
  List.SetSyntax(TSyntax::Modern);
  List.SetWrap(true);
  List.SetTabWidth(Case.TabWidth);
  List.SetShowLineNumbers(Case.LineNumbers);
  List.LoadText(QByteArray::fromStdString(AroundResumePoints(Case.Construct, Case.TabWidth, Case.Utf8)));
  ExpectRowPagesMatchTheWholePage(List);
}

INSTANTIATE_TEST_SUITE_P(
  Tokens, ModernPagesInsideALine,
  ::testing::Values(
    TResumeCase{"word with underscores ending in a keyword", "xxxxxxxxxx_yyyyyyyyy_begin"},
    TResumeCase{"paren comment", "(* a comment: begin 'x' end *)"},
    TResumeCase{"paren comment that opens with a close", "(*) still a comment *)"},
    TResumeCase{"directive", "{$ifdef something_long} {$I+}"},
    TResumeCase{"numbers", "1.5e-3 1..10 $FFFFFFFFFFFFFFFF %1010 &17 1_000_000_000_000_000"},
    TResumeCase{"character codes", "'a'#13#10'b' #$0D #"},
    TResumeCase{"property", "property Name: string read FName write FName default 0;"},
    TResumeCase{"heading directives", "procedure X; virtual; abstract; Index := 1;"},
    // Long enough to reach from where the full lexer takes over past the
    // resume point.
    TResumeCase{"long heading",
                "procedure Xyz(A: Integer); virtual; abstract; overload; stdcall; cdecl; deprecated; platform; "
                "experimental; inline; Name"},
    TResumeCase{"long property",
                "property Name: string read FName write FName default 0 stored False nodefault implements IFoo "
                "index 3; default; Index"},
    TResumeCase{"long class body",
                "TFoo = class(TBar) strict private published public protected private automated strict protected "
                "published end; private"},
    TResumeCase{"class body", "TFoo = class sealed(TBar) strict private F: Integer; end; private"},
    TResumeCase{"asm", "asm mov eax, [ebx+$4] @@end: jmp @@end end; begin"},
    TResumeCase{"escaped words", "&begin &&x a/b/c//d"},
    TResumeCase{"UTF-8", "'\xC3\xA9\xE6\x97\xA5' (* \xC3\x9F *) Gr\xC3\xB6\xC3\x9F" "e", 4}),
  [](const ::testing::TestParamInfo<TResumeCase>& Info) {
    std::string Name = Info.param.Name;
    std::replace_if(Name.begin(), Name.end(), [](char Ch) { return !std::isalnum(static_cast<unsigned char>(Ch)); }, '_');
    return Name;
  });

// Where drawing picks a line up depends on the tab width and the file: a
// new tab width or file is drawn as from the line's start too.
TEST_F(TabsAndWrapping, PagesInsideALineFollowANewTabWidthAndFile)
{
  List.SetWrap(true);
  List.SetTabWidth(2);
  List.LoadText(QByteArray::fromStdString(AroundResumePoints("{\tcomment\t}\t'\t'", 2, true)));
  ExpectRowPagesMatchTheWholePage(List);
  List.SetTabWidth(8);
  ExpectRowPagesMatchTheWholePage(List);
  List.LoadText(QByteArray::fromStdString(AroundResumePoints("'\tstring\t'", 8, true)));
  ExpectRowPagesMatchTheWholePage(List);
}

// Repeated Times over.
std::string Times(const std::string& Part, int Times)
{
  std::string Result;
  for (int I = 0; I < Times; ++I)
    Result += Part;
  return Result;
}

// A line of code that wraps over hundreds of pages, between a line that
// opens a comment it closes and a short one: short tokens with wide,
// combining and astral characters and tabs, words that start with a
// keyword, and tokens that run on over many pages (a comment, a string, a
// word, a line comment to the line's end).
std::string TextWithALongLine(bool Utf8)
{
  const std::string Code =
    Utf8 ? "Gr\xC3\xB6\xC3\x9F" "e\t:= Table[i] * 3; s := '\xE6\xBC\xA2\xE5\xAD\x97\t\xF0\x9D\x99\xB0'; { cafe\xCC\x81 } "
           "endless := format / tonight; begin x := y\tdiv 2 end; implementations Implementation "
         : "Gr\xF6\xDF" "e\t:= Table[i] * 3; s := '\x93quoted\x94\t\x80'; { caf\xE9 } "
           "endless := format / tonight; begin x := y\tdiv 2 end; implementations Implementation ";
  std::string Plain = Code;
  std::replace(Plain.begin(), Plain.end(), '{', '(');
  std::replace(Plain.begin(), Plain.end(), '}', ')');
  std::replace(Plain.begin(), Plain.end(), '\'', '"');
  const std::string Line = "still the comment } " + Times(Code, 60) + "{ " + Times(Plain, 40) + " } " + Times(Code, 20) +
                           "'" + Times(Plain, 30) + "' " + Times(Code, 20) + Times("Word", 800) + " " + Times(Code, 20) +
                           "// " + Times(Code, 20);
  return "x := 1; { opened here\n" + Line + "\ny := 2;\n";
}

// A page's texts by its rows, from 1, each without its Y.
std::map<int, QStringList> TextsByRow(const QStringList& Texts)
{
  std::map<int, QStringList> Rows;
  for (const QString& Text : Texts) {
    const qsizetype Comma = Text.indexOf(u',');
    const qsizetype Blank = Text.indexOf(u' ', Comma);
    Rows[(Text.mid(Comma + 1, Blank - Comma - 1).toInt() + 7) / 15] << Text.left(Comma) + Text.mid(Blank);
  }
  return Rows;
}

struct TLongLineCase {
  const char* Name;
  int TabWidth;
  bool LineNumbers;
  int RowCells;
  int RowsAPage;
  bool Utf8 = true;
  // Whether the resume points are found before the pages are drawn, as
  // for paper, or not yet, as on screen just after a large file is read.
  bool Points = true;
  TSyntax Syntax = TSyntax::Classic;
};

void PrintTo(const TLongLineCase& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

// The text's pages drawn by the page engine alone on a grid of cells 10
// wide and rows 15 high, with no bands: row r at y = 15 r - 7.
class TGridPages {
public:
  TGridPages(const std::string& Bytes, const TLongLineCase& Case, int Rows, bool Points)
    : FText(TSourceLines::FromText(Bytes))
  {
    FCanvas.CharWidth = [](const TFont&) { return 10; };
    FCanvas.CharHeight = [](const TFont&) { return 15; };
    FOptions.Wrap = true;
    FOptions.TabWidth = Case.TabWidth;
    FOptions.ShowLineNumbers = Case.LineNumbers;
    FOptions.Syntax = Case.Syntax;
    const int Width = (Case.RowCells + (Case.LineNumbers ? GutterColumns : 0)) * 10;
    const TPageArea Area{Width, 15 * (Rows + 1) + 10, Width};
    FLayout = Points ? LayOutPages(FText, FOptions, FBand, FBand, Area, FCanvas)
                     : LayOutLines(FText.Lines(), FOptions, FBand, FBand, Area, FCanvas);
  }

  const TSourceText& Text() const { return FText; }
  const TPageLayout& Layout() const { return FLayout; }

  QStringList Texts(int Page)
  {
    FCanvas.Log.clear();
    TPagePainter(FCanvas, FText, FOptions, FBand, FBand, FLayout).DrawPage(Page, {});
    return FCanvas.Texts();
  }

private:
  TRecordingCanvas FCanvas;
  TSourceText FText;
  TPageOptions FOptions;
  TBand FBand{TFont(), false, QString(), clSilver};
  TPageLayout FLayout;
};

class PagesOfALongLine : public ::testing::TestWithParam<TLongLineCase> {};

// Every page of a line wrapped over hundreds of pages, drawn in any order
// from a resume point before it, shows what the page that holds every row,
// where the line is drawn from its start, shows on its rows: the same
// pieces at the same cells in the same looks.
TEST_P(PagesOfALongLine, ShowTheRowsOfTheLineDrawnFromItsStart)
{
  const TLongLineCase& Case = GetParam();
  const std::string Bytes = TextWithALongLine(Case.Utf8);
  TGridPages Whole(Bytes, Case, 20000, false);
  ASSERT_EQ(Whole.Layout().FPageCount, 1);
  const std::map<int, QStringList> Rows = TextsByRow(Whole.Texts(1));

  TGridPages Paged(Bytes, Case, Case.RowsAPage, Case.Points);
  ASSERT_EQ(Paged.Text().ResumePoints().Built(Case.TabWidth, Case.Syntax), Case.Points);
  ASSERT_EQ(Paged.Layout().FLinesPerPage, Case.RowsAPage);
  ASSERT_GT(Paged.Layout().FPageCount, 300);
  std::vector<int> Pages(static_cast<std::size_t>(Paged.Layout().FPageCount));
  std::iota(Pages.begin(), Pages.end(), 1);
  std::shuffle(Pages.begin(), Pages.end(), std::mt19937(Case.RowCells));
  for (const int Page : Pages) {
    std::map<int, QStringList> Expected;
    const int Before = (Page - 1) * Case.RowsAPage;
    for (auto Row = Rows.lower_bound(Before + 1); Row != Rows.end() && Row->first <= Before + Case.RowsAPage; ++Row)
      Expected[Row->first - Before] = Row->second;
    ASSERT_EQ(TextsByRow(Paged.Texts(Page)), Expected) << "page " << Page;
  }
}

INSTANTIATE_TEST_SUITE_P(
  Lines, PagesOfALongLine,
  ::testing::Values(TLongLineCase{"tabs1_rows7x3", 1, false, 7, 3}, TLongLineCase{"tabs4_numbered_rows5x4", 4, true, 5, 4},
                    TLongLineCase{"tabs8_rows11x2", 8, false, 11, 2},
                    TLongLineCase{"Windows1252_tabs4_rows6x3", 4, false, 6, 3, false},
                    TLongLineCase{"points_not_yet_found_tabs1_rows7x3", 1, false, 7, 3, true, false},
                    TLongLineCase{"modern_tabs4_rows5x4", 4, false, 5, 4, true, true, TSyntax::Modern},
                    TLongLineCase{"modern_points_not_yet_found_tabs1_rows7x3", 1, false, 7, 3, true, false, TSyntax::Modern},
                    TLongLineCase{"points_not_yet_found_tabs8_numbered_rows9x2", 8, true, 9, 2, true, false}),
  [](const ::testing::TestParamInfo<TLongLineCase>& Info) { return std::string(Info.param.Name); });

} // namespace

#include "page/Lexer.h"
#include "page/PagePainter.h"
#include "tests/support/Looks.h"
#include "tests/support/Printable.h"
#include "tests/support/TestSourceList.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace Looks;

// Cells are 10 wide and rows 15 high with no bands, so row r is at
// y = 15 r - 7 and column c at x = 10 c.
class Highlighter : public ::testing::Test {
protected:
  void SetUp() override { List.UseCellGrid(); }

  QStringList Draw(const QByteArray& Source, bool LineNumbers = false)
  {
    List.SetShowLineNumbers(LineNumbers);
    List.LoadText(Source);
    List.LayOut(2000, 1000);
    return List.PageTexts(1);
  }

  static QString Token(int Column, int Row, const char* Text, const QString& Look)
  {
    return QStringLiteral("%1,%2 \"%3\" %4")
      .arg(Column * 10)
      .arg(Row * 15 - 7)
      .arg(QString::fromUtf8(Text), Look);
  }

  TTestSourceList List;
};

struct TLineCase {
  const char* Source;
  std::vector<std::tuple<int, int, const char*, QString>> Tokens; // column, row, text, look
};

void PrintTo(const TLineCase& Case, std::ostream* Out)
{
  *Out << Printable(Case.Source, TEscape::Controls);
}

class HighlighterCases : public Highlighter, public ::testing::WithParamInterface<TLineCase> {};

TEST_P(HighlighterCases, DrawsTokensAtTheirCells)
{
  QStringList Expected;
  for (const auto& [Column, Row, Text, Look] : GetParam().Tokens)
    Expected << Token(Column, Row, Text, Look);
  EXPECT_EQ(Draw(GetParam().Source), Expected) << GetParam().Source;
}

INSTANTIATE_TEST_SUITE_P(
  Lines, HighlighterCases,
  ::testing::Values(
    // Keywords in any case come out lower-case bold.
    TLineCase{"begin BEGIN Begin1", {{0, 1, "begin", Bold}, {6, 1, "begin", Bold}, {12, 1, "Begin1", Plain}}},
    // Each kind of token in its look, at its cells, over lines.
    TLineCase{"x := 1; // note\n{ a { b } c }\ns := 'abc\ndef';",
              {{0, 1, "x", Plain}, {2, 1, ":", Op}, {3, 1, "=", Op}, {5, 1, "1", Plain}, {6, 1, ";", Plain},
               {8, 1, "// note", Slash}, {0, 2, "{ a { b }", Brace}, {10, 2, "c", Plain}, {12, 2, "}", Plain},
               {0, 3, "s", Plain}, {2, 3, ":", Op}, {3, 3, "=", Op}, {5, 3, "'abc", Str}, {0, 4, "def'", Str},
               {4, 4, ";", Plain}}},
    // A tab is one blank cell, alone or inside a token.
    TLineCase{"\tbegin 'a\tb'", {{0, 1, " ", Plain}, {1, 1, "begin", Bold}, {7, 1, "'a b'", Str}}},
    // Empty lines and lines of spaces draw nothing.
    TLineCase{"\n   \nx", {{0, 3, "x", Plain}}},
    // A "/" ending a line looks ahead over empty lines to the next one.
    TLineCase{"x /\n\n\n/y", {{0, 1, "x", Plain}, {2, 1, "/", Slash}, {0, 4, "/", Op}, {1, 4, "y", Plain}}},
    TLineCase{"x /\n  // b", {{0, 1, "x", Plain}, {2, 1, "/", Op}, {2, 2, "// b", Slash}}},
    // Non-ASCII characters end words, in UTF-8 and in 8-bit files alike.
    TLineCase{"ENDé", {{0, 1, "end", Bold}, {3, 1, "é", Plain}}},
    TLineCase{"END\xE9 \x80", {{0, 1, "end", Bold}, {3, 1, "é", Plain}, {5, 1, "€", Plain}}},
    TLineCase{"\xEF\xBB\xBFunit Ä;", {{0, 1, "unit", Bold}, {5, 1, "Ä", Plain}, {6, 1, ";", Plain}}},
    // A wide character takes two cells and a mark none: each is drawn at
    // its own cell, so whatever a face gives it, the rest keeps its column.
    TLineCase{"s := '\xEA\xB0\x80\xEB\x82\x98';",
              {{0, 1, "s", Plain}, {2, 1, ":", Op}, {3, 1, "=", Op}, {5, 1, "'", Str}, {6, 1, "\xEA\xB0\x80", Str},
               {8, 1, "\xEB\x82\x98", Str}, {10, 1, "'", Str}, {11, 1, ";", Plain}}},
    TLineCase{"{ \xE4\xB8\xAD\xE6\x96\x87 } x", {{0, 1, "{ ", Brace}, {2, 1, "\xE4\xB8\xAD", Brace},
                                               {4, 1, "\xE6\x96\x87", Brace}, {6, 1, " }", Brace}, {9, 1, "x", Plain}}},
    TLineCase{"y := 'O\xCC\x9B\xCC\x81\xF0\x9F\x98\x80';",
              {{0, 1, "y", Plain}, {2, 1, ":", Op}, {3, 1, "=", Op}, {5, 1, "'", Str}, {6, 1, "O\xCC\x9B\xCC\x81", Str},
               {7, 1, "\xF0\x9F\x98\x80", Str}, {9, 1, "'", Str}, {10, 1, ";", Plain}}}));

TEST_F(Highlighter, GutterLabelsTakeEightColumns)
{
  QByteArray Source;
  for (int I = 0; I < 7; ++I)
    Source += "x\n";
  const QStringList Texts = Draw(Source, true);
  EXPECT_EQ(Texts.at(0), Token(0, 1, "     1:", Gutter));
  EXPECT_EQ(Texts.at(1), Token(8, 1, "x", Plain));
  EXPECT_EQ(Texts.at(12), Token(0, 7, "     7:", Gutter));
  EXPECT_EQ(Texts.at(13), Token(8, 7, "x", Plain));
}

TEST_F(Highlighter, SevenDigitLineNumbersAreNotCut)
{
  QByteArray Source(1234566, '\n');
  Source += "begin";
  List.SetShowLineNumbers(true);
  List.LoadText(Source);
  List.LayOut(2000, 1000);
  const int Page = 1234566 / List.FLinesPerPage + 1;
  const QStringList Texts = List.PageTexts(Page);
  const int Row = 1234566 % List.FLinesPerPage + 1;
  ASSERT_GE(Texts.size(), 2);
  EXPECT_EQ(Texts.at(Texts.size() - 2), Token(0, Row, "1234567:", Gutter));
  EXPECT_EQ(Texts.last(), Token(8, Row, "begin", Bold));
}

// Tokens of a page without their rows' Y.
QStringList TokensWithoutY(TTestSourceList& List, int Page)
{
  QStringList Tokens = List.PageTexts(Page);
  for (QString& Token : Tokens)
    Token.remove(QRegularExpression(QStringLiteral(",\\d+ ")));
  return Tokens;
}

// The tokens of Source drawn on one page, each line's state carried over
// from the line before it.
QStringList CarriedTokens(TTestSourceList& List, const QStringList& Source)
{
  List.LoadText(Source.join(u'\n').toUtf8());
  List.LayOut(2000, 1000);
  return TokensWithoutY(List, 1);
}

// The same tokens drawn a line a page, each page starting from the state
// the scan of the lines before it gives.
QStringList ScannedTokens(TTestSourceList& List, const QStringList& Source)
{
  List.LayOut(2000, 30);
  EXPECT_EQ(List.FLinesPerPage, 1);
  QStringList Scanned;
  for (int Page = 1; Page <= Source.size(); ++Page)
    Scanned << TokensWithoutY(List, Page);
  return Scanned;
}

// A page that starts inside the file takes its state from the silent scan
// of the lines before it; it must draw as if every line before it had been
// drawn. Lines longer than 16 bytes put state characters on both sides of
// the scan's 16-byte steps.
TEST_F(Highlighter, ScannedLineStatesMatchDrawnLines)
{
  const QStringList Source = {
    "x := 'it''s not a { comment' + y; // note { not one",
    "{ a comment that runs well past sixteen bytes",
    "  still the comment ' and no string here at all",
    "} s := 'a string that runs past sixteen bytes",
    "  and on'; a := b / c; d := e // f { g",
    "{}{}{}''''// {",
    "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/{ a comment from column 32",
    "} 'a string across a 16-byte step { x } // y' z { w",
    "x /",
    "/ y { z",
    "} done",
  };
  const QStringList Carried = CarriedTokens(List, Source);
  EXPECT_EQ(ScannedTokens(List, Source), Carried);
}

// Only the start of a long line is drawn; the rest still decides the state
// the next line starts in, wherever the drawn part ends. Two-byte
// characters put the byte offsets apart from the columns.
TEST_F(Highlighter, LongLinesCarryTheirStateToTheNextLine)
{
  const std::pair<const char*, QString> Tails[] = {
    {"//{", Plain}, {"/{", Brace}, {"/'", Str}, {"{", Brace}, {"{}", Plain}, {"'", Str}, {"''", Plain},
  };
  for (const auto& [Tail, NextLook] : Tails)
    for (int Column = 0; Column <= 60; ++Column) {
      QByteArray Source;
      for (int I = 0; I < Column; ++I)
        Source += "\xC3\xA9";
      List.LoadText(Source + Tail + "\ny");
      List.LayOut(55, 1000);
      const QStringList Texts = List.PageTexts(1);
      ASSERT_FALSE(Texts.isEmpty());
      EXPECT_EQ(Texts.last(), Token(0, 2, "y", NextLook)) << Tail << " at " << Column;
    }
}

// A token that starts before the right edge is sent whole, however far its
// line runs on past the page, in either encoding: on paper it shows in the
// right margin.
TEST_F(Highlighter, LongLineSendsTheTokensThatStartOnThePage)
{
  const QByteArray Comment = "{ a comment " + QByteArray(300, 'c') + " }";
  for (const QByteArray& Accent : {QByteArray("\xC3\xA9"), QByteArray("\xE9")}) {
    List.LoadText(Accent + Accent + " " + Comment + " y" + QByteArray(100000, 'w'));
    List.LayOut(55, 1000);
    EXPECT_EQ(List.PageTexts(1), (QStringList{Token(0, 1, "é", Plain), Token(1, 1, "é", Plain),
                                               Token(3, 1, Comment.constData(), Brace)}))
      << Accent.toHex().toStdString();
  }
}

// A token longer than any margin is sent only as far as a margin could
// show it: up to MarginChars characters past the right edge, whose column
// is 6 here. Each kind of token keeps its look.
TEST_F(Highlighter, LongLineSendsTheCutTokenAsFarAsAMarginReaches)
{
  const auto Shown = static_cast<qsizetype>(6 + TPagePainter::MarginChars);
  const std::pair<QByteArray, QString> Cut[] = {{"{", Brace}, {"'", Str}, {"//", Slash}, {"w", Plain}};
  for (const auto& [Open, Look] : Cut) {
    const QByteArray Long = Open + QByteArray(3 * Shown, 'x');
    List.LoadText("\xC3\xA9 " + Long);
    List.LayOut(55, 1000);
    EXPECT_EQ(List.PageTexts(1),
              (QStringList{Token(0, 1, "\xC3\xA9", Plain), Token(2, 1, Long.left(Shown - 2).constData(), Look)}))
      << Open.constData();
  }
}

TEST_F(Highlighter, TokensPastTheRightEdgeAreNotSent)
{
  List.LoadText("a b c d e f g h i j k l");
  List.LayOut(55, 1000);
  EXPECT_EQ(List.PageTexts(1), (QStringList{Token(0, 1, "a", Plain), Token(2, 1, "b", Plain),
                                             Token(4, 1, "c", Plain)}));
}

TEST(Keywords, AllFiftyNineAreKnownInAnyCase)
{
  const char* All[] = {
    "AND", "ASM", "ARRAY", "BEGIN", "CASE", "CLASS", "CONST", "CONSTRUCTOR", "DESTRUCTOR", "DIV",
    "DO", "DOWNTO", "ELSE", "END", "EXPORTS", "FILE", "FOR", "FUNCTION", "GOTO", "IF",
    "IMPLEMENTATION", "IN", "INHERITED", "INTERFACE", "LABEL", "LIBRARY", "MOD", "NIL", "NOT",
    "OBJECT", "OF", "OR", "OVERRIDE", "PACKED", "PRIVATE", "PROCEDURE", "PROGRAM", "PROPERTY",
    "PROTECTED", "PUBLIC", "PUBLISHED", "RECORD", "REPEAT", "SET", "SHL", "SHR", "STATIC",
    "STRING", "THEN", "TO", "TYPE", "UNIT", "UNTIL", "USES", "VAR", "VIRTUAL", "WHILE", "WITH",
    "XOR"};
  const auto Chars = [](const QString& Word) { return Word.toStdU32String(); };
  for (const char* Word : All) {
    EXPECT_TRUE(IsKeyword(Chars(QString::fromLatin1(Word)))) << Word;
    EXPECT_TRUE(IsKeyword(Chars(QString::fromLatin1(Word).toLower()))) << Word;
  }
  for (const char* Word : {"try", "except", "finally", "raise", "initialization", "x", "", "ENDé", "BEGIN1", "ENDS", "BEGI", "DOWN", "XORX", "E"})
    EXPECT_FALSE(IsKeyword(Chars(QString::fromUtf8(Word)))) << Word;
}

} // namespace

namespace {

// Under the Free Pascal and Delphi syntax: directives green, numbers navy,
// a paren comment in the brace comment's look, modifiers bold only where
// they modify; a page that starts inside the file draws as the lines
// carried from the start do.
TEST_F(Highlighter, FreePascalAndDelphiLooks)
{
  List.SetSyntax(TSyntax::Modern);
  EXPECT_EQ(Draw("{$H+} x := $FF; (* c *)\nproperty P: Byte read F;"),
            QStringList({Token(0, 1, "{$H+}", Directive), Token(6, 1, "x", Plain), Token(8, 1, ":", Op),
                         Token(9, 1, "=", Op), Token(11, 1, "$FF", Number), Token(14, 1, ";", Plain),
                         Token(16, 1, "(* c *)", Brace), Token(0, 2, "property", Bold), Token(9, 2, "P", Plain),
                         Token(10, 2, ":", Op), Token(12, 2, "Byte", Plain), Token(17, 2, "read", Bold),
                         Token(22, 2, "F", Plain), Token(23, 2, ";", Plain)}));
  List.SetSyntax(TSyntax::Classic);
  EXPECT_EQ(Draw("{$H+} x"), QStringList({Token(0, 1, "{$H+}", Brace), Token(6, 1, "x", Plain)}));
}

TEST_F(Highlighter, ScannedModernLineStatesMatchDrawnLines)
{
  const QStringList Source = {
    "type TFoo = class sealed(TBar) (* a comment",
    "  that ends here *) strict private",
    "    procedure Go; virtual; {$ifdef X",
    "    } abstract;",
    "    property Name: string",
    "      read FName write FName;",
    "  end;",
    "const S = '''",
    "  text { not a comment",
    "  ''';",
    "procedure P; assembler; asm",
    "  mov eax, 1 // end",
    "end;",
    "private",
  };
  List.SetSyntax(TSyntax::Modern);
  const QStringList Carried = CarriedTokens(List, Source);
  EXPECT_EQ(ScannedTokens(List, Source), Carried);
  EXPECT_TRUE(Carried.contains(QStringLiteral("60\"abstract\" ") + Bold)) << Carried.join('\n').toStdString();
  EXPECT_TRUE(Carried.contains(QStringLiteral("0\"private\" ") + Plain)) << Carried.join('\n').toStdString();
}

} // namespace

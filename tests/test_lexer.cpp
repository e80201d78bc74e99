// The lexer alone: a line and the state it starts in give tokens and the
// state the next line starts in; the silent scan must agree on that state.
#include "page/Lexer.h"
#include "tests/support/Printable.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using K = TTokenKind;

constexpr TLexState Normal{};
constexpr TLexState InBrace{true, false, false};
constexpr TLexState InString{false, true, false};
constexpr TLexState InSlash{false, false, true};

struct TToken {
  QString Text;
  TTokenKind Kind;
  bool operator==(const TToken&) const = default;
};

struct TLexCase {
  const char* Line;
  TLexState In;
  std::vector<TToken> Tokens;
  TLexState Out;
  // The first character of the lines after this one.
  char32_t After = 0;
};

void PrintTo(const TLexCase& Case, std::ostream* Out)
{
  *Out << '"' << Printable(Case.Line, TEscape::Controls) << '"';
}

void PrintTo(const TToken& Token, std::ostream* Out)
{
  *Out << '"' << Printable(Token.Text.toStdString(), TEscape::Controls) << "\" " << static_cast<int>(Token.Kind);
}

struct TRecordingSink {
  static constexpr bool Silent = false;
  const std::u32string& Line;
  char32_t After;
  std::vector<TToken> Tokens;

  bool StopBefore(int, bool) const { return false; }
  void Token(int Begin, int End, TTokenKind Kind)
  {
    Tokens.push_back({QString::fromUcs4(Line.data() + Begin, End - Begin), Kind});
  }
  char32_t CharAfterLine() const { return After; }
};

class LexerCases : public ::testing::TestWithParam<TLexCase> {};

TEST_P(LexerCases, GiveTokensAndTheNextLinesState)
{
  const TLexCase& Case = GetParam();
  const std::u32string Line = QString::fromUtf8(Case.Line).toStdU32String();
  TRecordingSink Sink{Line, Case.After, {}};
  TLexState State = Case.In;
  const TLexStop Stop = LexLine(Line.data(), static_cast<int>(Line.size()), State, Sink);
  EXPECT_EQ(Sink.Tokens, Case.Tokens);
  EXPECT_EQ(State, Case.Out);
  EXPECT_EQ(Stop.Read, static_cast<int>(Line.size()));

  // The scan that finds line-start states reads bytes, not characters, and
  // skips to what can change the state; a line comment ends with its line.
  TLexState NextLine = Case.Out;
  NextLine.InLineComment = false;
  EXPECT_EQ(StateAfterLine(Case.Line, Case.In), NextLine);
}

INSTANTIATE_TEST_SUITE_P(
  Lines, LexerCases,
  ::testing::Values(
    // Keywords in any case; word characters run on, "_" is not one.
    TLexCase{"begin BEGIN Begin1", Normal, {{"begin", K::Keyword}, {"BEGIN", K::Keyword}, {"Begin1", K::Text}}, Normal},
    TLexCase{"my_var", Normal, {{"my", K::Text}, {"_", K::Text}, {"var", K::Keyword}}, Normal},
    // Operators: exactly * + - / : =; each is its own token.
    TLexCase{"x := a / b;",
             Normal,
             {{"x", K::Text}, {":", K::Operator}, {"=", K::Operator}, {"a", K::Text}, {"/", K::Operator},
              {"b", K::Text}, {";", K::Text}},
             Normal},
    TLexCase{"a<=b", Normal, {{"a", K::Text}, {"<", K::Text}, {"=", K::Operator}, {"b", K::Text}}, Normal},
    TLexCase{"(* note *) x",
             Normal,
             {{"(", K::Text}, {"*", K::Operator}, {"note", K::Text}, {"*", K::Operator}, {")", K::Text}, {"x", K::Text}},
             Normal},
    TLexCase{"$FF #13 1.5",
             Normal,
             {{"$", K::Text}, {"FF", K::Text}, {"#", K::Text}, {"13", K::Text}, {"1", K::Text}, {".", K::Text},
              {"5", K::Text}},
             Normal},
    // Line comments run to the end of the line.
    TLexCase{"x := 1; // note { a",
             Normal,
             {{"x", K::Text}, {":", K::Operator}, {"=", K::Operator}, {"1", K::Text}, {";", K::Text},
              {"// note { a", K::LineComment}},
             InSlash},
    // Brace comments span lines and do not nest.
    TLexCase{"{ first", Normal, {{"{ first", K::BraceComment}}, InBrace},
    TLexCase{"second } x", InBrace, {{"second }", K::BraceComment}, {"x", K::Text}}, Normal},
    TLexCase{"{ a { b } c }", Normal, {{"{ a { b }", K::BraceComment}, {"c", K::Text}, {"}", K::Text}}, Normal},
    TLexCase{"begin end", InBrace, {{"begin end", K::BraceComment}}, InBrace},
    // Nothing opens inside another state.
    TLexCase{"'a//b' '{x}'", Normal, {{"'a//b'", K::String}, {"'{x}'", K::String}}, Normal},
    TLexCase{"{ it's }", Normal, {{"{ it's }", K::BraceComment}}, Normal},
    TLexCase{"// { '", Normal, {{"// { '", K::LineComment}}, InSlash},
    // Strings: doubled quotes make two adjacent tokens; an open string
    // carries over to the next line.
    TLexCase{"s := 'don''t';",
             Normal,
             {{"s", K::Text}, {":", K::Operator}, {"=", K::Operator}, {"'don'", K::String}, {"'t'", K::String},
              {";", K::Text}},
             Normal},
    TLexCase{"s := 'abc", Normal, {{"s", K::Text}, {":", K::Operator}, {"=", K::Operator}, {"'abc", K::String}}, InString},
    TLexCase{"def'; { x", InString, {{"def'", K::String}, {";", K::Text}, {"{ x", K::BraceComment}}, InBrace},
    // A "/" that ends a line starts a comment when the next line starts
    // with one.
    TLexCase{"x /", Normal, {{"x", K::Text}, {"/", K::LineComment}}, InSlash, U'/'},
    TLexCase{"x /", Normal, {{"x", K::Text}, {"/", K::Operator}}, Normal, U'y'},
    TLexCase{"x /", Normal, {{"x", K::Text}, {"/", K::Operator}}, Normal},
    // Tabs and other characters are tokens of their own; blanks are none.
    TLexCase{"\tbegin 'a\tb'", Normal, {{"\t", K::Text}, {"begin", K::Keyword}, {"'a\tb'", K::String}}, Normal},
    TLexCase{"   ", Normal, {}, Normal},
    TLexCase{"", InString, {}, InString},
    // Non-ASCII characters end words.
    TLexCase{"ENDé €", Normal, {{"END", K::Keyword}, {"é", K::Text}, {"€", K::Text}}, Normal}));

} // namespace

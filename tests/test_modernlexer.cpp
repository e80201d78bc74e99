// The lexer under the Free Pascal and Delphi syntax: lines lexed from a
// state give tokens and the state the next line starts in; the silent scan
// that finds line-start states must agree on that state, line by line. A
// run whose sink tells how far it reaches ends as one asked at every
// character, under both syntaxes.
#include "page/Lexer.h"
#include "tests/support/Printable.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using K = TTokenKind;

// A token as the tests compare it. The defaulted equality takes in both text and kind, so
// comparing two vectors catches a wrong split, a wrong kind and a missing or extra token alike.
struct TToken {
  QString Text;
  TTokenKind Kind;
  bool operator==(const TToken&) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup when a comparison fails, so it must
// stay in the namespace of TToken. The kind is printed as its number in the enumeration.
void PrintTo(const TToken& Token, std::ostream* Out)
{
  *Out << '"' << Printable(Token.Text.toStdString(), TEscape::Controls) << "\" " << static_cast<int>(Token.Kind);
}

// The default state, in which most cases start. The helpers below begin with the same default and
// set just the fields that differ.
TLexState Code()
{
  return {};
}

// What a line leaves behind when its "(*" finds no "*)". "(*) still open" ends in this state,
// since the star of the opener cannot also serve as the star of a closer.
TLexState InParen()
{
  TLexState State;
  State.InParenComment = true;
  return State;
}

// A directive is a comment with one more flag: the comment flag tells whether "}" or "*)" closes
// it, InDirective keeps its kind over the line break. "x {$ifdef A" leaves InDirective(true),
// "(*$H+" leaves InDirective(false).
TLexState InDirective(bool Brace)
{
  TLexState State;
  State.InBraceComment = Brace;
  State.InParenComment = !Brace;
  State.InDirective = true;
  return State;
}

// Lets a case start inside an assembler body without lexing an "asm" first.
TLexState InAsm()
{
  TLexState State;
  State.InAsm = true;
  return State;
}

// One class body is open and a declaration may start, which is where "strict" and "private" count
// as keywords. From Code() the word "private" is plain text.
TLexState InBody()
{
  TLexState State;
  State.Bodies = 1;
  State.Prev = TLexPrev::DeclStart;
  return State;
}

// The state at the start of a line inside a ''' string. Step is LineStart because a case's Out is
// compared after NextLineState has run. Prev has to be given, as it still tells what came before
// the string: in "s := '''" that is the "=", hence TLexPrev::Equals.
TLexState InMultiString(TLexPrev Prev)
{
  TLexState State;
  State.InMultiString = true;
  State.Step = TLexStep::LineStart;
  State.Prev = Prev;
  return State;
}

// One row of the tables below. The rows are aggregates, so the order of the fields matters to them
// all; a row that ends after Tokens gets an empty Out, and its last state is then not compared
// with a fixed one.
struct TModernCase {
  // Lines joined by "\n", each lexed from the state the one before leaves.
  const char* Source;
  TLexState In;
  std::vector<TToken> Tokens;
  // The state the line after the last starts in, when the case is about it.
  std::optional<TLexState> Out = std::nullopt;
};

// Without this overload GoogleTest would describe a failing row by its raw bytes; this shows the
// Pascal source instead, with line breaks and other control characters escaped.
void PrintTo(const TModernCase& Case, std::ostream* Out)
{
  *Out << '"' << Printable(Case.Source, TEscape::Controls) << '"';
}

// Collects what LexLine emits. It holds references, so the line and the vector must outlive it:
// the test makes a new sink for each line, while the vector goes on gathering the tokens of the
// whole case.
struct TRecordingSink {
  static constexpr bool Silent = false;
  const std::u32string& Line;
  std::vector<TToken>& Tokens;

  // Never ends a run early, so the lexer has to consume the whole line; the check on Stop.Read
  // relies on this.
  bool StopBefore(int, bool) const { return false; }
  void Token(int Begin, int End, TTokenKind Kind)
  {
    // End is exclusive. Offsets count UTF-32 characters, not bytes: in "a:=b" the token "b" has
    // Begin 3 and End 4, which gives a length of 1.
    Tokens.push_back({QString::fromUcs4(Line.data() + Begin, End - Begin), Kind});
  }
  // Zero stands for no character after the line, so a "/" at the very end finds no partner and
  // stays an operator.
  char32_t CharAfterLine() const { return 0; }
};

// An empty fixture: it gives the suites below one name to attach to, so that a single test body
// runs over all their rows.
class ModernLexerCases : public ::testing::TestWithParam<TModernCase> {};

// Lexes a case line by line, handing the state on, and sets two ways of finding the next line's
// state against each other: the full run followed by NextLineState, and StateAfterLine. The tokens
// of all lines are compared together at the end.
TEST_P(ModernLexerCases, GiveTokensAndTheNextLinesState)
{
  const TModernCase& Case = GetParam();
  std::vector<TToken> Tokens;
  TLexState State = Case.In;
  // The line breaks are removed here, so the lexer never sees one. "(* a *\n) b" becomes "(* a *"
  // and ") b", which shows that a closer cannot be put together from two lines.
  const QStringList Lines = QString::fromUtf8(Case.Source).split(u'\n');
  for (const QString& Text : Lines) {
    const std::u32string Line = Text.toStdU32String();
    // LexLine changes State in place, so the state the line began with is kept for the second
    // scan, which must start from the same point.
    const TLexState Before = State;
    TRecordingSink Sink{Line, Tokens};
    const TLexStop Stop = LexLine<TSyntax::Modern>(Line.data(), static_cast<int>(Line.size()), State, Sink);
    EXPECT_EQ(Stop.Read, static_cast<int>(Line.size()));
    // The state at the end of a run is not yet the one the next line starts in; this step turns it
    // into that, and has to come before both the comparison and the next round.
    State = NextLineState<TSyntax::Modern>(State);
    // The scan is given the line as UTF-8 while LexLine read it as UTF-32, so non-ASCII lines also
    // check that the encoding makes no difference to the state.
    EXPECT_EQ(StateAfterLine<TSyntax::Modern>(Text.toStdString(), Before), State) << Text.toStdString();
  }
  EXPECT_EQ(Tokens, Case.Tokens);
  // By now State is the one a line after the last would start in, even though the source has no
  // such line.
  if (Case.Out) {
    EXPECT_EQ(State, *Case.Out);
  }
}

// These rows settle which opener wins. The first one met does, and the others are then mere text
// until its own closer: in "{ (* } *)" the "}" ends the comment, so the "*" and ")" after it are
// lexed as code.
INSTANTIATE_TEST_SUITE_P(
  Comments, ModernLexerCases,
  ::testing::Values(
    TModernCase{"a:=b(*c*)d",
                Code(),
                {{"a", K::Text}, {":", K::Operator}, {"=", K::Operator}, {"b", K::Text}, {"(*c*)", K::BraceComment},
                 {"d", K::Text}}},
    // "(*)" opens a comment; "(**)" is a whole one.
    TModernCase{"(*) still open", Code(), {{"(*) still open", K::BraceComment}}, InParen()},
    TModernCase{"(**) x", Code(), {{"(**)", K::BraceComment}, {"x", K::Text}}},
    TModernCase{"end *) x", InParen(), {{"end *)", K::BraceComment}, {"x", K::Text}}, Code()},
    TModernCase{"(* a\n  b *) c", Code(), {{"(* a", K::BraceComment}, {"  b *)", K::BraceComment}, {"c", K::Text}}},
    TModernCase{"(* a *\n) b", Code(), {{"(* a *", K::BraceComment}, {") b", K::BraceComment}}, InParen()},
    // Nothing opens inside another comment or a string.
    TModernCase{"{ (* } *)",
                Code(),
                {{"{ (* }", K::BraceComment}, {"*", K::Operator}, {")", K::Text}}},
    TModernCase{"(* { *) }", Code(), {{"(* { *)", K::BraceComment}, {"}", K::Text}}},
    TModernCase{"'{(*//' // { (* '", Code(), {{"'{(*//'", K::String}, {"// { (* '", K::LineComment}}},
    TModernCase{"{ a } (* b *) // c",
                Code(),
                {{"{ a }", K::BraceComment}, {"(* b *)", K::BraceComment}, {"// c", K::LineComment}}},
    // A "/" is an operator unless another follows on its own line.
    TModernCase{"x / y /\n/z",
                Code(),
                {{"x", K::Text}, {"/", K::Operator}, {"y", K::Text}, {"/", K::Operator}, {"/", K::Operator},
                 {"z", K::Text}}}));

// The "$" must follow the opener at once. "{$I+}" is a directive, but "{ $I }" and a "{" with its
// "$I" on the next line are ordinary comments, whatever comes later. Once begun, a directive keeps
// its kind on the lines that follow.
INSTANTIATE_TEST_SUITE_P(
  Directives, ModernLexerCases,
  ::testing::Values(
    TModernCase{"{$I+} { $I } (*$IFDEF X*) (* $I *)",
                Code(),
                {{"{$I+}", K::Directive}, {"{ $I }", K::BraceComment}, {"(*$IFDEF X*)", K::Directive},
                 {"(* $I *)", K::BraceComment}}},
    TModernCase{"{$define\n  X} y", Code(), {{"{$define", K::Directive}, {"  X}", K::Directive}, {"y", K::Text}}},
    // Left open at the end of the text.
    TModernCase{"x {$ifdef A", Code(), {{"x", K::Text}, {"{$ifdef A", K::Directive}}, InDirective(true)},
    TModernCase{"(*$H+", Code(), {{"(*$H+", K::Directive}}, InDirective(false)},
    TModernCase{"{\n$I x}", Code(), {{"{", K::BraceComment}, {"$I x}", K::BraceComment}}, Code()},
    TModernCase{"A} y", InDirective(true), {{"A}", K::Directive}, {"y", K::Text}}, Code()}));

// A keyword counts only as a whole word and in any case of letters: "do_line" is plain, "BEGIN" is
// a keyword. In the last row each letter outside ASCII is a token of its own. Its literal is split
// before the "e" because C++ would otherwise read that letter as one more hex digit of \x9F.
INSTANTIATE_TEST_SUITE_P(
  Words, ModernLexerCases,
  ::testing::Values(
    TModernCase{"ait_string do_line is_begin _x",
                Code(),
                {{"ait_string", K::Text}, {"do_line", K::Text}, {"is_begin", K::Text}, {"_x", K::Text}}},
    // "&" escapes a word; a second "&" is an "&" alone, as the compiler
    // expects a word after the first and finds none.
    TModernCase{"&begin &&x & 1",
                Code(),
                {{"&begin", K::Text}, {"&", K::Text}, {"&x", K::Text}, {"&", K::Text}, {"1", K::Number}}},
    TModernCase{"try except finally raise on as is out inline threadvar exports",
                Code(),
                {{"try", K::Keyword}, {"except", K::Keyword}, {"finally", K::Keyword}, {"raise", K::Keyword},
                 {"on", K::Keyword}, {"as", K::Keyword}, {"is", K::Keyword}, {"out", K::Keyword},
                 {"inline", K::Keyword}, {"threadvar", K::Keyword}, {"exports", K::Keyword}}},
    TModernCase{"resourcestring initialization finalization dispinterface bitpacked otherwise",
                Code(),
                {{"resourcestring", K::Keyword}, {"initialization", K::Keyword}, {"finalization", K::Keyword},
                 {"dispinterface", K::Keyword}, {"bitpacked", K::Keyword}, {"otherwise", K::Keyword}}},
    TModernCase{"Self Result absolute Exit Break BEGIN",
                Code(),
                {{"Self", K::Text}, {"Result", K::Text}, {"absolute", K::Text}, {"Exit", K::Text},
                 {"Break", K::Text}, {"BEGIN", K::Keyword}}},
    TModernCase{"a<>b@c^ <=",
                Code(),
                {{"a", K::Text}, {"<", K::Operator}, {">", K::Operator}, {"b", K::Text}, {"@", K::Operator},
                 {"c", K::Text}, {"^", K::Operator}, {"<", K::Operator}, {"=", K::Operator}}},
    TModernCase{"\tGr\xC3\xB6\xC3\x9F" "e",
                Code(),
                {{"\t", K::Text}, {"Gr", K::Text}, {"\xC3\xB6", K::Text}, {"\xC3\x9F", K::Text}, {"e", K::Text}}}));

// A prefix needs a digit of its own base after it: "&17" is one number, while "&8" splits into "&"
// and "8", as 8 is no octal digit. A "." joins a number only when a digit follows, so "1..10"
// gives 1, two dots and 10.
INSTANTIATE_TEST_SUITE_P(
  Numbers, ModernLexerCases,
  ::testing::Values(
    TModernCase{"1.5e-3 1E10 $FF %1010 &17 1_000 $FF_FF 2.5",
                Code(),
                {{"1.5e-3", K::Number}, {"1E10", K::Number}, {"$FF", K::Number}, {"%1010", K::Number},
                 {"&17", K::Number}, {"1_000", K::Number}, {"$FF_FF", K::Number}, {"2.5", K::Number}}},
    TModernCase{"1..10",
                Code(),
                {{"1", K::Number}, {".", K::Text}, {".", K::Text}, {"10", K::Number}}},
    TModernCase{"x.y 1.x",
                Code(),
                {{"x", K::Text}, {".", K::Text}, {"y", K::Text}, {"1", K::Number}, {".", K::Text}, {"x", K::Text}}},
    // An exponent needs its digits.
    TModernCase{"2e 3e+",
                Code(),
                {{"2", K::Number}, {"e", K::Text}, {"3", K::Number}, {"e", K::Text}, {"+", K::Operator}}},
    TModernCase{"$ x %2 &8",
                Code(),
                {{"$", K::Text}, {"x", K::Text}, {"%", K::Text}, {"2", K::Number}, {"&", K::Text},
                 {"8", K::Number}}}));

// Quoted parts and character codes that touch form one token: "'a'#13'b'" is a single string. A
// doubled quote stays inside, so "''''" is one string holding a quote. The last row shows that '''
// opens a multi-line string only at the end of its line; in "'''x'" it is an opening quote and a
// doubled one.
INSTANTIATE_TEST_SUITE_P(
  Strings, ModernLexerCases,
  ::testing::Values(
    TModernCase{"s := 'don''t';",
                Code(),
                {{"s", K::Text}, {":", K::Operator}, {"=", K::Operator}, {"'don''t'", K::String}, {";", K::Text}}},
    TModernCase{"#13 #$0D #13#10 'a'#13'b' '' ''''",
                Code(),
                {{"#13", K::String}, {"#$0D", K::String}, {"#13#10", K::String}, {"'a'#13'b'", K::String},
                 {"''", K::String}, {"''''", K::String}}},
    // "#" or "#$" without digits is punctuation.
    TModernCase{"# #$ 'a'#x #",
                Code(),
                {{"#", K::Text}, {"#", K::Text}, {"$", K::Text}, {"'a'", K::String}, {"#", K::Text},
                 {"x", K::Text}, {"#", K::Text}}},
    // A string ends with its line.
    TModernCase{"'abc\nx", Code(), {{"'abc", K::String}, {"x", K::Text}}, Code()},
    // A line ending in ''' opens a string that a line starting with '''
    // closes.
    TModernCase{"s := '''\n  it's { x\n  '''; y",
                Code(),
                {{"s", K::Text}, {":", K::Operator}, {"=", K::Operator}, {"'''", K::String},
                 {"  it's { x", K::String}, {"  '''", K::String}, {";", K::Text}, {"y", K::Text}}},
    TModernCase{"s := '''\n a ''' b", Code(),
                {{"s", K::Text}, {":", K::Operator}, {"=", K::Operator}, {"'''", K::String}, {" a ''' b", K::String}},
                InMultiString(TLexPrev::Equals)},
    TModernCase{"'''x'", Code(), {{"'''x'", K::String}}, Code()}));

// The same word is a keyword or plain text depending on what stands before it, so these rows test
// the memory the state carries. It has to last past a ";" and a line break: "abstract" on the line
// after "virtual;" is still a modifier. It must also end in time: the "Name" after "overload;" is
// an identifier again.
INSTANTIATE_TEST_SUITE_P(
  Modifiers, ModernLexerCases,
  ::testing::Values(
    // Plain where they modify nothing.
    TModernCase{"Write(X); Index := 1; read(f); Name; Sealed",
                Code(),
                {{"Write", K::Text}, {"(", K::Text}, {"X", K::Text}, {")", K::Text}, {";", K::Text},
                 {"Index", K::Text}, {":", K::Operator}, {"=", K::Operator}, {"1", K::Number}, {";", K::Text},
                 {"read", K::Text}, {"(", K::Text}, {"f", K::Text}, {")", K::Text}, {";", K::Text},
                 {"Name", K::Text}, {";", K::Text}, {"Sealed", K::Text}}},
    TModernCase{"property X: Integer read FX write FX;",
                Code(),
                {{"property", K::Keyword}, {"X", K::Text}, {":", K::Operator}, {"Integer", K::Text},
                 {"read", K::Keyword}, {"FX", K::Text}, {"write", K::Keyword}, {"FX", K::Text}, {";", K::Text}}},
    // The name is a name; inside brackets nothing modifies; after the ";"
    // default does.
    TModernCase{"property Read[Index: Integer]: string read Get default 0 stored False; default; Index",
                Code(),
                {{"property", K::Keyword}, {"Read", K::Text}, {"[", K::Text}, {"Index", K::Text},
                 {":", K::Operator}, {"Integer", K::Text}, {"]", K::Text}, {":", K::Operator},
                 {"string", K::Keyword}, {"read", K::Keyword}, {"Get", K::Text}, {"default", K::Keyword},
                 {"0", K::Number}, {"stored", K::Keyword}, {"False", K::Text}, {";", K::Text},
                 {"default", K::Keyword}, {";", K::Text}, {"Index", K::Text}}},
    TModernCase{"procedure X(Name: string); virtual;\n  abstract; overload;\nName",
                Code(),
                {{"procedure", K::Keyword}, {"X", K::Text}, {"(", K::Text}, {"Name", K::Text}, {":", K::Operator},
                 {"string", K::Keyword}, {")", K::Text}, {";", K::Text}, {"virtual", K::Keyword}, {";", K::Text},
                 {"abstract", K::Keyword}, {";", K::Text}, {"overload", K::Keyword}, {";", K::Text},
                 {"Name", K::Text}}},
    TModernCase{"function P: Integer; external 'c' name 'p';",
                Code(),
                {{"function", K::Keyword}, {"P", K::Text}, {":", K::Operator}, {"Integer", K::Text}, {";", K::Text},
                 {"external", K::Keyword}, {"'c'", K::String}, {"name", K::Keyword}, {"'p'", K::String},
                 {";", K::Text}}},
    // Visibility in a class body, not outside one.
    TModernCase{"strict private published", InBody(),
                {{"strict", K::Keyword}, {"private", K::Keyword}, {"published", K::Keyword}}},
    TModernCase{"private public", Code(), {{"private", K::Text}, {"public", K::Text}}},
    TModernCase{"TFoo = class sealed(TBar)\n  private\n    F: Integer;\n  end;\nprivate",
                Code(),
                {{"TFoo", K::Text}, {"=", K::Operator}, {"class", K::Keyword}, {"sealed", K::Keyword},
                 {"(", K::Text}, {"TBar", K::Text}, {")", K::Text}, {"private", K::Keyword}, {"F", K::Text},
                 {":", K::Operator}, {"Integer", K::Text}, {";", K::Text}, {"end", K::Keyword}, {";", K::Text},
                 {"private", K::Text}}},
    // A forward class has no body.
    TModernCase{"TFoo = class;\nprivate",
                Code(),
                {{"TFoo", K::Text}, {"=", K::Operator}, {"class", K::Keyword}, {";", K::Text},
                 {"private", K::Text}}},
    TModernCase{"type\n  generic TList<T> = class\n    R: record A: Byte; end;\n  public\n  end;",
                Code(),
                {{"type", K::Keyword}, {"generic", K::Keyword}, {"TList", K::Text}, {"<", K::Operator},
                 {"T", K::Text}, {">", K::Operator}, {"=", K::Operator}, {"class", K::Keyword}, {"R", K::Text},
                 {":", K::Operator}, {"record", K::Keyword}, {"A", K::Text}, {":", K::Operator}, {"Byte", K::Text},
                 {";", K::Text}, {"end", K::Keyword}, {";", K::Text}, {"public", K::Keyword}, {"end", K::Keyword},
                 {";", K::Text}}},
    TModernCase{"TH = class helper for TFoo; TT = type helper for Integer; X: specialize TList<T>;",
                Code(),
                {{"TH", K::Text}, {"=", K::Operator}, {"class", K::Keyword}, {"helper", K::Keyword},
                 {"for", K::Keyword}, {"TFoo", K::Text}, {";", K::Text}, {"TT", K::Text}, {"=", K::Operator},
                 {"type", K::Keyword}, {"helper", K::Keyword}, {"for", K::Keyword}, {"Integer", K::Text},
                 {";", K::Text}, {"X", K::Text}, {":", K::Operator}, {"specialize", K::Keyword}, {"TList", K::Text},
                 {"<", K::Operator}, {"T", K::Text}, {">", K::Operator}, {";", K::Text}}}));

// Inside an asm body "$4" falls into two plain tokens and a quoted 'end' is plain text too.
// Neither that one, nor the one in a comment, nor the label "@@end" closes the body; a bare "end"
// does, and the ":=" after it is made of operators again.
INSTANTIATE_TEST_SUITE_P(
  Asm, ModernLexerCases,
  ::testing::Values(
    // Mnemonics, registers, numbers and operators are plain; comments and
    // directives keep their looks; "end" closes the body.
    TModernCase{"asm\n  mov eax, [ebx+$4] // c\n  @@end: jmp @@end {$ifdef X}\nend; x := 1",
                Code(),
                {{"asm", K::Keyword}, {"mov", K::Text}, {"eax", K::Text}, {",", K::Text}, {"[", K::Text},
                 {"ebx", K::Text}, {"+", K::Text}, {"$", K::Text}, {"4", K::Text}, {"]", K::Text},
                 {"// c", K::LineComment}, {"@@end", K::Text}, {":", K::Text}, {"jmp", K::Text}, {"@@end", K::Text},
                 {"{$ifdef X}", K::Directive}, {"end", K::Keyword}, {";", K::Text}, {"x", K::Text},
                 {":", K::Operator}, {"=", K::Operator}, {"1", K::Number}}},
    TModernCase{"push ebp (* end *) 'end' end",
                InAsm(),
                {{"push", K::Text}, {"ebp", K::Text}, {"(* end *)", K::BraceComment}, {"'end'", K::Text},
                 {"end", K::Keyword}}}));

// Ends a run as a drawing sink does: before the first token that starts at
// or past Edge, and before the first character at or past Mark. Reaching
// tells the run where Mark falls.
template <bool Reaching>
struct TBoundedSink {
  // The same value as in TRecordingSink: the tokens are wanted, not just the state.
  static constexpr bool Silent = false;
  // Each entry is Begin, then End and kind packed into one number, so plain pairs can be compared.
  std::vector<std::pair<int, int>> Tokens;
  // Applies to token starts alone: a token that began before Edge may run on past it.
  int Edge;
  // Applies to all characters, so it can cut a token in the middle.
  int Mark;

  // With Edge 5 and Mark 20, a token starting at 5 is refused, while one that started at 3 goes on
  // through 5 and is cut before 20.
  bool StopBefore(int I, bool TokenStart) const { return (TokenStart && I >= Edge) || I >= Mark; }
  // The constraint removes this member from TBoundedSink<false>. That is the one difference
  // between the two sinks, so any difference between their runs comes from the lexer's use of
  // Reach. It must name the same limit as StopBefore.
  int Reach() const
    requires Reaching
  {
    return Mark;
  }
  // Multiplying by 16 leaves room for kinds 0 to 15; a kind of 16 or more would run into End. A
  // token from 0 to 3 of kind 2 is stored as {0, 50}.
  void Token(int Begin, int End, TTokenKind Kind) { Tokens.push_back({Begin, End * 16 + static_cast<int>(Kind)}); }
  char32_t CharAfterLine() const { return U'/'; }
};

// All that a run can be seen to do: the tokens it gave, where it stopped and the state it left.
struct TBoundedRun {
  std::vector<std::pair<int, int>> Tokens;
  TLexStop Stop;
  TLexState State;
};

// State is taken by value, so the run changes its own copy and the caller can start the next run
// from the same state. The syntax is a runtime argument here, unlike in the cases above, since the
// test loops over both.
template <bool Reaching>
TBoundedRun RunBounded(TSyntax Syntax, const std::u32string& Line, TLexState State, int Edge, int Mark)
{
  TBoundedSink<Reaching> Sink{{}, Edge, Mark};
  const TLexStop Stop = LexLineIn(Syntax, Line.data(), static_cast<int>(Line.size()), State, Sink);
  return {Sink.Tokens, Stop, State};
}

// Runs each line twice with equal limits, once with a sink that must be asked and once with one
// that also tells its reach, and expects the same result. The asked run is the yardstick; no
// tokens are spelled out here.
TEST(ReachingRuns, EndAsRunsAskedAtEveryCharacter)
{
  TLexState InBrace;
  InBrace.InBraceComment = true;
  // Chosen so that the marks fall inside many kinds of token: names, numbers, strings, character
  // codes, comments, directives and asm text, some of them already open when the line starts.
  const std::pair<const char*, TLexState> Lines[] = {
    {"x := Name_1 { a } (* b *) 'c''d' // e", Code()},
    {"still in it } Word 'open", InBrace},
    {"end *) x", InParen()},
    {"{$mode objfpc} #13#10'x' asm mov eax end", Code()},
    {"  mov @@a, eax // end", InAsm()},
  };
  for (const auto& [Text, In] : Lines)
    for (const TSyntax Syntax : {TSyntax::Classic, TSyntax::Modern}) {
      const std::u32string Line = QString::fromUtf8(Text).toStdU32String();
      TLexState Start = In;
      // Of the start state, the classic runs take over just the open brace comment. "end *) x"
      // therefore starts as ordinary code there, not inside a comment.
      if (Syntax == TSyntax::Classic) {
        Start = TLexState();
        Start.InBraceComment = In.InBraceComment;
      }
      const int Size = static_cast<int>(Line.size());
      // Edge 0 refuses the first token and the largest int never refuses one. Mark runs through
      // every position and one past the end, so a stop is tried inside, at the border of and after
      // each token.
      for (const int Edge : {0, 5, 20, std::numeric_limits<int>::max()})
        for (int Mark = 0; Mark <= Size + 1; ++Mark) {
          SCOPED_TRACE(std::string(Text) + " edge " + std::to_string(Edge) + " mark " + std::to_string(Mark));
          const TBoundedRun Asked = RunBounded<false>(Syntax, Line, Start, Edge, Mark);
          const TBoundedRun Reached = RunBounded<true>(Syntax, Line, Start, Edge, Mark);
          EXPECT_EQ(Reached.Tokens, Asked.Tokens);
          EXPECT_EQ(Reached.Stop.Read, Asked.Stop.Read);
          // Where the cut token began has to agree as well, not just how far the run read.
          EXPECT_EQ(Reached.Stop.TokenBegin, Asked.Stop.TokenBegin);
          EXPECT_EQ(Reached.State, Asked.State);
        }
    }
}

} // namespace

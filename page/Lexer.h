#pragma once

#include "page/ByteSearch.h"
#include "page/Syntax.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The Pascal lexer: the rules are written once, here, for both syntaxes. A
// run over a line takes the state the line starts in, hands every token to
// a sink and leaves the state the next line starts in.

// Where the last character left a token in progress, under the Free Pascal
// and Delphi syntax only: the characters that decide what it is have not
// all come yet.
enum class TLexStep : unsigned char {
  None,
  // Code.
  Word,
  EscapedWord, // "&begin"
  Ampersand,
  Paren,  // "(" or the start of "(*"
  Slash,  // "/" or the start of "//"
  Digits,
  Point,  // "1." before a fraction or ".."
  Fraction,
  Exponent,
  ExponentSign,
  ExponentDigits,
  Dollar,
  HexDigits,
  Percent,
  BinaryDigits,
  OctalDigits,
  // Comments: right after "{" or "(*", where "$" makes a directive; a "*"
  // that ")" would close.
  BraceOpened,
  ParenOpened,
  Star,
  // Strings and character codes: right after the opening quote, after ''
  // or ''' at the start, after a quote that ends the literal unless
  // another or a "#" follows, after "#" and "#$", in a code's digits.
  Opened,
  Empty,
  Triple,
  Quote,
  Hash,
  HashDollar,
  Code,
  HexCode,
  // A multi-line string: the blanks a line starts with, then one or two
  // quotes of the closing ''', or the rest of the line.
  LineStart,
  OneQuote,
  TwoQuotes,
  Content,
};

// What the words of code around a modifier are (Free Pascal and Delphi):
// whether "read" or "virtual" modifies something here.
enum class TLexContext : unsigned char {
  None,
  // A routine heading up to its ";".
  Heading,
  // After a heading's ";", where its directives may follow.
  Directives,
  // A directive's arguments: external 'c' name 'x'.
  DirectiveArgs,
  // Right after "property": its name.
  PropertyName,
  // The rest of a property declaration up to its ";".
  Property,
  // After a property's ";": default; deprecated;
  PropertyEnd,
  // "= class", "= record" and the like, before the body: sealed, helper.
  TypeHead,
  // "= type", which "helper" makes a type helper.
  TypeHeadWeak,
};

// The token before, as far as the modifiers care.
enum class TLexPrev : unsigned char { Other, DeclStart, Equals, TypeStart };

// The state between two characters: comment and string, and under the Free
// Pascal and Delphi syntax where in the declarations the words are.
struct TLexState {
  bool InBraceComment = false;
  bool InString = false;
  bool InLineComment = false;
  // Free Pascal and Delphi only.
  bool InParenComment = false;
  // A brace or paren comment that opened with "$".
  bool InDirective = false;
  bool InMultiString = false;
  bool InAsm = false;
  TLexStep Step = TLexStep::None;
  TLexContext Context = TLexContext::None;
  // Parentheses and brackets open in the context, up to 3.
  unsigned char Nesting = 0;
  // Class, record and interface bodies open, up to 3.
  unsigned char Bodies = 0;
  TLexPrev Prev = TLexPrev::Other;

  bool operator==(const TLexState&) const = default;
};

enum class TTokenKind : unsigned char {
  Text,
  Keyword,
  Operator,
  String,
  BraceComment,
  LineComment,
  Directive,
  Number,
};

// Where a run stopped: the characters it read, and where the token it was
// in began.
struct TLexStop {
  int Read;
  int TokenBegin;
};

// Keywords are at most this long, modifiers too.
constexpr int LongestKeyword = 14;

// Inline: the lexer asks for every character.
inline bool IsOperatorChar(char32_t Ch)
{
  return Ch == U'*' || Ch == U'+' || Ch == U'-' || Ch == U'/' || Ch == U':' || Ch == U'=';
}

inline bool IsIdentChar(char32_t Ch)
{
  return (Ch >= U'0' && Ch <= U'9') || (Ch >= U'A' && Ch <= U'Z') || (Ch >= U'a' && Ch <= U'z');
}

// Whether a word is a keyword of the classic syntax, in any mix of cases.
bool IsKeyword(std::u32string_view Word);
// Whether the Free Pascal and Delphi syntax can make a word bold: a
// reserved word, or a modifier where it modifies.
bool IsModernKeyword(std::u32string_view Word);

// The modifier context follows the words and symbols of code, outside asm
// (Free Pascal and Delphi). A word is given upper-cased; Escaped for
// "&name", never a keyword. Gives whether the word is drawn bold.
bool TakeWord(TLexState& State, std::string_view Upper, bool Escaped);
// For each letter, bit N set when a word of N letters that starts with it
// is reserved or a modifier: most words are ruled out without a look-up.
extern const std::array<std::uint16_t, 26> ModernWordLengths;
// What a word of Size letters does outside any context when all it does is
// set the token before, as a name does, or "begin" and "of": that token;
// nothing for any other word.
std::optional<TLexPrev> PlainWordPrev(const unsigned char* Word, int Size, unsigned char Bodies);
void TakeSymbol(TLexState& State, char32_t Ch);
// A number or a string.
void TakeLiteral(TLexState& State);

// A sink takes the tokens of a run:
//   Token(Begin, End, Kind)    the characters [Begin, End) of the text;
//   StopBefore(I, TokenStart)  whether the run ends before character I,
//                              where TokenStart says that a token starts;
//   CharAfterLine()            the first character of the lines that
//                              follow (0 for none), asked only when the
//                              text ends in "/" under the classic syntax.
// A silent sink (Silent true) takes no tokens: the run only carries the
// state over bytes, skipping to the few characters that can change it, and
// a "/" at the end never starts a comment, as what follows a line decides
// only how its last "/" looks. A sink with Plain true wants only where
// tokens of code, comments and strings lie: under the Free Pascal and
// Delphi syntax its run follows no modifier context, so every word of code
// is Text and an asm body is lexed as code. A sink may also tell with
// Reach() the first character before which it would end the run where no
// token starts (past the text for none): up to there a Free Pascal and
// Delphi run goes over comments, strings and the rest of a word as the
// silent one does.
struct TSilentSink {
  static constexpr bool Silent = true;
};

namespace LexerDetail {

// What starts a token of code under the Free Pascal and Delphi syntax.
enum class TStart : unsigned char {
  Other,
  Blank,
  Tab,
  Letter,
  Digit,
  Brace,
  Quote,
  Paren,
  Slash,
  Hash,
  Dollar,
  Percent,
  Ampersand,
  At,
};

constexpr std::array<TStart, 128> StartTable = [] {
  std::array<TStart, 128> Table{};
  for (int Ch = 'A'; Ch <= 'Z'; ++Ch)
    Table[static_cast<std::size_t>(Ch)] = Table[static_cast<std::size_t>(Ch + 32)] = TStart::Letter;
  for (int Ch = '0'; Ch <= '9'; ++Ch)
    Table[static_cast<std::size_t>(Ch)] = TStart::Digit;
  Table['_'] = TStart::Letter;
  Table[' '] = TStart::Blank;
  Table['\t'] = TStart::Tab;
  Table['{'] = TStart::Brace;
  Table['\''] = TStart::Quote;
  Table['('] = TStart::Paren;
  Table['/'] = TStart::Slash;
  Table['#'] = TStart::Hash;
  Table['$'] = TStart::Dollar;
  Table['%'] = TStart::Percent;
  Table['&'] = TStart::Ampersand;
  Table['@'] = TStart::At;
  return Table;
}();

inline TStart StartOf(char32_t Ch)
{
  return Ch < 128 ? StartTable[Ch] : TStart::Other;
}

inline bool IsDigit(char32_t Ch)
{
  return Ch >= U'0' && Ch <= U'9';
}

inline bool IsHexDigit(char32_t Ch)
{
  return IsDigit(Ch) || (Ch >= U'A' && Ch <= U'F') || (Ch >= U'a' && Ch <= U'f');
}

inline bool IsWordStart(char32_t Ch)
{
  return (Ch >= U'A' && Ch <= U'Z') || (Ch >= U'a' && Ch <= U'z') || Ch == U'_';
}

inline bool IsWordChar(char32_t Ch)
{
  return IsIdentChar(Ch) || Ch == U'_';
}

inline bool IsModernOperator(char32_t Ch)
{
  return IsOperatorChar(Ch) || Ch == U'<' || Ch == U'>' || Ch == U'@' || Ch == U'^';
}

inline bool InCommentOrString(const TLexState& State)
{
  return State.InBraceComment || State.InParenComment || State.InLineComment || State.InString ||
         State.InMultiString;
}

// What the silent run does with a byte of code outside any context, under
// the Free Pascal and Delphi syntax. The first four set the token before
// to the TLexPrev of the same value; a digit goes on with a word but
// stops the run where a token starts.
enum class TSkip : unsigned char { Other, DeclStart, Equals, TypeStart, Pass, Paren, Stop, Letter, Digit };

static_assert(static_cast<int>(TSkip::TypeStart) == static_cast<int>(TLexPrev::TypeStart));

constexpr std::array<TSkip, 256> SkipTable = [] {
  std::array<TSkip, 256> Table{};
  Table.fill(TSkip::Other);
  for (int Ch = 'A'; Ch <= 'Z'; ++Ch)
    Table[static_cast<std::size_t>(Ch)] = Table[static_cast<std::size_t>(Ch + 32)] = TSkip::Letter;
  Table['_'] = TSkip::Letter;
  for (int Ch = '0'; Ch <= '9'; ++Ch)
    Table[static_cast<std::size_t>(Ch)] = TSkip::Digit;
  for (const char Ch : {'{', '\'', '/', '#', '$', '%', '&'})
    Table[static_cast<unsigned char>(Ch)] = TSkip::Stop;
  Table[' '] = Table['\t'] = TSkip::Pass;
  Table[';'] = TSkip::DeclStart;
  Table['='] = TSkip::Equals;
  for (const char Ch : {':', ',', '<', '['})
    Table[static_cast<unsigned char>(Ch)] = TSkip::TypeStart;
  Table['('] = TSkip::Paren;
  return Table;
}();

// The end of the word that starts at I.
template <class TChar>
int WordEnd(const TChar* Text, int I, int Length)
{
  while (I < Length && Text[I] < SkipTable.size() && SkipTable[Text[I]] >= TSkip::Letter)
    ++I;
  return I;
}

// The first of Wanted at or after I; Length for none.
template <char... Wanted, class TChar>
int FindFrom(const TChar* Text, int I, int Length)
{
  if constexpr (sizeof(TChar) == 1) {
    const char* Begin = reinterpret_cast<const char*>(Text);
    return static_cast<int>(FindAnyOf<Wanted...>(Begin, Begin + I, Begin + Length) - Begin);
  } else {
    while (I < Length && ((Text[I] != static_cast<TChar>(Wanted)) && ...))
      ++I;
    return I;
  }
}

// The position of the next character from I on that can change State.
template <TSyntax Syntax, class TChar>
int NextStateChange(const TChar* Text, int I, int Length, const TLexState& State)
{
  if constexpr (Syntax == TSyntax::Modern) {
    if (State.InLineComment || (State.InMultiString && State.Step == TLexStep::Content))
      return Length;
    // The rest of a word, and blanks between tokens of code, change
    // nothing.
    if (State.Step == TLexStep::Word)
      return WordEnd(Text, I, Length);
    if (State.Step != TLexStep::None)
      return I;
    if (!InCommentOrString(State)) {
      while (I < Length && Text[I] == ' ')
        ++I;
      return I;
    }
    if (State.InString)
      return FindFrom<'\''>(Text, I, Length);
    if (State.InBraceComment)
      return FindFrom<'}'>(Text, I, Length);
    if (State.InParenComment)
      return FindFrom<'*'>(Text, I, Length);
    return I;
  } else {
    if (State.InLineComment)
      return Length;
    if (State.InString)
      return FindFrom<'\''>(Text, I, Length);
    if (State.InBraceComment)
      return FindFrom<'}'>(Text, I, Length);
    return FindFrom<'{', '\'', '/'>(Text, I, Length);
  }
}

// The silent run's way over code outside any context: names, most reserved
// words and punctuation only set the token before, which it does here. It
// stops at anything else: a word that changes the context, what may open
// a comment or a string, a number, whose letters may be its digits.
inline int SkipPlainCode(const unsigned char* Text, int I, int Length, TLexState& State)
{
  TLexPrev Prev = State.Prev;
  for (; I < Length; ++I) {
    const TSkip Skip = SkipTable[Text[I]];
    if (Skip < TSkip::Pass) {
      Prev = static_cast<TLexPrev>(Skip);
      continue;
    }
    if (Skip == TSkip::Pass)
      continue;
    if (Skip == TSkip::Paren) {
      if (I + 1 == Length || Text[I + 1] == '*')
        break;
      Prev = TLexPrev::TypeStart;
      continue;
    }
    if (Skip != TSkip::Letter)
      break;
    const int End = WordEnd(Text, I + 1, Length);
    const int Size = End - I;
    const int Letter = (Text[I] | 0x20) - 'a';
    TLexPrev WordPrev = TLexPrev::Other;
    if (Size <= LongestKeyword && Letter >= 0 && Letter < 26 && (ModernWordLengths[Letter] & (1u << Size)) != 0) {
      const std::optional<TLexPrev> Plain = PlainWordPrev(Text + I, Size, State.Bodies);
      if (!Plain)
        break;
      WordPrev = *Plain;
    }
    Prev = WordPrev;
    I = End - 1;
  }
  State.Prev = Prev;
  return I;
}

template <class TChar>
TTokenKind KindOf(const TLexState& State, bool Operator, const TChar* Text, int Begin, int End)
{
  if (State.InString)
    return TTokenKind::String;
  if (State.InBraceComment)
    return TTokenKind::BraceComment;
  if (State.InLineComment)
    return TTokenKind::LineComment;
  if (Operator)
    return TTokenKind::Operator;
  if constexpr (sizeof(TChar) == sizeof(char32_t)) {
    if (IsKeyword(std::u32string_view(reinterpret_cast<const char32_t*>(Text) + Begin,
                                      static_cast<std::size_t>(End - Begin))))
      return TTokenKind::Keyword;
  }
  return TTokenKind::Text;
}

// The kind of the comment or string a modern token is in.
inline TTokenKind EnclosingKind(const TLexState& State)
{
  if (State.InBraceComment || State.InParenComment)
    return State.InDirective ? TTokenKind::Directive : TTokenKind::BraceComment;
  if (State.InLineComment)
    return TTokenKind::LineComment;
  return State.InAsm ? TTokenKind::Text : TTokenKind::String;
}

// The kind a number, operator or string of code is drawn in: plain in asm.
inline TTokenKind CodeKind(const TLexState& State, TTokenKind Kind)
{
  return State.InAsm ? TTokenKind::Text : Kind;
}

} // namespace LexerDetail

// The token is always the run [Begin, I) of the text: characters are only
// ever appended to it one by one, and each emptying restarts it at the
// next character. Under the Free Pascal and Delphi syntax a token whose
// kind the next characters decide waits in State.Step; when they decide
// against it, what it held goes out as the tokens it was.
template <TSyntax Syntax = TSyntax::Classic, class TSink, class TChar>
TLexStop LexLine(const TChar* Text, int Length, TLexState& State, TSink& Sink)
{
  using namespace LexerDetail;
  using S = TLexStep;
  constexpr bool Silent = TSink::Silent;
  constexpr bool Modern = Syntax == TSyntax::Modern;
  constexpr bool Plain = requires { requires TSink::Plain; };
  // The classic run's step over a character of a comment or string costs
  // no more than the skip would.
  constexpr bool Reaches = Modern && requires(const TSink& Reader) { Reader.Reach(); };
  int Reach = 0;
  if constexpr (Reaches)
    Reach = Sink.Reach();
  int Begin = 0;
  bool Operator = false;
  const auto Flush = [&](int End) {
    if constexpr (!Silent) {
      if (End > Begin)
        Sink.Token(Begin, End, KindOf(State, Operator, Text, Begin, End));
    }
  };
  const auto NextIsSlash = [&](int Next) {
    if (Next < Length)
      return Text[Next] == '/';
    if constexpr (Silent)
      return false;
    else
      return Sink.CharAfterLine() == U'/';
  };
  // A modern token [From, To); a run picked up inside a token may start
  // after its From.
  const auto Emit = [&](int From, int To, TTokenKind Kind) {
    if constexpr (!Silent) {
      From = std::max(From, 0);
      if (To > From)
        Sink.Token(From, To, Kind);
    }
  };
  const auto Symbol = [&](int At, char32_t Ch) {
    if (State.InAsm) {
      Emit(At, At + 1, TTokenKind::Text);
      return;
    }
    Emit(At, At + 1, IsModernOperator(Ch) ? TTokenKind::Operator : TTokenKind::Text);
    if constexpr (!Plain)
      TakeSymbol(State, Ch);
  };
  const auto Literal = [&](int From, int To, TTokenKind Kind) {
    Emit(From, To, CodeKind(State, Kind));
    if (!Plain && !State.InAsm)
      TakeLiteral(State);
  };
  const auto Word = [&](int From, int To, bool Escaped) {
    if constexpr (Plain) {
      Emit(From, To, TTokenKind::Text);
      return;
    }
    char Upper[LongestKeyword];
    const int Size = To - From;
    const char32_t First = From >= 0 ? Text[From] | 0x20 : 0;
    const bool Short = From >= 0 && Size <= LongestKeyword && First >= U'a' && First <= U'z' &&
                       (ModernWordLengths[First - U'a'] & (1u << Size)) != 0;
    if (Short)
      for (int K = 0; K < Size; ++K) {
        const auto Ch = static_cast<char>(Text[From + K]);
        Upper[K] = Ch >= 'a' && Ch <= 'z' ? static_cast<char>(Ch - 32) : Ch;
      }
    const std::string_view Found(Upper, Short ? static_cast<std::size_t>(Size) : 0);
    bool Bold = false;
    // Most words are names outside any context.
    if (!State.InAsm && !Short && State.Context == TLexContext::None)
      State.Prev = TLexPrev::Other;
    else if (!State.InAsm)
      Bold = TakeWord(State, Found, Escaped || !Short);
    else if (!Escaped && Found == "END") {
      State.InAsm = false;
      Bold = TakeWord(State, Found, false);
    }
    Emit(From, To, Bold ? TTokenKind::Keyword : TTokenKind::Text);
  };
  // Ends the code token in progress before character At, as the character
  // there does not go on with it.
  const auto EndCode = [&](int At) {
    switch (State.Step) {
    case S::Word:
    case S::EscapedWord:
      Word(Begin, At, State.Step == S::EscapedWord);
      break;
    case S::Ampersand:
      Symbol(At - 1, U'&');
      break;
    case S::Paren:
      Symbol(At - 1, U'(');
      break;
    case S::Slash:
      Symbol(At - 1, U'/');
      break;
    case S::Dollar:
      Symbol(At - 1, U'$');
      break;
    case S::Percent:
      Symbol(At - 1, U'%');
      break;
    case S::Point:
      Literal(Begin, At - 1, TTokenKind::Number);
      Symbol(At - 1, U'.');
      break;
    case S::Exponent:
      Literal(Begin, At - 1, TTokenKind::Number);
      Word(At - 1, At, false);
      break;
    case S::ExponentSign:
      Literal(Begin, At - 2, TTokenKind::Number);
      Word(At - 2, At - 1, false);
      Symbol(At - 1, Text[At - 1]);
      break;
    default:
      Literal(Begin, At, TTokenKind::Number);
      break;
    }
    State.Step = S::None;
    Begin = At;
  };
  // Ends a string or character code before At; a "#" or "#$" without
  // digits after it is punctuation.
  const auto EndString = [&](int At) {
    const int Pending = State.Step == S::Hash ? 1 : State.Step == S::HashDollar ? 2 : 0;
    State.InString = false;
    State.Step = S::None;
    if (At - Pending > Begin)
      Literal(Begin, At - Pending, TTokenKind::String);
    for (int K = At - Pending; K < At; ++K)
      Symbol(K, K == At - Pending ? U'#' : U'$');
    Begin = At;
  };
  // Whether Ch goes on with the code token in progress.
  const auto GoesOn = [&](char32_t Ch) {
    switch (State.Step) {
    case S::Word:
    case S::EscapedWord:
      return IsWordChar(Ch) || (State.InAsm && Ch == U'@');
    case S::Ampersand:
      if (Ch >= U'0' && Ch <= U'7')
        State.Step = S::OctalDigits;
      else if (IsWordStart(Ch))
        State.Step = S::EscapedWord;
      else
        return false;
      return true;
    case S::Paren:
      if (Ch != U'*')
        return false;
      State.InParenComment = true;
      State.Step = S::ParenOpened;
      return true;
    case S::Slash:
      if (Ch != U'/')
        return false;
      State.InLineComment = true;
      State.Step = S::None;
      return true;
    case S::Digits:
      if (Ch == U'.')
        State.Step = S::Point;
      else if (Ch == U'e' || Ch == U'E')
        State.Step = S::Exponent;
      else
        return IsDigit(Ch) || Ch == U'_';
      return true;
    case S::Point:
      if (!IsDigit(Ch))
        return false;
      State.Step = S::Fraction;
      return true;
    case S::Fraction:
      if (Ch == U'e' || Ch == U'E')
        State.Step = S::Exponent;
      else
        return IsDigit(Ch) || Ch == U'_';
      return true;
    case S::Exponent:
      if (Ch == U'+' || Ch == U'-')
        State.Step = S::ExponentSign;
      else if (IsDigit(Ch))
        State.Step = S::ExponentDigits;
      else
        return false;
      return true;
    case S::ExponentSign:
      if (!IsDigit(Ch))
        return false;
      State.Step = S::ExponentDigits;
      return true;
    case S::ExponentDigits:
      return IsDigit(Ch) || Ch == U'_';
    case S::Dollar:
    case S::HexDigits:
      if (!IsHexDigit(Ch) && !(State.Step == S::HexDigits && Ch == U'_'))
        return false;
      State.Step = S::HexDigits;
      return true;
    case S::Percent:
    case S::BinaryDigits:
      if (Ch != U'0' && Ch != U'1' && !(State.Step == S::BinaryDigits && Ch == U'_'))
        return false;
      State.Step = S::BinaryDigits;
      return true;
    case S::OctalDigits:
      return (Ch >= U'0' && Ch <= U'7') || Ch == U'_';
    default:
      return false;
    }
  };
  // Starts a token of code at I. In asm only words, comments and strings
  // are told apart, and all of them but the comments are plain.
  const auto StartCode = [&](int At, char32_t Ch) {
    Begin = At;
    TStart Start = StartOf(Ch);
    if (State.InAsm && (Start == TStart::Digit || Start == TStart::At))
      Start = TStart::Letter;
    else if (State.InAsm && Start >= TStart::Hash)
      Start = TStart::Other;
    switch (Start) {
    case TStart::Blank:
      Begin = At + 1;
      break;
    case TStart::Letter:
      State.Step = S::Word;
      break;
    case TStart::Brace:
      State.InBraceComment = true;
      State.Step = S::BraceOpened;
      break;
    case TStart::Quote:
      State.InString = true;
      State.Step = S::Opened;
      break;
    case TStart::Paren:
      State.Step = S::Paren;
      break;
    case TStart::Slash:
      State.Step = S::Slash;
      break;
    case TStart::Digit:
      State.Step = S::Digits;
      break;
    case TStart::Hash:
      State.InString = true;
      State.Step = S::Hash;
      break;
    case TStart::Dollar:
      State.Step = S::Dollar;
      break;
    case TStart::Percent:
      State.Step = S::Percent;
      break;
    case TStart::Ampersand:
      State.Step = S::Ampersand;
      break;
    case TStart::Tab:
      Emit(At, At + 1, TTokenKind::Text);
      Begin = At + 1;
      break;
    case TStart::At:
    case TStart::Other:
      if (State.InAsm)
        Emit(At, At + 1, TTokenKind::Text);
      else
        Symbol(At, Ch);
      Begin = At + 1;
      break;
    }
  };
  // A character inside a string or character code; false when it ends
  // the literal and is code.
  const auto InString = [&](int At, char32_t Ch) {
    switch (State.Step) {
    case S::None:
      if (Ch == U'\'')
        State.Step = S::Quote;
      return true;
    case S::Opened:
      State.Step = Ch == U'\'' ? S::Empty : S::None;
      return true;
    case S::Triple:
      State.Step = Ch == U'\'' ? S::Quote : S::None;
      return true;
    case S::Empty:
    case S::Quote:
      if (Ch == U'\'') {
        State.Step = State.Step == S::Empty ? S::Triple : S::None;
        return true;
      }
      break;
    case S::Hash:
      if (IsDigit(Ch))
        State.Step = S::Code;
      else if (Ch == U'$')
        State.Step = S::HashDollar;
      else
        break;
      return true;
    case S::HashDollar:
    case S::HexCode:
      if (IsHexDigit(Ch)) {
        State.Step = S::HexCode;
        return true;
      }
      if (State.Step == S::HashDollar)
        break;
      [[fallthrough]];
    case S::Code:
      if (State.Step == S::Code && IsDigit(Ch))
        return true;
      if (Ch == U'\'') {
        State.Step = S::Opened;
        return true;
      }
      break;
    default:
      break;
    }
    if (Ch == U'#' && State.Step != S::Hash && State.Step != S::HashDollar) {
      State.Step = S::Hash;
      return true;
    }
    EndString(At);
    return false;
  };
  // A character inside a comment, or a multi-line string.
  const auto InComment = [&](int At, char32_t Ch) {
    const auto Close = [&] {
      Emit(Begin, At + 1, EnclosingKind(State));
      State.InBraceComment = State.InParenComment = State.InDirective = State.InMultiString = false;
      State.Step = S::None;
      Begin = At + 1;
    };
    switch (State.Step) {
    case S::BraceOpened:
    case S::ParenOpened:
      State.InDirective = Ch == U'$';
      State.Step = S::None;
      if (State.InDirective)
        return;
      break;
    case S::Star:
      if (Ch == U')') {
        Close();
        return;
      }
      State.Step = S::None;
      break;
    case S::LineStart:
      if (Ch == U' ' || Ch == U'\t')
        return;
      [[fallthrough]];
    case S::OneQuote:
      State.Step = Ch != U'\'' ? S::Content : State.Step == S::LineStart ? S::OneQuote : S::TwoQuotes;
      return;
    case S::TwoQuotes:
      if (Ch == U'\'') {
        Close();
        if (!Plain && !State.InAsm)
          TakeLiteral(State);
        return;
      }
      State.Step = S::Content;
      return;
    default:
      break;
    }
    if (State.InBraceComment && Ch == U'}')
      Close();
    else if (State.InParenComment && Ch == U'*')
      State.Step = S::Star;
  };

  int I = 0;
  for (; I < Length; ++I) {
    if constexpr (Silent) {
      if (Modern && State.Step == S::None && State.Context == TLexContext::None && !State.InAsm &&
          !InCommentOrString(State))
        I = SkipPlainCode(Text, I, Length, State);
      else
        I = NextStateChange<Syntax>(Text, I, Length, State);
      if (I == Length)
        break;
    } else {
      // Inside a token, on to what may change the state or end the run.
      if constexpr (Reaches) {
        if (I > Begin && (InCommentOrString(State) || State.Step == S::Word)) {
          I = std::min(Reach, NextStateChange<Syntax>(Text, I, Length, State));
          if (I == Length)
            break;
        }
      }
      if (Sink.StopBefore(I, I == Begin))
        break;
    }
    const char32_t Ch = Text[I];
    if constexpr (Modern) {
      if (State.InString) {
        if (InString(I, Ch))
          continue;
      } else if (State.InBraceComment || State.InParenComment || State.InLineComment || State.InMultiString) {
        InComment(I, Ch);
        continue;
      } else if (State.Step != S::None) {
        if (GoesOn(Ch))
          continue;
        EndCode(I);
      }
      StartCode(I, Ch);
    } else if (State.InString) {
      if (Ch == U'\'') {
        Flush(I + 1);
        State.InString = false;
        Begin = I + 1;
      }
    } else if (State.InBraceComment || State.InLineComment) {
      if (State.InBraceComment && Ch == U'}') {
        Flush(I + 1);
        State.InBraceComment = false;
        Begin = I + 1;
      }
    } else if (IsOperatorChar(Ch)) {
      Flush(I);
      if (Ch == U'/' && NextIsSlash(I + 1)) {
        State.InLineComment = true;
        Begin = I;
      } else {
        Operator = true;
        Begin = I;
        Flush(I + 1);
        Operator = false;
        Begin = I + 1;
      }
    } else if (IsIdentChar(Ch)) {
      // Runs on to the end of the word; the flush after the loop hands on
      // a word that ends the text.
    } else {
      Flush(I);
      Begin = I;
      if (Ch == U'{') {
        State.InBraceComment = true;
      } else if (Ch == U'\'') {
        State.InString = true;
      } else {
        if (Ch != U' ')
          Flush(I + 1);
        Begin = I + 1;
      }
    }
  }
  const TLexStop Stop{I, Begin};
  if constexpr (Modern) {
    // At the end of the text a token of code is complete, and so is a
    // literal that only what follows could have gone on with; a string
    // still open is the next line's to end. An empty run changes nothing.
    if (I == Length && Length > 0) {
      if (!InCommentOrString(State) && State.Step != S::None)
        EndCode(I);
      else if (State.InString && State.Step != S::None && State.Step != S::Opened && State.Step != S::Triple)
        EndString(I);
    }
    if (InCommentOrString(State))
      Emit(Begin, I, EnclosingKind(State));
    else if (State.Step != S::None)
      Emit(Begin, I, TTokenKind::Text);
  } else {
    Flush(I);
  }
  return Stop;
}

// The state the next line starts in, from the state at the end of a line:
// a line comment ends with its line, and under the Free Pascal and Delphi
// syntax a string too, unless its line ends in the ''' of a multi-line one.
template <TSyntax Syntax = TSyntax::Classic>
TLexState NextLineState(TLexState State)
{
  State.InLineComment = false;
  if constexpr (Syntax == TSyntax::Modern) {
    if (State.InString) {
      State.InString = false;
      State.InMultiString = State.Step == TLexStep::Triple;
    }
    State.Step = State.InMultiString ? TLexStep::LineStart : TLexStep::None;
  }
  return State;
}

// The state after a whole line of bytes.
template <TSyntax Syntax = TSyntax::Classic>
TLexState StateAfterLine(std::string_view Line, TLexState State)
{
  TSilentSink Sink;
  LexLine<Syntax>(reinterpret_cast<const unsigned char*>(Line.data()), static_cast<int>(Line.size()), State, Sink);
  return NextLineState<Syntax>(State);
}

// LexLine for a syntax known only at run time.
template <class TSink, class TChar>
TLexStop LexLineIn(TSyntax Syntax, const TChar* Text, int Length, TLexState& State, TSink& Sink)
{
  return Syntax == TSyntax::Modern ? LexLine<TSyntax::Modern>(Text, Length, State, Sink)
                                   : LexLine<TSyntax::Classic>(Text, Length, State, Sink);
}

inline TLexState StateAfterLineIn(TSyntax Syntax, std::string_view Line, TLexState State)
{
  return Syntax == TSyntax::Modern ? StateAfterLine<TSyntax::Modern>(Line, State)
                                   : StateAfterLine<TSyntax::Classic>(Line, State);
}

#include "page/Routines.h"

#include "page/Lexer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

// The words that shape a unit; every other word is just a word.
enum class TWord : unsigned char {
  Other,
  Asm,
  Begin,
  Case,
  Class,
  Const,
  Constructor,
  Destructor,
  DispInterface,
  End,
  External,
  Finalization,
  Forward,
  Function,
  Generic,
  Implementation,
  Initialization,
  Interface,
  Label,
  Object,
  Of,
  Operator,
  Packed,
  Procedure,
  Record,
  ResourceString,
  ThreadVar,
  Try,
  Type,
  Var,
};

struct TWordEntry {
  std::string_view Text;
  TWord Word;
};

// Sorted, for binary search.
constexpr std::array<TWordEntry, 29> Words = {{
  {"asm", TWord::Asm},
  {"begin", TWord::Begin},
  {"case", TWord::Case},
  {"class", TWord::Class},
  {"const", TWord::Const},
  {"constructor", TWord::Constructor},
  {"destructor", TWord::Destructor},
  {"dispinterface", TWord::DispInterface},
  {"end", TWord::End},
  {"external", TWord::External},
  {"finalization", TWord::Finalization},
  {"forward", TWord::Forward},
  {"function", TWord::Function},
  {"generic", TWord::Generic},
  {"implementation", TWord::Implementation},
  {"initialization", TWord::Initialization},
  {"interface", TWord::Interface},
  {"label", TWord::Label},
  {"object", TWord::Object},
  {"of", TWord::Of},
  {"operator", TWord::Operator},
  {"packed", TWord::Packed},
  {"procedure", TWord::Procedure},
  {"record", TWord::Record},
  {"resourcestring", TWord::ResourceString},
  {"threadvar", TWord::ThreadVar},
  {"try", TWord::Try},
  {"type", TWord::Type},
  {"var", TWord::Var},
}};

constexpr bool ByText(const TWordEntry& A, const TWordEntry& B)
{
  return A.Text < B.Text;
}

static_assert(std::is_sorted(Words.begin(), Words.end(), ByText));

constexpr std::size_t LongestWord = 14;

// For each first letter, the lengths of the words above that start with
// it: most identifiers are ruled out without a look-up.
constexpr std::array<std::uint16_t, 26> LengthsByLetter = [] {
  std::array<std::uint16_t, 26> Lengths{};
  for (const TWordEntry& Entry : Words)
    Lengths[static_cast<std::size_t>(Entry.Text[0] - 'a')] |= static_cast<std::uint16_t>(1u << Entry.Text.size());
  return Lengths;
}();

TWord WordOf(std::string_view Text)
{
  if (Text.size() < 2 || Text.size() > LongestWord)
    return TWord::Other;
  const char First = static_cast<char>(Text[0] | 0x20);
  if (First < 'a' || First > 'z' ||
      (LengthsByLetter[static_cast<std::size_t>(First - 'a')] & (1u << Text.size())) == 0)
    return TWord::Other;
  char Lower[LongestWord];
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const char Ch = Text[I];
    Lower[I] = Ch >= 'A' && Ch <= 'Z' ? static_cast<char>(Ch + 32) : Ch;
  }
  const TWordEntry Key{std::string_view(Lower, Text.size()), TWord::Other};
  const auto Found = std::lower_bound(Words.begin(), Words.end(), Key, ByText);
  return Found != Words.end() && Found->Text == Key.Text ? Found->Word : TWord::Other;
}

// Operators are named by their symbols too: "operator +", "TFoo.:=".
bool IsOperatorSymbol(char Ch)
{
  return IsOperatorChar(static_cast<unsigned char>(Ch)) || Ch == '<' || Ch == '>';
}

bool SameName(std::string_view A, std::string_view B)
{
  return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
    const auto Lower = [](char Ch) { return Ch >= 'A' && Ch <= 'Z' ? static_cast<char>(Ch + 32) : Ch; };
    return Lower(X) == Lower(Y);
  });
}

QString DecodeName(const std::string& Bytes, TTextEncoding Encoding)
{
  if (Encoding == TTextEncoding::Utf8)
    return QString::fromUtf8(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
  QString Result;
  for (const char Byte : Bytes)
    Result += QChar(static_cast<char16_t>(Windows1252ToUnicode(static_cast<unsigned char>(Byte))));
  return Result;
}

// A word, or one character of punctuation or an operator, outside comments
// and strings.
struct TToken {
  std::string_view Text;
  bool IsWord = false;
  TWord Word = TWord::Other;
  int Line = 0;

  bool Is(char Ch) const { return !IsWord && Text[0] == Ch; }
};

// What the blocks that end in "end" and the routines still open are.
enum class TFrameKind : unsigned char {
  // A routine between its heading and its body: its declarations.
  Routine,
  // Statements: a body, or a begin, case or try in one.
  Statements,
  // Assembler: only its "end" counts.
  Asm,
  // A record, class, object or interface declaration.
  Type,
};

struct TFrame {
  TFrameKind Kind;
  int Routine = -1;
  // Right after a routine's heading, where forward and external say that
  // it has no body.
  bool Directives = false;
};

struct THeading {
  std::string Name;
  int Line = 0;
  int Parent = -1;
  bool HasBody = false;
};

// Follows the tokens of a file through its sections, blocks and routine
// headings.
class TRoutineParser {
public:
  explicit TRoutineParser(TLineSpan Span) : FSpan(Span) {}

  void Take(const TToken& Token);
  // Whether every heading up to the span's end is known to have a body or
  // not, and none of them can still start with the next token: their
  // depths hang on it.
  bool SpanDecided() const;
  // The routines whose heading starts on a line of the span.
  std::vector<TRoutine> Routines(TTextEncoding Encoding) const;

private:
  enum class TMode : unsigned char { Normal, Name, Heading, TypeHead };
  enum class TNamePart : unsigned char { Start, AfterWord, AfterDot, Generic, Symbols };
  enum class TTypePart : unsigned char { Start, Parens, AfterParens };

  void TakeNormal(const TToken& Token);
  void TakeName(const TToken& Token);
  void TakeHeading(const TToken& Token);
  void TakeTypeHead(const TToken& Token);
  bool HeadingMayStart() const;
  bool FollowsEquals() const { return FPrevSymbol == '=' || FPrevWord == TWord::Packed; }
  void StartHeading(const TToken& Token);
  void EndName(const TToken& Token);
  void Open(TFrameKind Kind);
  void Close();
  void NewSection(bool Interface);
  void PopFrame();
  bool InSpan(int Line) const { return Line >= FSpan.First && Line <= FSpan.Last; }
  bool UpToSpanEnd(int Line) const { return Line <= FSpan.Last; }
  TFrame* Top() { return FFrames.empty() ? nullptr : &FFrames.back(); }
  const TFrame* Top() const { return FFrames.empty() ? nullptr : &FFrames.back(); }

  TLineSpan FSpan;
  std::vector<THeading> FHeadings;
  std::vector<TFrame> FFrames;
  // The headings up to the span's end whose frames wait for a body.
  int FUndecided = 0;
  bool FInInterface = false;
  TMode FMode = TMode::Normal;
  // The token before the one taken: a symbol, or a word (FPrevSymbol 0).
  char FPrevSymbol = 0;
  TWord FPrevWord = TWord::Other;
  int FPrevLine = 0;
  bool FAtStart = true;
  // The heading being read.
  TNamePart FNamePart = TNamePart::Start;
  bool FOperator = false;
  int FNesting = 0;
  std::string FName;
  int FHeadingLine = 0;
  TTypePart FTypePart = TTypePart::Start;
};

void TRoutineParser::Take(const TToken& Token)
{
  switch (FMode) {
  case TMode::Normal:
    TakeNormal(Token);
    break;
  case TMode::Name:
    TakeName(Token);
    break;
  case TMode::Heading:
    TakeHeading(Token);
    break;
  case TMode::TypeHead:
    TakeTypeHead(Token);
    break;
  }
  FPrevSymbol = Token.IsWord ? 0 : Token.Text[0];
  FPrevWord = Token.Word;
  FPrevLine = Token.Line;
  FAtStart = false;
}

void TRoutineParser::TakeNormal(const TToken& Token)
{
  TFrame* Frame = Top();
  if (Frame && Frame->Kind == TFrameKind::Asm) {
    if (Token.Word == TWord::End)
      Close();
    return;
  }
  switch (Token.Word) {
  case TWord::Procedure:
  case TWord::Function:
  case TWord::Constructor:
  case TWord::Destructor:
  case TWord::Operator:
    if (HeadingMayStart())
      StartHeading(Token);
    break;
  case TWord::Begin:
    Open(TFrameKind::Statements);
    break;
  case TWord::Asm:
    Open(TFrameKind::Asm);
    break;
  case TWord::Case:
  case TWord::Try:
    // A case in a record has no end of its own.
    if (Frame && Frame->Kind == TFrameKind::Statements)
      FFrames.push_back({TFrameKind::Statements});
    break;
  case TWord::Record:
    FFrames.push_back({TFrameKind::Type});
    break;
  case TWord::Interface:
    if (!FollowsEquals()) {
      NewSection(true);
      break;
    }
    [[fallthrough]];
  case TWord::Class:
  case TWord::Object:
  case TWord::DispInterface:
    if (FollowsEquals()) {
      FMode = TMode::TypeHead;
      FTypePart = TTypePart::Start;
    }
    break;
  case TWord::Implementation:
  case TWord::Initialization:
  case TWord::Finalization:
    NewSection(false);
    break;
  case TWord::End:
    Close();
    break;
  case TWord::Forward:
  case TWord::External:
    if (Frame && Frame->Kind == TFrameKind::Routine && Frame->Directives)
      PopFrame();
    break;
  case TWord::Var:
  case TWord::Const:
  case TWord::Type:
  case TWord::Label:
  case TWord::ThreadVar:
  case TWord::ResourceString:
    if (Frame && Frame->Kind == TFrameKind::Routine)
      Frame->Directives = false;
    break;
  default:
    break;
  }
}

// A heading starts where declarations do, not in an interface section nor
// a type, and not after "=" or ":" as a procedural type does. A heading
// after a statement's ";" ends blocks that conditional compilation left
// open, once its name shows that it is not an anonymous routine.
bool TRoutineParser::HeadingMayStart() const
{
  const TFrame* Frame = Top();
  if (Frame && Frame->Kind == TFrameKind::Statements)
    return FPrevSymbol == ';';
  if (Frame ? Frame->Kind != TFrameKind::Routine : FInInterface)
    return false;
  return FAtStart || FPrevSymbol == ';' || FPrevSymbol == ')' || FPrevSymbol == ']' ||
         FPrevWord == TWord::Implementation || FPrevWord == TWord::Class || FPrevWord == TWord::Generic;
}

void TRoutineParser::StartHeading(const TToken& Token)
{
  FMode = TMode::Name;
  FNamePart = TNamePart::Start;
  FOperator = Token.Word == TWord::Operator;
  FName.clear();
  const bool Modified = FPrevWord == TWord::Class || FPrevWord == TWord::Generic;
  FHeadingLine = Modified ? FPrevLine : Token.Line;
}

// The name: words joined by dots, with generic parameters, or an
// operator's symbols.
void TRoutineParser::TakeName(const TToken& Token)
{
  const bool Symbol = !Token.IsWord && FOperator && IsOperatorSymbol(Token.Text[0]);
  switch (FNamePart) {
  case TNamePart::Start:
    if ((Token.IsWord && Token.Word != TWord::Of) || Symbol) {
      FName = Token.Text;
      FNamePart = Token.IsWord ? TNamePart::AfterWord : TNamePart::Symbols;
      return;
    }
    // A procedural type.
    FMode = TMode::Normal;
    TakeNormal(Token);
    return;
  case TNamePart::AfterWord:
    if (Token.Is('.') || Token.Is('<')) {
      FName += Token.Text;
      FNamePart = Token.Is('.') ? TNamePart::AfterDot : TNamePart::Generic;
      FNesting = 1;
      return;
    }
    break;
  case TNamePart::AfterDot:
    if (Token.IsWord || Symbol) {
      FName += Token.Text;
      FNamePart = Token.IsWord ? TNamePart::AfterWord : TNamePart::Symbols;
      return;
    }
    break;
  case TNamePart::Generic:
    if (Token.Is(';') || Token.Is('(') || Token.Is(')'))
      break;
    FName += Token.Is(',') ? std::string_view(", ") : Token.Text;
    FNesting += Token.Is('<') - Token.Is('>');
    if (FNesting == 0)
      FNamePart = TNamePart::AfterWord;
    return;
  case TNamePart::Symbols:
    if (Symbol) {
      FName += Token.Text;
      return;
    }
    break;
  }
  EndName(Token);
}

// A name read; the rest of the heading follows.
void TRoutineParser::EndName(const TToken& Token)
{
  // "operator: TOp;" declares a variable.
  if (FName == ":") {
    FMode = TMode::Normal;
    TakeNormal(Token);
    return;
  }
  // After statements, back to the declarations the heading belongs to.
  while (!FFrames.empty() && FFrames.back().Kind != TFrameKind::Routine)
    PopFrame();
  TFrame* Frame = Top();
  // The same heading again, as conditional compilation gives it: the first
  // had no body.
  if (Frame && !FHeadings[static_cast<std::size_t>(Frame->Routine)].HasBody &&
      SameName(FHeadings[static_cast<std::size_t>(Frame->Routine)].Name, FName)) {
    PopFrame();
    Frame = Top();
  }
  const int Parent = Frame ? Frame->Routine : -1;
  if (Frame)
    Frame->Directives = false;
  FFrames.push_back({TFrameKind::Routine, static_cast<int>(FHeadings.size()), true});
  FUndecided += UpToSpanEnd(FHeadingLine);
  FHeadings.push_back({std::move(FName), FHeadingLine, Parent});
  FMode = TMode::Heading;
  FNesting = 0;
  TakeHeading(Token);
}

// The parameters, result type and the ";" that ends a heading.
void TRoutineParser::TakeHeading(const TToken& Token)
{
  if (Token.IsWord) {
    // A heading without its ";".
    if (FNesting == 0 && (Token.Word == TWord::Begin || Token.Word == TWord::Asm)) {
      FMode = TMode::Normal;
      TakeNormal(Token);
    }
    return;
  }
  if (Token.Is('('))
    ++FNesting;
  else if (Token.Is(')'))
    FNesting = std::max(0, FNesting - 1);
  else if (Token.Is(';') && FNesting == 0)
    FMode = TMode::Normal;
}

// After "= class", "= object" or "= interface": a declaration with an "end",
// unless it is a forward one or a class reference.
void TRoutineParser::TakeTypeHead(const TToken& Token)
{
  switch (FTypePart) {
  case TTypePart::Start:
    if (Token.Is('(')) {
      FTypePart = TTypePart::Parens;
      FNesting = 1;
      return;
    }
    if (Token.Is(';') || Token.Word == TWord::Of) {
      FMode = TMode::Normal;
      return;
    }
    break;
  case TTypePart::Parens:
    FNesting += Token.Is('(') - Token.Is(')');
    if (FNesting == 0)
      FTypePart = TTypePart::AfterParens;
    return;
  case TTypePart::AfterParens:
    if (Token.Is(';')) {
      FMode = TMode::Normal;
      return;
    }
    break;
  }
  FFrames.push_back({TFrameKind::Type});
  FMode = TMode::Normal;
  TakeNormal(Token);
}

// A begin or asm: a routine's body, or a block of statements.
void TRoutineParser::Open(TFrameKind Kind)
{
  TFrame* Frame = Top();
  if (Frame && Frame->Kind == TFrameKind::Routine) {
    THeading& Heading = FHeadings[static_cast<std::size_t>(Frame->Routine)];
    Heading.HasBody = true;
    FUndecided -= UpToSpanEnd(Heading.Line);
    Frame->Kind = Kind;
    return;
  }
  FFrames.push_back({Kind});
}

// An "end": routines still waiting for a body here have none.
void TRoutineParser::Close()
{
  while (!FFrames.empty() && FFrames.back().Kind == TFrameKind::Routine)
    PopFrame();
  if (!FFrames.empty())
    PopFrame();
}

void TRoutineParser::NewSection(bool Interface)
{
  while (!FFrames.empty())
    PopFrame();
  FInInterface = Interface;
}

// A routine's frame that goes while it waits for a body leaves it without.
void TRoutineParser::PopFrame()
{
  const TFrame& Frame = FFrames.back();
  if (Frame.Kind == TFrameKind::Routine)
    FUndecided -= UpToSpanEnd(FHeadings[static_cast<std::size_t>(Frame.Routine)].Line);
  FFrames.pop_back();
}

// A heading's line is that of the "class" or "generic" before it, or of
// its own first word.
bool TRoutineParser::SpanDecided() const
{
  const bool Modifier = FPrevWord == TWord::Class || FPrevWord == TWord::Generic;
  return FUndecided == 0 && !(FMode == TMode::Name && UpToSpanEnd(FHeadingLine)) &&
         !(Modifier && UpToSpanEnd(FPrevLine));
}

// A routine nested in one without a body goes under the nearest one with.
std::vector<TRoutine> TRoutineParser::Routines(TTextEncoding Encoding) const
{
  std::vector<TRoutine> Result;
  // For each heading, its nearest enclosing heading with a body, and the
  // depth it gets.
  std::vector<int> Enclosing(FHeadings.size(), -1);
  std::vector<int> Depths(FHeadings.size(), 0);
  for (std::size_t I = 0; I < FHeadings.size(); ++I) {
    const THeading& Heading = FHeadings[I];
    if (Heading.Parent >= 0) {
      const auto Parent = static_cast<std::size_t>(Heading.Parent);
      Enclosing[I] = FHeadings[Parent].HasBody ? Heading.Parent : Enclosing[Parent];
    }
    if (!Heading.HasBody)
      continue;
    const int Outer = Enclosing[I];
    Depths[I] = Outer < 0 ? 0 : Depths[static_cast<std::size_t>(Outer)] + 1;
    if (InSpan(Heading.Line))
      Result.push_back({DecodeName(Heading.Name, Encoding), Heading.Line, Depths[I]});
  }
  return Result;
}

// Takes the lexer's tokens of one line at a time and hands the parser its
// words and symbols. An underscore (to the classic lexer) or a character
// past ASCII is a token of its own; run on with the word it touches, it
// keeps a name whole. "&name" is a word too.
class TRoutineSink {
public:
  static constexpr bool Silent = false;
  // The parser reads the words itself.
  static constexpr bool Plain = true;

  TRoutineSink(TRoutineParser& Parser, const TSourceLines& Lines) : FParser(Parser), FLines(Lines) {}

  void StartLine(int Line, std::string_view Text)
  {
    FLine = Line;
    FText = Text;
  }
  void EndLine() { FlushWord(); }

  bool StopBefore(int, bool) const { return false; }
  int Reach() const { return std::numeric_limits<int>::max(); }
  char32_t CharAfterLine() const { return FLines.FirstCharAfter(FLine); }
  void Token(int Begin, int End, TTokenKind Kind);

private:
  void FlushWord();

  TRoutineParser& FParser;
  const TSourceLines& FLines;
  int FLine = 0;
  std::string_view FText;
  int FWordBegin = 0;
  int FWordEnd = -1;
};

void TRoutineSink::Token(int Begin, int End, TTokenKind Kind)
{
  const auto First = static_cast<unsigned char>(FText[static_cast<std::size_t>(Begin)]);
  const bool Code = Kind == TTokenKind::Text || Kind == TTokenKind::Operator || Kind == TTokenKind::Keyword ||
                    Kind == TTokenKind::Number;
  const bool Wordish =
    Code && (IsIdentChar(First) || First == '_' || First >= 0x80 || (First == '&' && End - Begin > 1));
  if (Wordish && Begin == FWordEnd) {
    FWordEnd = End;
    return;
  }
  FlushWord();
  if (Wordish) {
    FWordBegin = Begin;
    FWordEnd = End;
  } else if (Code && First > ' ') {
    FParser.Take({FText.substr(static_cast<std::size_t>(Begin), 1), false, TWord::Other, FLine});
  }
}

void TRoutineSink::FlushWord()
{
  if (FWordEnd < 0)
    return;
  const std::string_view Word =
    FText.substr(static_cast<std::size_t>(FWordBegin), static_cast<std::size_t>(FWordEnd - FWordBegin));
  FWordEnd = -1;
  FParser.Take({Word, true, WordOf(Word), FLine});
}

template <TSyntax Syntax>
std::vector<TRoutine> FindRoutinesAs(const TSourceLines& Lines, TLineSpan Span)
{
  TRoutineParser Parser(Span);
  TRoutineSink Sink(Parser, Lines);
  TLexState State;
  for (int I = 0; I < Lines.Count() && (I <= Span.Last || !Parser.SpanDecided()); ++I) {
    const std::string_view Line = Lines.Line(I);
    Sink.StartLine(I, Line);
    LexLine<Syntax>(reinterpret_cast<const unsigned char*>(Line.data()), static_cast<int>(Line.size()), State, Sink);
    Sink.EndLine();
    State = NextLineState<Syntax>(State);
  }
  return Parser.Routines(Lines.Encoding());
}

} // namespace

std::vector<TRoutine> FindRoutines(const TSourceLines& Lines, TSyntax Syntax, TLineSpan Span)
{
  return Syntax == TSyntax::Modern ? FindRoutinesAs<TSyntax::Modern>(Lines, Span)
                                   : FindRoutinesAs<TSyntax::Classic>(Lines, Span);
}

std::vector<TRoutine> FindRoutines(const TSourceLines& Lines, TLineSpan Span)
{
  return FindRoutines(Lines, TSyntax::Classic, Span);
}

/*
 * Decides which words of Pascal code are drawn bold. One word list is turned at compile time into
 * two hash tables, one for each syntax; the classic syntax needs only a look-up, while the other
 * also follows where in a declaration a word stands. For that the lexer hands words, symbols and
 * literals of code, in text order, to TakeWord, TakeSymbol and TakeLiteral, which share the
 * Context, Nesting, Bodies and Prev of one TLexState. PlainWordPrev is a shortcut past TakeWord
 * for runs that draw nothing, and the two must agree on the state they leave.
 */
#include "page/Lexer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {

// What a word is to each syntax.
enum TWordClass : std::uint16_t {
  // A keyword of the classic syntax.
  Classic = 1 << 0,
  // Reserved by Free Pascal (objfpc and delphi modes) or Delphi: always bold.
  Reserved = 1 << 1,
  // Bold in a class or record body.
  Visibility = 1 << 2,
  // Bold in a routine heading's directives.
  RoutineDirective = 1 << 3,
  // Bold in a directive's arguments as well.
  DirectiveArgument = 1 << 4,
  // Bold in a property declaration.
  PropertySpecifier = 1 << 5,
  // Bold after a property's ";".
  PropertyEnd = 1 << 6,
  // Bold between "= class" and the body.
  TypeModifier = 1 << 7,
};

// What a word does to the modifier context.
enum class TRole : unsigned char {
  None,
  Heading,
  Property,
  Class,
  Interface,
  Record,
  Packed,
  Type,
  Of,
  End,
  Asm,
  Section,
  Declarations,
  Generic,
  Specialize,
  Helper,
  For,
};

// Text is in upper case, as look-ups compare it with an upper-cased word. Classes may be 0:
// "generic" and "specialize" are bold through their role alone.
struct TWordEntry {
  std::string_view Text;
  std::uint16_t Classes;
  TRole Role = TRole::None;
};

constexpr std::uint16_t CR = Classic | Reserved;
constexpr std::uint16_t D = RoutineDirective;
using R = TRole;

// One list for both syntaxes, in alphabetical order. The classic syntax
// takes its keywords alone; the other, every word here.
constexpr TWordEntry Words[] = {
  {"ABSTRACT", D | TypeModifier},
  {"ALIAS", D},
  {"AND", CR},
  {"ARRAY", CR},
  {"AS", Reserved},
  {"ASM", CR, R::Asm},
  {"ASSEMBLER", D},
  {"AUTOMATED", Visibility},
  {"BEGIN", CR, R::Declarations},
  {"BITPACKED", Reserved, R::Packed},
  {"CASE", CR},
  {"CDECL", D},
  {"CLASS", CR, R::Class},
  {"COMPILERPROC", D},
  {"CONST", CR, R::Declarations},
  {"CONSTRUCTOR", CR, R::Heading},
  {"CPPDECL", D},
  {"DEFAULT", PropertySpecifier | PropertyEnd},
  {"DEPRECATED", D | PropertyEnd},
  {"DESTRUCTOR", CR, R::Heading},
  {"DISPID", D | PropertySpecifier},
  {"DISPINTERFACE", Reserved, R::Class},
  {"DIV", CR},
  {"DO", CR},
  {"DOWNTO", CR},
  {"DYNAMIC", D},
  {"ELSE", CR},
  {"END", CR, R::End},
  {"EXCEPT", Reserved},
  {"EXPERIMENTAL", D | PropertyEnd},
  {"EXPORT", D},
  {"EXPORTS", CR},
  {"EXTERNAL", D},
  {"FAR", D},
  {"FILE", CR},
  {"FINAL", D},
  {"FINALIZATION", Reserved, R::Section},
  {"FINALLY", Reserved},
  {"FOR", CR, R::For},
  {"FORWARD", D},
  {"FUNCTION", CR, R::Heading},
  {"GENERIC", 0, R::Generic},
  {"GOTO", CR},
  {"HARDFLOAT", D},
  {"HELPER", TypeModifier, R::Helper},
  {"IF", CR},
  {"IMPLEMENTATION", CR, R::Section},
  {"IMPLEMENTS", PropertySpecifier},
  {"IN", CR},
  {"INDEX", DirectiveArgument | PropertySpecifier},
  {"INHERITED", CR},
  {"INITIALIZATION", Reserved, R::Section},
  {"INLINE", Reserved},
  {"INTERFACE", CR, R::Interface},
  {"INTERRUPT", D},
  {"IOCHECK", D},
  {"IS", Reserved},
  {"LABEL", CR, R::Declarations},
  {"LIBRARY", CR},
  {"LOCAL", D},
  {"MESSAGE", D},
  {"MOD", CR},
  {"MS_ABI_CDECL", D},
  {"MS_ABI_DEFAULT", D},
  {"MWPASCAL", D},
  {"NAME", DirectiveArgument},
  {"NEAR", D},
  {"NIL", CR},
  {"NODEFAULT", PropertySpecifier},
  {"NOINLINE", D},
  {"NORETURN", D},
  {"NOSTACKFRAME", D},
  {"NOT", CR},
  {"OBJECT", CR, R::Class},
  {"OF", CR, R::Of},
  {"OLDFPCCALL", D},
  {"ON", Reserved},
  {"OPERATOR", Reserved, R::Heading},
  {"OR", CR},
  {"OTHERWISE", Reserved},
  {"OUT", Reserved},
  {"OVERLOAD", D},
  {"OVERRIDE", Classic | D},
  {"PACKED", CR, R::Packed},
  {"PASCAL", D},
  {"PLATFORM", D | PropertyEnd},
  {"PRIVATE", Classic | Visibility},
  {"PROCEDURE", CR, R::Heading},
  {"PROGRAM", CR},
  {"PROPERTY", CR, R::Property},
  {"PROTECTED", Classic | Visibility},
  {"PUBLIC", Classic | Visibility | D},
  {"PUBLISHED", Classic | Visibility},
  {"RAISE", Reserved},
  {"READ", PropertySpecifier},
  {"READONLY", PropertySpecifier},
  {"RECORD", CR, R::Record},
  {"REGISTER", D},
  {"REINTRODUCE", D},
  {"REPEAT", CR},
  {"RESOURCESTRING", Reserved, R::Declarations},
  {"SAFECALL", D},
  {"SEALED", TypeModifier},
  {"SET", CR},
  {"SHL", CR},
  {"SHR", CR},
  {"SOFTFLOAT", D},
  {"SPECIALIZE", 0, R::Specialize},
  {"STATIC", Classic | D},
  {"STDCALL", D},
  {"STORED", PropertySpecifier},
  {"STRICT", Visibility},
  {"STRING", CR},
  {"SYSCALL", D},
  {"SYSV_ABI_CDECL", D},
  {"THEN", CR},
  {"THREADVAR", Reserved, R::Declarations},
  {"TO", CR},
  {"TRY", Reserved},
  {"TYPE", CR, R::Type},
  {"UNIMPLEMENTED", D | PropertyEnd},
  {"UNIT", CR},
  {"UNTIL", CR},
  {"USES", CR},
  {"VAR", CR, R::Declarations},
  {"VARARGS", D},
  {"VECTORCALL", D},
  {"VIRTUAL", Classic | D},
  {"WEAKEXTERNAL", D},
  {"WHILE", CR},
  {"WINAPI", D},
  {"WITH", CR},
  {"WRITE", PropertySpecifier},
  {"WRITEONLY", PropertySpecifier},
  {"XOR", CR},
};

static_assert(std::is_sorted(std::begin(Words), std::end(Words),
                             [](const TWordEntry& A, const TWordEntry& B) { return A.Text < B.Text; }));
// SlotOf reads the second character, so one letter is too short; the look-ups' buffers hold
// LongestKeyword characters, so more is too long. The bit for length 14 also still fits the 16
// bits of ModernWordLengths.
static_assert(std::all_of(std::begin(Words), std::end(Words), [](const TWordEntry& Entry) {
  return Entry.Text.size() >= 2 && Entry.Text.size() <= LongestKeyword;
}));
static_assert(std::count_if(std::begin(Words), std::end(Words),
                            [](const TWordEntry& Entry) { return (Entry.Classes & Classic) != 0; }) == 59);

// Every word of the text is looked up: a hash table a quarter full finds
// most of them missing at their first slot, where a binary search of the
// list compared six times.
constexpr std::size_t KeywordSlots = 256;
// The other syntax's table holds all the words, about as full.
constexpr std::size_t ModernSlots = 512;

// Upper needs at least two characters. "IF" gives 2 * 61 + 73 * 7 + 70 * 3 + 70 = 913, which is
// slot 145 of 256 and slot 401 of 512.
constexpr std::size_t SlotOf(std::string_view Upper, std::size_t Slots)
{
  return (Upper.size() * 61 + static_cast<unsigned char>(Upper[0]) * 7 + static_cast<unsigned char>(Upper[1]) * 3 +
          static_cast<unsigned char>(Upper.back())) %
         Slots;
}

constexpr std::array<std::string_view, KeywordSlots> KeywordTable = [] {
  std::array<std::string_view, KeywordSlots> Table{};
  for (const TWordEntry& Entry : Words) {
    if ((Entry.Classes & Classic) == 0)
      continue;
    std::size_t Slot = SlotOf(Entry.Text, KeywordSlots);
    // A word whose slot is taken moves to the next free one, round the end of the table. The
    // look-up takes the same steps and stops at an empty slot, so the table must never be full.
    while (!Table[Slot].empty())
      Slot = (Slot + 1) % KeywordSlots;
    Table[Slot] = Entry.Text;
  }
  return Table;
}();

// One more than the index of a word in Words; 0 for an empty slot.
constexpr std::array<std::uint8_t, ModernSlots> ModernTable = [] {
  // The highest value stored is the number of words, which has to fit a byte.
  static_assert(std::size(Words) < 255);
  std::array<std::uint8_t, ModernSlots> Table{};
  for (std::size_t I = 0; I < std::size(Words); ++I) {
    std::size_t Slot = SlotOf(Words[I].Text, ModernSlots);
    while (Table[Slot] != 0)
      Slot = (Slot + 1) % ModernSlots;
    Table[Slot] = static_cast<std::uint8_t>(I + 1);
  }
  return Table;
}();

const TWordEntry* FindModern(std::string_view Upper)
{
  // Keeps SlotOf from reading past a short word. An empty view is also what callers pass for a
  // word that cannot be in the list.
  if (Upper.size() < 2)
    return nullptr;
  for (std::size_t Slot = SlotOf(Upper, ModernSlots); ModernTable[Slot] != 0; Slot = (Slot + 1) % ModernSlots)
    if (Words[ModernTable[Slot] - 1].Text == Upper)
      return &Words[ModernTable[Slot] - 1];
  return nullptr;
}

// A word of at most LongestKeyword ASCII characters, upper-cased; empty
// for any other.
std::string_view UpperWord(std::u32string_view Word, char (&Upper)[LongestKeyword])
{
  if (Word.size() > LongestKeyword)
    return {};
  for (std::size_t I = 0; I < Word.size(); ++I) {
    const char32_t Ch = Word[I];
    if (Ch >= 0x80)
      return {};
    Upper[I] = static_cast<char>(Ch >= U'a' && Ch <= U'z' ? Ch - 32 : Ch);
  }
  // The view points into the caller's buffer and is good only as long as that is.
  return {Upper, Word.size()};
}

void OpenBody(TLexState& State)
{
  State.Context = TLexContext::None;
  State.Bodies = static_cast<unsigned char>(std::min(3, State.Bodies + 1));
}

// The parentheses and brackets of a heading, property or parent list.
void Nest(TLexState& State, char32_t Ch)
{
  // Both ends are bounded: depth past 3 is not counted, and a closing bracket with none open is
  // ignored, so the unsigned count never wraps below 0.
  if (Ch == U'(' || Ch == U'[')
    State.Nesting = static_cast<unsigned char>(std::min(3, State.Nesting + 1));
  else if ((Ch == U')' || Ch == U']') && State.Nesting > 0)
    --State.Nesting;
}

// The context's own rule for a word. Gives whether the word is bold, or
// nothing when the context has ended and the word is an ordinary one.
std::optional<bool> TakeInContext(TLexState& State, std::uint16_t Classes, TRole Role)
{
  using C = TLexContext;
  // Words that do not belong inside a heading or a property at its outer level: meeting one there
  // means the declaration is over, even without its ";".
  const bool Structural = Role == TRole::End || Role == TRole::Heading || Role == TRole::Property ||
                          Role == TRole::Section || (Classes & Visibility) != 0;
  // A break leads to the last two lines, which end the context and leave the word to TakeWord's
  // ordinary rules. A return with a value settles the word here.
  switch (State.Context) {
  case C::None:
    return std::nullopt;
  case C::Heading:
    // Inside parentheses "const" and "var" belong to a parameter, as in "procedure P(const A:
    // Integer)", and the heading goes on; outside them they start a new declaration.
    if (State.Nesting == 0 && (Structural || Role == TRole::Declarations || Role == TRole::Asm))
      break;
    return (Classes & Reserved) != 0;
  case C::Directives:
    // After "procedure P;" the word "virtual" is a directive, while "begin" ends the context and
    // is taken as an ordinary word.
    if ((Classes & RoutineDirective) == 0)
      break;
    State.Context = C::DirectiveArgs;
    return true;
  case C::DirectiveArgs:
    if ((Classes & Reserved) != 0)
      break;
    return (Classes & (RoutineDirective | DirectiveArgument)) != 0;
  case C::PropertyName:
    if (Structural)
      break;
    // The first word is the property's name and stays plain even when it is a specifier: in
    // "property Index: Integer read FIndex" only "read" of the two is bold.
    State.Context = C::Property;
    return false;
  case C::Property:
    if (Structural)
      break;
    // In "property Items[Index: Integer]" the "Index" stands at nesting 1 and is a parameter's
    // name, so specifiers count only outside brackets.
    return (Classes & Reserved) != 0 || (State.Nesting == 0 && (Classes & PropertySpecifier) != 0);
  case C::PropertyEnd:
    if ((Classes & PropertyEnd) == 0)
      break;
    return true;
  case C::TypeHead:
    if (State.Nesting > 0)
      return (Classes & Reserved) != 0;
    if ((Classes & TypeModifier) != 0 || Role == TRole::For)
      return true;
    // "= class of TBase" has no body, so the context ends without one being counted.
    if (Role == TRole::Of) {
      State.Context = C::None;
      return true;
    }
    // Any other word is the first of the body. The body is counted before TakeWord goes on with
    // the word, so that "private" right after "= class" is bold and "end" right after "= record"
    // closes what was just opened.
    OpenBody(State);
    return std::nullopt;
  case C::TypeHeadWeak:
    // "= type helper" goes on like a class head; in "= type Integer" the name ends the context.
    if (Role != TRole::Helper)
      break;
    State.Context = C::TypeHead;
    return true;
  }
  State.Context = C::None;
  return std::nullopt;
}

} // namespace

// "xor" is the one word with X, so that letter's entry is 1 << 3 = 8, and a word with X of any
// length but 3 needs no look-up.
constinit const std::array<std::uint16_t, 26> ModernWordLengths = [] {
  std::array<std::uint16_t, 26> Lengths{};
  for (const TWordEntry& Entry : Words)
    Lengths[static_cast<std::size_t>(Entry.Text[0] - 'A')] |= static_cast<std::uint16_t>(1u << Entry.Text.size());
  return Lengths;
}();

bool IsKeyword(std::u32string_view Word)
{
  // Checked before anything is copied: the buffer holds LongestKeyword characters, and SlotOf
  // needs two.
  if (Word.size() < 2 || Word.size() > LongestKeyword)
    return false;
  char Upper[LongestKeyword];
  for (std::size_t I = 0; I < Word.size(); ++I) {
    const char32_t Ch = Word[I];
    if (Ch >= 0x80)
      return false;
    Upper[I] = static_cast<char>(Ch >= U'a' && Ch <= U'z' ? Ch - 32 : Ch);
  }
  const std::string_view Wanted(Upper, Word.size());
  for (std::size_t Slot = SlotOf(Wanted, KeywordSlots); !KeywordTable[Slot].empty(); Slot = (Slot + 1) % KeywordSlots)
    if (KeywordTable[Slot] == Wanted)
      return true;
  return false;
}

bool IsModernKeyword(std::u32string_view Word)
{
  // Looks at the list alone and knows no context, so "read" gives true even where TakeWord would
  // leave it plain.
  char Upper[LongestKeyword];
  return FindModern(UpperWord(Word, Upper)) != nullptr;
}

std::optional<TLexPrev> PlainWordPrev(const unsigned char* Word, int Size, unsigned char Bodies)
{
  // Word must be no longer than LongestKeyword, as the copy does not check; SkipPlainCode tests
  // the length before it calls.
  char Upper[LongestKeyword];
  for (int I = 0; I < Size; ++I)
    Upper[I] = static_cast<char>(Word[I] >= 'a' && Word[I] <= 'z' ? Word[I] - 32 : Word[I]);
  const TWordEntry* Entry = FindModern(std::string_view(Upper, static_cast<std::size_t>(Size)));
  if (!Entry)
    return TLexPrev::Other;
  if ((Entry->Classes & Visibility) != 0)
    return std::nullopt;
  switch (Entry->Role) {
  case TRole::None:
  case TRole::For:
  case TRole::Helper:
    return TLexPrev::Other;
  case TRole::End:
    // With no body open "end" only sets the token before; with one open it also lowers Bodies,
    // which is left to TakeWord.
    return Bodies == 0 ? std::optional(TLexPrev::Other) : std::nullopt;
  case TRole::Declarations:
    return TLexPrev::DeclStart;
  case TRole::Of:
    return TLexPrev::TypeStart;
  default:
    return std::nullopt;
  }
}

bool TakeWord(TLexState& State, std::string_view Upper, bool Escaped)
{
  // An escaped word gets no entry and so counts as a name, but it still goes through the context:
  // it can be a property's name or the first word of a body.
  const TWordEntry* Entry = Escaped ? nullptr : FindModern(Upper);
  const std::uint16_t Classes = Entry ? Entry->Classes : 0;
  const TRole Role = Entry ? Entry->Role : TRole::None;
  // A type can be named after these, wherever it is.
  const bool Specialized = Role == TRole::Specialize && State.Prev != TLexPrev::Other;
  if (const std::optional<bool> Bold = TakeInContext(State, Classes, Role)) {
    State.Prev = Role == TRole::Of ? TLexPrev::TypeStart : TLexPrev::Other;
    // The context's rule knows "specialize" as a plain word, so its bold is added here: "function
    // F: specialize TList<Integer>" has it after a ":".
    return *Bold || Specialized;
  }

  // From here on the context is None: either there was none, or TakeInContext has just ended it.
  bool Bold = (Classes & Reserved) != 0;
  const bool AfterEquals = State.Prev == TLexPrev::Equals;
  TLexPrev Prev = TLexPrev::Other;
  switch (Role) {
  case TRole::Heading:
    State.Context = TLexContext::Heading;
    State.Nesting = 0;
    break;
  case TRole::Property:
    State.Context = TLexContext::PropertyName;
    State.Nesting = 0;
    break;
  case TRole::Interface:
    // Without "=" before it this is the unit's interface section, which closes any body still
    // counted; after "=" it is a type and is handled like a class.
    if (!AfterEquals) {
      State.Bodies = 0;
      break;
    }
    [[fallthrough]];
  case TRole::Class:
  case TRole::Record:
    // After "=" modifiers may follow, so the body is not open yet. Elsewhere "record", as in "X:
    // record", opens its body at once, and "class", as in "class function", opens none.
    if (AfterEquals) {
      State.Context = TLexContext::TypeHead;
      State.Nesting = 0;
    } else if (Role == TRole::Record) {
      OpenBody(State);
    }
    break;
  case TRole::Packed:
    // Passes the token before on, so that "record" in "= packed record" still sees the "=".
    Prev = State.Prev;
    break;
  case TRole::Type:
    // "= type" may become a type helper; without the "=" the word starts a section of
    // declarations.
    if (AfterEquals)
      State.Context = TLexContext::TypeHeadWeak;
    else
      Prev = TLexPrev::DeclStart;
    break;
  case TRole::Of:
    Prev = TLexPrev::TypeStart;
    break;
  case TRole::End:
    // The "end" of a block of statements comes with no body open and must not take the count below
    // 0.
    if (State.Bodies > 0)
      --State.Bodies;
    break;
  case TRole::Asm:
    // From here the lexer passes no word to TakeWord until an unescaped "end", which clears the
    // flag first.
    State.InAsm = true;
    break;
  case TRole::Section:
    State.Bodies = 0;
    break;
  case TRole::Declarations:
    Prev = TLexPrev::DeclStart;
    break;
  case TRole::Generic:
    // Bold only where a declaration can start, as after "type" or ";"; elsewhere it is a name.
    Bold = State.Prev == TLexPrev::DeclStart;
    break;
  case TRole::Specialize:
    Bold = Specialized;
    break;
  case TRole::None:
  case TRole::Helper:
  case TRole::For:
    break;
  }
  if ((Classes & Visibility) != 0) {
    // Outside a class or record body a word such as "private" is an ordinary name, so this
    // overrides the bold set above.
    Bold = State.Bodies > 0;
    Prev = TLexPrev::DeclStart;
  }
  // Stored last, as the cases above still read the token before this word.
  State.Prev = Prev;
  return Bold;
}

void TakeSymbol(TLexState& State, char32_t Ch)
{
  using C = TLexContext;
  switch (State.Context) {
  case C::None:
    break;
  case C::Heading:
    // The ";" between parameters, as in "P(A: Integer; B: Integer);", comes at nesting 1 and does
    // not end the heading; the last one does.
    if (Ch == U';' && State.Nesting == 0)
      State.Context = C::Directives;
    else
      Nest(State, Ch);
    break;
  case C::Directives:
  case C::PropertyEnd:
    // A further ";" keeps the context, so directives may still follow it.
    if (Ch != U';')
      State.Context = C::None;
    break;
  case C::DirectiveArgs:
    if (Ch == U';')
      State.Context = C::Directives;
    break;
  case C::PropertyName:
  case C::Property:
    State.Context = C::Property;
    if (Ch == U';' && State.Nesting == 0)
      State.Context = C::PropertyEnd;
    else
      Nest(State, Ch);
    break;
  case C::TypeHead:
    // "(" starts the parent list, and ";" makes "TFoo = class;" a declaration without a body. Any
    // other symbol already belongs to the body, such as the "[" before an interface's GUID.
    if (State.Nesting > 0 || Ch == U'(')
      Nest(State, Ch);
    else if (Ch == U';')
      State.Context = C::None;
    else
      OpenBody(State);
    break;
  case C::TypeHeadWeak:
    State.Context = C::None;
    break;
  }
  // The token before is set whatever the context. SkipTable in the header gives the same values
  // for these characters, so a change here has to be made there too.
  switch (Ch) {
  case U';':
    State.Prev = TLexPrev::DeclStart;
    break;
  case U'=':
    State.Prev = TLexPrev::Equals;
    break;
  case U':':
  case U'(':
  case U',':
  case U'<':
  case U'[':
    State.Prev = TLexPrev::TypeStart;
    break;
  default:
    State.Prev = TLexPrev::Other;
    break;
  }
}

void TakeLiteral(TLexState& State)
{
  using C = TLexContext;
  // A directive's argument, such as the 'c' of "external 'c'", leaves its context as it is. Where
  // no literal can follow, the context ends, and right after a type head the literal counts as the
  // start of the body.
  if (State.Context == C::Directives || State.Context == C::PropertyEnd || State.Context == C::TypeHeadWeak)
    State.Context = C::None;
  else if (State.Context == C::PropertyName)
    State.Context = C::Property;
  else if (State.Context == C::TypeHead && State.Nesting == 0)
    OpenBody(State);
  State.Prev = TLexPrev::Other;
}

#include "page/Lexer.h"

#include <algorithm>
#include <array>

namespace {

// In alphabetical order.
constexpr std::array<std::string_view, 59> Keywords = {
  "AND", "ARRAY", "ASM", "BEGIN", "CASE", "CLASS", "CONST", "CONSTRUCTOR", "DESTRUCTOR",
  "DIV", "DO", "DOWNTO", "ELSE", "END", "EXPORTS", "FILE", "FOR", "FUNCTION", "GOTO", "IF",
  "IMPLEMENTATION", "IN", "INHERITED", "INTERFACE", "LABEL", "LIBRARY", "MOD", "NIL", "NOT",
  "OBJECT", "OF", "OR", "OVERRIDE", "PACKED", "PRIVATE", "PROCEDURE", "PROGRAM", "PROPERTY",
  "PROTECTED", "PUBLIC", "PUBLISHED", "RECORD", "REPEAT", "SET", "SHL", "SHR", "STATIC",
  "STRING", "THEN", "TO", "TYPE", "UNIT", "UNTIL", "USES", "VAR", "VIRTUAL", "WHILE", "WITH",
  "XOR",
};

static_assert(std::all_of(Keywords.begin(), Keywords.end(), [](std::string_view Word) {
  return Word.size() >= 2 && Word.size() <= LongestKeyword;
}));

// Every word of the text is looked up: a hash table a quarter full finds
// most of them missing at their first slot, where a binary search of the
// list compared six times.
constexpr std::size_t KeywordSlots = 256;

constexpr std::size_t SlotOf(std::string_view Upper)
{
  return (Upper.size() * 61 + static_cast<unsigned char>(Upper[0]) * 7 + static_cast<unsigned char>(Upper[1]) * 3 +
          static_cast<unsigned char>(Upper.back())) %
         KeywordSlots;
}

constexpr std::array<std::string_view, KeywordSlots> KeywordTable = [] {
  std::array<std::string_view, KeywordSlots> Table{};
  for (const std::string_view Word : Keywords) {
    std::size_t Slot = SlotOf(Word);
    while (!Table[Slot].empty())
      Slot = (Slot + 1) % KeywordSlots;
    Table[Slot] = Word;
  }
  return Table;
}();

} // namespace

bool IsKeyword(std::u32string_view Word)
{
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
  for (std::size_t Slot = SlotOf(Wanted); !KeywordTable[Slot].empty(); Slot = (Slot + 1) % KeywordSlots)
    if (KeywordTable[Slot] == Wanted)
      return true;
  return false;
}

#include "page/Lexer.h"

#include <algorithm>
#include <array>

namespace {

// Sorted, for binary search.
constexpr std::array<std::string_view, 59> Keywords = {
  "AND", "ARRAY", "ASM", "BEGIN", "CASE", "CLASS", "CONST", "CONSTRUCTOR", "DESTRUCTOR",
  "DIV", "DO", "DOWNTO", "ELSE", "END", "EXPORTS", "FILE", "FOR", "FUNCTION", "GOTO", "IF",
  "IMPLEMENTATION", "IN", "INHERITED", "INTERFACE", "LABEL", "LIBRARY", "MOD", "NIL", "NOT",
  "OBJECT", "OF", "OR", "OVERRIDE", "PACKED", "PRIVATE", "PROCEDURE", "PROGRAM", "PROPERTY",
  "PROTECTED", "PUBLIC", "PUBLISHED", "RECORD", "REPEAT", "SET", "SHL", "SHR", "STATIC",
  "STRING", "THEN", "TO", "TYPE", "UNIT", "UNTIL", "USES", "VAR", "VIRTUAL", "WHILE", "WITH",
  "XOR",
};

static_assert(std::is_sorted(Keywords.begin(), Keywords.end()));
static_assert(std::all_of(Keywords.begin(), Keywords.end(),
                          [](std::string_view Word) { return Word.size() <= LongestKeyword; }));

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
  return std::binary_search(Keywords.begin(), Keywords.end(), std::string_view(Upper, Word.size()));
}

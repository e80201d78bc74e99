#include "page/Looks.h"

#include <array>

namespace {

// In the order of TTokenKind.
constexpr std::array<TTokenLook, 6> Looks = {{
  {clBlack, 0},                      // Text
  {clBlack, fsBold},                 // Keyword
  {TColor{0x8000FF}, 0},             // Operator
  {clBlue, 0},                       // String
  {clGray, fsItalic},                // BraceComment
  {clRed, fsItalic},                 // LineComment
}};

} // namespace

TTokenLook LookOf(TTokenKind Kind)
{
  return Looks[static_cast<std::size_t>(Kind)];
}

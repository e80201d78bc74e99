/*
 * Gives the colour and style a token kind is drawn in, from a constant table with one row a kind
 * and one half each for colour and monochrome.
 */
#include "page/Looks.h"

#include <array>

namespace {

struct TLookPair {
  TTokenLook Colour;
  TTokenLook Monochrome;
};

// In the order of TTokenKind.
constexpr std::array<TLookPair, 8> Looks = {{
  {{clBlack, 0}, {clBlack, 0}},                       // Text
  {{clBlack, fsBold}, {clBlack, fsBold}},             // Keyword
  {{TColor{0x8000FF}, 0}, {clBlack, 0}},              // Operator
  {{clBlue, 0}, {clBlack, 0}},                        // String
  {{clGray, fsItalic}, {clGray, fsItalic}},           // BraceComment
  {{clRed, fsItalic}, {clGray, fsItalic}},            // LineComment
  {{TColor{0x008000}, 0}, {clGray, 0}},               // Directive
  {{TColor{0x800000}, 0}, {clBlack, 0}},              // Number
}};

} // namespace

TTokenLook LookOf(TTokenKind Kind, bool Monochrome)
{
  // The kind's number is the row, with no range check: a kind added to TTokenKind needs a row at
  // the same place.
  const TLookPair& Pair = Looks[static_cast<std::size_t>(Kind)];
  return Monochrome ? Pair.Monochrome : Pair.Colour;
}

TColor GutterColorOf(bool Monochrome)
{
  return Monochrome ? clBlack : clMaroon;
}

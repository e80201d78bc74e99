#include "platform/CharCells.h"

#include <unicode/uchar.h>

int CellsOf(char32_t Ch)
{
  // Below the combining marks every character is one cell.
  if (Ch < 0x300)
    return 1;
  const auto Code = static_cast<UChar32>(Ch);
  const auto Category = static_cast<UCharCategory>(u_charType(Code));
  if (Category == U_NON_SPACING_MARK || Category == U_ENCLOSING_MARK)
    return 0;
  // Zero-width spaces and joiners, the word joiner and the byte order mark;
  // the medial and final jamo that make up a hangul syllable with the
  // letter before them.
  if ((Ch >= 0x200B && Ch <= 0x200F) || (Ch >= 0x2060 && Ch <= 0x2064) || Ch == 0xFEFF ||
      (Ch >= 0x1160 && Ch <= 0x11FF))
    return 0;
  const auto Width = static_cast<UEastAsianWidth>(u_getIntPropertyValue(Code, UCHAR_EAST_ASIAN_WIDTH));
  if (Width == U_EA_WIDE || Width == U_EA_FULLWIDTH || u_hasBinaryProperty(Code, UCHAR_EMOJI_PRESENTATION))
    return 2;
  return 1;
}

#pragma once

// The cells a character of a UTF-8 text takes on the page's grid: two for
// a character of East Asian width Wide or Fullwidth (CJK ideographs, kana,
// hangul, fullwidth forms) and for an emoji of emoji presentation, none
// for a combining mark or a zero-width character, which sits on the
// character before it, and one for every other. Text read as 8-bit takes
// one cell a character and never asks.
int CellsOf(char32_t Ch);

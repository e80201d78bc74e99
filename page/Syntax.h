#pragma once

// The Pascal a file is read as: the classic rules the program always had,
// or Free Pascal's and Delphi's.
enum class TSyntax : unsigned char { Classic, Modern };

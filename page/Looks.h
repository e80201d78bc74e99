#pragma once

#include "page/Lexer.h"
#include "platform/Color.h"
#include "platform/Font.h"

// How each kind of token is drawn.
struct TTokenLook {
  TColor Color;
  TFontStyles Style;
};

// In black and white, the styles alone keep the structure.
TTokenLook LookOf(TTokenKind Kind, bool Monochrome);

// The colour of the line numbers.
TColor GutterColorOf(bool Monochrome);

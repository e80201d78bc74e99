#pragma once

#include "page/Lexer.h"
#include "platform/Color.h"
#include "platform/Font.h"

// How each kind of token is drawn.
struct TTokenLook {
  TColor Color;
  TFontStyles Style;
};

TTokenLook LookOf(TTokenKind Kind);

#pragma once

#include <QString>

// Sets up the fonts before Qt first reads them.
struct TFontSetup {
  TFontSetup();
};

// Why no text can be drawn, once the application object exists: empty
// when fontconfig finds a font to draw with.
QString MissingFontsProblem();

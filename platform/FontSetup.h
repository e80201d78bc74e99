#pragma once

// Sets up the fonts before Qt first reads them.
struct TFontSetup {
  TFontSetup();
};

#pragma once

#include "platform/Canvas.h"
#include "platform/Color.h"
#include "platform/Font.h"

#include <QString>

// A band across the page: the header (file name and page indicator) or the
// footer (time of printing).
struct TBand {
  TFont Font;
  bool Show = true;
  QString Text;
  TColor Color;
};

// Measured in the band's own font on Canvas.
int BandHeight(const TBand& Band, TCanvas& Canvas);

// The font of the page indicator: the band's, half its size.
TFont PageIndicatorFont(const TBand& Band);

// Draws a shown band at Top, Width wide; a page number above 0 adds the
// page indicator "Page p/m". In black and white the band has no fill and
// black text: its rules alone part it from the page.
void DrawBand(TCanvas& Canvas, const TBand& Band, int Top, int Width, int PageNumber, int PageCount,
              bool Monochrome = false);

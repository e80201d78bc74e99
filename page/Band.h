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

// Text as wide as Room at most on Canvas, in its font: the whole text when
// it fits, else cut from the left, "…" and as many of a path's last
// folders and name as fit ("…/compiler/aasmtai.pas"), or the end of the
// name alone, never inside a character; "…" alone, or nothing, when Room
// holds no more.
QString CutFromLeft(TCanvas& Canvas, const QString& Text, int Room);

// Draws a shown band at Top, Width wide; a page number above 0 adds the
// page indicator "Page p/m", and the text then ends before it, cut from
// the left where it is too long. In black and white the band has no fill
// and black text: its rules alone part it from the page.
void DrawBand(TCanvas& Canvas, const TBand& Band, int Top, int Width, int PageNumber, int PageCount,
              bool Monochrome = false);

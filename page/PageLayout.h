#pragma once

#include "page/Band.h"
#include "page/PageOptions.h"
#include "page/RowIndex.h"
#include "page/SourceText.h"
#include "platform/Canvas.h"

#include <cstdint>

// The page grid of one canvas: what a layout computes and page drawing
// reads.
struct TPageLayout {
  int FPageHeight = 0;
  int FPageWidth = 0;
  int FBodyTop = 0;
  int FBodyBottom = 0;
  int FCellWidth = 0;
  int FLineHeight = 0;
  int FLinesPerPage = 1;
  int FPageCount = 1;
  int FHeaderTop = 0;
  int FFooterTop = 0;
  // The rows the lines take; pages hold FLinesPerPage rows.
  TRowIndex FRows;

  // The page of a row of the grid (from 0).
  int PageOfRow(std::int64_t Row) const;
};

// The area pages are laid out in. Wrapped rows end at TextWidth, where
// the text can be seen: on screen, at the scroll bar that lies over the
// page's right edge.
struct TPageArea {
  int Width = 0;
  int Height = 0;
  int TextWidth = 0;
};

// The columns of the line-number gutter.
constexpr int GutterColumns = 8;

// Lays Text out on pages of Area with the bands and options, measured on
// Canvas (whose font it leaves at the source font). With wrapping it sets
// the text finding its resume points for the tab width.
TPageLayout LayOutPages(TSourceText& Text, const TPageOptions& Options, const TBand& Header, const TBand& Footer,
                        const TPageArea& Area, TCanvas& Canvas);
// The same grid without the resume points that drawing wrapped lines
// needs: enough to count pages.
TPageLayout LayOutLines(const TSourceLines& Lines, const TPageOptions& Options, const TBand& Header,
                        const TBand& Footer, const TPageArea& Area, TCanvas& Canvas);

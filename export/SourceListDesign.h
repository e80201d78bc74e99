#pragma once

#include "page/Band.h"
#include "page/PageOptions.h"
#include "platform/Color.h"

// The page as the main window's source list is designed: the source font
// and gutter, the bands, the panel colour.
struct TPageDesign {
  TPageOptions Options;
  TBand Header;
  TBand Footer;
  TColor Color;
};

TPageDesign DesignedPage();

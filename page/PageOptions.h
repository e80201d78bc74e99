#pragma once

#include "page/Syntax.h"
#include "platform/Font.h"

#include <algorithm>
#include <cstdint>

// How the source text is set on a page: the same for the window, the
// settings, the export and printing.
struct TPageOptions {
  TFont SourceFont;
  bool ShowLineNumbers = false;
  // A tab advances to the next multiple of TabWidth cells, counted from the
  // first text column.
  int TabWidth = 1;
  // Long lines go on over the following rows instead of past the edge.
  bool Wrap = false;
  // For paper only: black text and rules, grey comments, bands without
  // fill, so that a laser printer does not dither colours.
  bool Monochrome = false;
  // How the text is read: which words are keywords, what a comment is.
  TSyntax Syntax = TSyntax::Classic;
};

constexpr int MinTabWidth = 1;
constexpr int MaxTabWidth = 16;

constexpr int ClampTabWidth(int Value)
{
  return std::clamp(Value, MinTabWidth, MaxTabWidth);
}

// The cells a tab takes at Column.
constexpr int TabCells(std::int64_t Column, int TabWidth)
{
  return TabWidth - static_cast<int>(Column % TabWidth);
}

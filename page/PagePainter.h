#pragma once

#include "page/Band.h"
#include "page/Columns.h"
#include "page/PageLayout.h"
#include "page/PageOptions.h"
#include "page/SourceText.h"
#include "platform/Canvas.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Cells of a line marked on the screen only (the found text), from the
// line's first text column.
struct TLineMark {
  int Line;
  std::int64_t FirstCell;
  std::int64_t EndCell;
};

// What a page shows besides the text and the bands as they are.
struct TPageExtras {
  // The footer's text, the time of printing.
  QString FooterText;
  std::optional<TLineMark> Match;
};

// The footer text for now.
QString PrintedNow();

// Draws the pages of one text, laid out, on a canvas. It holds no state
// between pages that a page shows: any page, in any order, looks the same.
class TPagePainter {
public:
  // How far past the right edge a token that the edge cuts is drawn, in
  // characters: further than any margin reaches (some 85 cm at the
  // smallest font size, 1 point), and further than any keyword, so that
  // the token looks as it would drawn whole. A line of one token costs
  // no more than its drawn part.
  static constexpr std::size_t MarginChars = 4096;

  TPagePainter(TCanvas& Canvas, const TSourceText& Text, const TPageOptions& Options, const TBand& Header,
               const TBand& Footer, const TPageLayout& Layout);

  void DrawPage(int Page, const TPageExtras& Extras);
  // Row is the page row the line starts on (from 1); with wrapping it may
  // start on an earlier page (Row below 1) and go on past this one.
  void DrawLine(int LineNumber, int Row, const std::optional<TLineMark>& Match = std::nullopt);

private:
  friend struct TDrawingSink;

  QStringView GutterNumber(int LineNumber);
  void DrawGutter(int LineNumber, int Row);
  void DrawToken(int Column, std::u32string_view Token, TTokenKind Kind);
  void DrawWrapped(std::int64_t Cell, QStringView Text);
  void DrawByCells(std::int64_t Cell, QStringView Text);
  void DrawRun(std::int64_t Cell, QStringView Text);
  void DrawCluster(std::int64_t Cell, QStringView Text);
  void DrawMatch(const TLineMark& Match);
  int RowTop(std::int64_t Row) const;
  int EdgeColumn() const;
  TResumePoint DrawStart(int LineIndex, int Row) const;
  void DecodeDrawnPart(int LineIndex, const TResumePoint& Start, const TLexBounds& Bounds);

  TCanvas& FCanvas;
  const TSourceText& FText;
  const TPageOptions& FOptions;
  const TBand& FHeader;
  const TBand& FFooter;
  const TPageLayout& FLayout;

  // The line being drawn: its first page row and first text column.
  int FRow = 0;
  int FTextColumn = 0;
  // The characters lexed, from the point where lexing started, and their
  // columns.
  std::u32string FLineText;
  TCharColumns FColumns;
  QString FTokenText;
  QString FGutterText;
};

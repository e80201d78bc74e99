#pragma once

#include "page/Band.h"
#include "platform/Canvas.h"

#include <QRect>
#include <QString>
#include <vector>

// A file as the contents list it: where it starts in the document and how
// many pages it takes.
struct TContentsEntry {
  QString Path;
  // The sheet of the document it starts on, from 1, the contents' sheets
  // counted: its first page when pages go one a sheet.
  int FirstPage = 0;
  int PageCount = 0;
};

// What a contents page shows besides its entries.
struct TContentsHeading {
  QString Title;
  QString Date;
  // The footer's text, the time of printing.
  QString FooterText;
};

// An entry's line on a contents page, for a link to its first page.
struct TContentsLine {
  int Entry;
  QRect Area;
};

// The pages that open a document of several files: "Contents" in the
// header band, the title and the date over the list, then a line a file
// with its path, first page and page count, in the bands' fonts.
class TContentsPages {
public:
  // BySheet: the entries' first column counts sheets, several pages a sheet.
  TContentsPages(TCanvas& Canvas, const TBand& Header, const TBand& Footer, int Width, int Height, bool Monochrome,
                 bool BySheet);

  // The pages that list Entries entries.
  int PageCount(int Entries) const;
  // Draws page Page (from 1) of the contents of Entries; gives the lines
  // it drew.
  std::vector<TContentsLine> DrawPage(int Page, const TContentsHeading& Heading,
                                      const std::vector<TContentsEntry>& Entries);

private:
  int FirstEntryOf(int Page) const;
  int RowTop(int Row) const;
  void DrawRow(int Row, const QString& Path, const QString& First, const QString& Count);
  QString Elided(const QString& Text, int Width);

  TCanvas& FCanvas;
  TBand FHeader;
  TBand FFooter;
  int FWidth;
  int FHeight;
  bool FMonochrome;
  QString FFirstLabel;
  int FBodyTop = 0;
  int FRowHeight = 1;
  int FRows = 1;
  // Where the text starts, where the path ends and where the number
  // columns end, right-aligned.
  int FLeft = 0;
  int FPathRight = 0;
  int FFirstRight = 0;
  int FCountRight = 0;
};

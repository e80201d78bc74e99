#pragma once

#include "tests/support/RecordingCanvas.h"
#include "view/SourceList.h"

#include <QString>
#include <QStringList>

// A source list whose page engine draws on a recording canvas, with the
// protected parts opened up for tests.
class TTestSourceList : public TSourceList {
public:
  TTestSourceList() { SetControlCanvas(&Canvas); }

  TRecordingCanvas Canvas;
  int Paints = 0;

  using TPageLayout::FBodyBottom;
  using TPageLayout::FBodyTop;
  using TPageLayout::FCellWidth;
  using TPageLayout::FLineHeight;
  using TPageLayout::FLinesPerPage;
  using TPageLayout::FPageCount;
  using TPageLayout::FPageHeight;
  using TPageLayout::FPageWidth;
  using TSourceList::DrawPage;
  using TSourceList::FLayoutValid;
  using TSourceList::FLineLimits;
  using TSourceList::UpdateLayout;

  // Cells 10 wide and rows 15 high with no bands: row r at y = 15 r - 7,
  // column c at x = 10 c.
  void UseCellGrid();
  // Loads Text as if it were a file's content.
  void LoadText(const QByteArray& Text);
  // Lays out a page of the given size.
  void LayOut(int Width, int Height);
  // The text calls of one freshly drawn page.
  QStringList PageTexts(int Page);

protected:
  void Paint() override
  {
    ++Paints;
    TSourceList::Paint();
  }
};

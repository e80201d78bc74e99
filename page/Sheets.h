#pragma once

#include "platform/Printer.h"

#include <QPageLayout>
#include <QRect>
#include <QSize>
#include <vector>

// Whether a printer prints both sides of a sheet, and along which edge the
// sheet turns.
enum class TDuplex { None, LongEdge, ShortEdge };

// How pages go on paper.
struct TSheetOptions {
  // 1, 2 (side by side on a landscape sheet) or 4 (two by two).
  int PagesPerSheet = 1;
  TDuplex Duplex = TDuplex::None;

  // Whether a print queue should get a file as one job: a job a page would
  // put every page on a sheet of its own.
  bool NeedOneJob() const { return PagesPerSheet > 1 || Duplex != TDuplex::None; }
};

// Two pages a sheet lie side by side on a sheet turned on its side.
inline QPageLayout::Orientation SheetOrientation(const TSheetOptions& Options)
{
  return Options.PagesPerSheet == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Whether Count pages a sheet can be printed.
constexpr bool PagesPerSheetAllowed(int Count)
{
  return Count == 1 || Count == 2 || Count == 4;
}

// The sheets a file of Pages pages takes before the next file starts: an
// even number when both sides are printed.
int SheetsOf(const TSheetOptions& Options, int Pages);

// Where each of PagesPerSheet pages of Page size goes on a sheet whose
// printable area is Sheet (both in the sheet's device pixels): two along
// the sheet's longer side, four two by two, left to right, then top to
// bottom, each page scaled whole to fit its cell and
// centred in it, a narrow gutter between cells, and cut off at the cell's
// edge. One page a sheet is drawn as it is.
std::vector<TPlacement> SheetCells(int PagesPerSheet, QSize Sheet, QSize Page);

// A printer of pages over a printer of sheets: page drawing sees a page of
// Page size, and each page goes into the next cell of the sheet, or of a
// new one. Several files in one document each start on a new sheet, and on
// the front of one when both sides are printed.
class TSheetPrinter : public TPrinter {
public:
  // Sheets has its paper and orientation set.
  TSheetPrinter(TPrinter& Sheets, const TSheetOptions& Options, QSize Page);

  int PageWidth() override { return FPage.width(); }
  int PageHeight() override { return FPage.height(); }
  TCanvas& Canvas() override { return FSheets.Canvas(); }
  bool Printing() const override { return FSheets.Printing(); }
  bool ToFile() const override { return FSheets.ToFile(); }
  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;

  // Starts the next file of the document being printed.
  void NextFile();
  // Both sides printed, what is put after the sheets begun so far starts
  // on a front: after an odd number of them, the next is left blank.
  void EvenOut();
  // Where Area of the page being drawn lies on its sheet.
  QRect OnSheet(const QRect& Area) const;

private:
  void NextSheet();
  void PlaceCell();

  TPrinter& FSheets;
  TSheetOptions FOptions;
  QSize FPage;
  std::vector<TPlacement> FCells;
  // The cell being drawn, and the sheets begun in this document.
  std::size_t FCell = 0;
  int FSheetCount = 0;
};

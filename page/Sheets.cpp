/*
 * Lays pages out in scaled cells on printed sheets and counts the sheets for two-sided printing.
 * The cells are worked out once, in the constructor; NewPage then steps through them and starts a
 * new sheet when they run out. BeginDoc, which NextFile calls when nothing is printing, sets the
 * counts that the later calls build on.
 */
#include "page/Sheets.h"

#include <algorithm>
#include <cmath>

std::vector<TPlacement> SheetCells(int PagesPerSheet, QSize Sheet, QSize Page)
{
  // An empty page would make the scale below divide by zero.
  if (PagesPerSheet <= 1 || Page.isEmpty())
    return {TPlacement{}};
  // About 5 mm on A4, whichever way it lies.
  const int Gutter = std::max(Sheet.width(), Sheet.height()) / 60;
  // Two pages share the sheet's longer side; four go two by two.
  const int Columns = PagesPerSheet == 2 && Sheet.width() < Sheet.height() ? 1 : 2;
  const int Rows = PagesPerSheet / Columns;
  // Gutters lie only between cells: a sheet 6000 wide with two columns and a gutter of 100 gives
  // cells of 2950.
  const int CellWidth = std::max(1, (Sheet.width() - (Columns - 1) * Gutter) / Columns);
  const int CellHeight = std::max(1, (Sheet.height() - (Rows - 1) * Gutter) / Rows);
  // The smaller ratio lets the whole page fit with its proportions kept; the slack in the other
  // direction is split evenly below.
  const double Scale = std::min(static_cast<double>(CellWidth) / Page.width(),
                                static_cast<double>(CellHeight) / Page.height());
  std::vector<TPlacement> Cells;
  for (int Row = 0; Row < Rows; ++Row)
    for (int Column = 0; Column < Columns; ++Column) {
      const QRect Cell(Column * (CellWidth + Gutter), Row * (CellHeight + Gutter), CellWidth, CellHeight);
      const double X = Cell.x() + std::floor((CellWidth - Page.width() * Scale) / 2);
      const double Y = Cell.y() + std::floor((CellHeight - Page.height() * Scale) / 2);
      Cells.push_back({Scale, X, Y, Cell});
    }
  return Cells;
}

int SheetsOf(const TSheetOptions& Options, int Pages)
{
  const int PerSheet = std::max(1, Options.PagesPerSheet);
  // Rounds up, and no pages count as one: 9 pages at 4 a sheet give (9 + 3) / 4 = 3 sheets, or 4
  // when both sides are printed.
  const int Sheets = (std::max(1, Pages) + PerSheet - 1) / PerSheet;
  return Options.Duplex == TDuplex::None ? Sheets : Sheets + Sheets % 2;
}

TSheetPrinter::TSheetPrinter(TPrinter& Sheets, const TSheetOptions& Options, QSize Page)
  : FSheets(Sheets), FOptions(Options), FPage(Page),
    FCells(SheetCells(Options.PagesPerSheet, {Sheets.PageWidth(), Sheets.PageHeight()}, Page))
{
}

void TSheetPrinter::BeginDoc()
{
  FSheets.BeginDoc();
  FSheetCount = 1;
  FCell = 0;
  PlaceCell();
}

void TSheetPrinter::NewPage()
{
  if (++FCell < FCells.size()) {
    PlaceCell();
    return;
  }
  NextSheet();
}

void TSheetPrinter::EndDoc()
{
  FSheets.EndDoc();
}

void TSheetPrinter::Abort()
{
  FSheets.Abort();
}

// Both sides printed, a file starts on the front of a sheet: after an odd
// number of sheets, one is left blank.
void TSheetPrinter::NextFile()
{
  if (!FSheets.Printing()) {
    BeginDoc();
    return;
  }
  EvenOut();
  NextSheet();
}

void TSheetPrinter::EvenOut()
{
  // The blank sheet is counted too: after 3 sheets it is the 4th, and the next file starts on the
  // 5th.
  if (FOptions.Duplex != TDuplex::None && FSheetCount % 2 == 1) {
    FSheets.NewPage();
    ++FSheetCount;
  }
}

void TSheetPrinter::NextSheet()
{
  FSheets.NewPage();
  ++FSheetCount;
  FCell = 0;
  PlaceCell();
}

QRect TSheetPrinter::OnSheet(const QRect& Area) const
{
  const TPlacement& Cell = FCells[FCell];
  const auto At = [&](double Value, double Offset) { return static_cast<int>(std::lround(Value * Cell.Scale + Offset)); };
  return QRect(QPoint(At(Area.left(), Cell.X), At(Area.top(), Cell.Y)),
               QPoint(At(Area.right(), Cell.X), At(Area.bottom(), Cell.Y)));
}

// One page a sheet is drawn as it is: nothing is written for it.
void TSheetPrinter::PlaceCell()
{
  if (!FCells[FCell].IsIdentity())
    FSheets.Canvas().Place(FCells[FCell]);
}

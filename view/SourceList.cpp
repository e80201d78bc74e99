// The source list control: loading, properties, painting and paging.
#include "view/SourceList.h"

#include "platform/Exceptions.h"
#include "platform/FileName.h"
#include "platform/MessageBox.h"
#include "platform/PrintDialog.h"
#include "platform/PrintServerWatch.h"
#include "platform/QtPrinter.h"
#include "platform/ScopeExit.h"
#include "platform/TextFile.h"
#include "page/PagePainter.h"
#include "page/Sheets.h"
#include "page/SourceFile.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

TSourceList::TSourceList(QWidget* Owner)
  : QFrame(Owner),
    FHeader(std::make_unique<THeader>(this, clSilver)),
    FFooter(std::make_unique<THeader>(this, RGBToColor(255, 255, 128))),
    FScrollBar(new QScrollBar(Qt::Vertical, this)),
    FColor(0xF5F5F5),
    FControlCanvas(this, QStringLiteral("Canvas does not allow drawing"))
{
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setFocusPolicy(Qt::StrongFocus);
  // Paint fills the whole contents rectangle itself, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  FOptions.SourceFont.Name = QStringLiteral("Courier new");
  FOptions.SourceFont.Size = 7;
  // The bar's value is the current page, counted from 1, and no other field holds it. Its maximum
  // follows the page count in UpdateLayout.
  FScrollBar->setRange(1, 1);
  FScrollBar->setSingleStep(1);
  FScrollBar->setPageStep(1);
  // Without focus on the bar, the paging keys keep reaching keyPressEvent here.
  FScrollBar->setFocusPolicy(Qt::NoFocus);
  connect(FScrollBar, &QScrollBar::valueChanged, this, &TSourceList::ScrollBarChange);
  Clear();
}

TSourceList::~TSourceList() = default;

void TSourceList::Clear()
{
  FText = TSourceText();
  FShownFileName.clear();
}

void TSourceList::LoadFile()
{
  if (FileFound())
    ShowLines(ReadSourceFile(FFileName, FLineLimits), FFileName);
}

void TSourceList::LoadFile(TReadAhead& Ahead)
{
  // Lines read ahead serve only if they come from the same file name and the line limits are the
  // default ones; otherwise the file is read here.
  if (Ahead.FileName() != FFileName || FLineLimits != TLineLimits())
    LoadFile();
  else if (FileFound())
    ShowLines(Ahead.Take(), FFileName);
}

// Says so when the file to load is not there, with its name and the
// system's reason under the designed words. The lines are read into new
// storage and swapped in only once everything has succeeded, so a failed
// load leaves the view as it was.
bool TSourceList::FileFound() const
{
  const TFileKind Kind = FileKind(FFileName);
  if (Kind != TFileKind::Missing && Kind != TFileKind::Directory)
    return true;
  QString Text = QStringLiteral("File not found.");
  if (!FFileName.isEmpty())
    Text += QStringLiteral("\n%1: %2").arg(DisplayText(FFileName), MissingReason(FFileName));
  ErrorBox(QStringLiteral("Error"), Text);
  return false;
}

void TSourceList::ShowText(std::string_view Text, const QString& Name)
{
  ShowLines(TSourceLines::FromText(Text), Name);
}

void TSourceList::ShowLines(TSourceLines Lines, const QString& Name)
{
  TSourceText Text(std::move(Lines));
  Clear();
  FText = std::move(Text);
  // The match holds a line index and cells of the old text, so it cannot outlive it.
  FMatch.reset();
  FShownFileName = Name;
  FHeader->SetText(VisibleText(Name));
  // The layout is only marked stale; the next paint or page query rebuilds it. A slot of Loaded
  // can therefore call PageOfLine at once, while PageCount still gives the last layout's number.
  FLayoutValid = false;
  Invalidate();
  emit Loaded();
}

void TSourceList::SetFont(const TFont& Value)
{
  FOptions.SourceFont = Value;
  UpdateLayout();
  updateGeometry();
  Invalidate();
}

void TSourceList::SetShowLineNumbers(bool Value)
{
  if (Value != FOptions.ShowLineNumbers) {
    FOptions.ShowLineNumbers = Value;
    // The gutter narrows the rows that wrapped lines fill.
    if (FOptions.Wrap)
      FLayoutValid = false;
    Invalidate();
  }
}

void TSourceList::SetTabWidth(int Value)
{
  // Clamping comes before the comparison, so a value that clamps to the current width causes no
  // new layout.
  Value = ClampTabWidth(Value);
  if (Value != FOptions.TabWidth) {
    FOptions.TabWidth = Value;
    // A match is kept in characters, but its cells depend on the tab width: after one leading tab
    // it starts at cell 4 with width 4 and at cell 8 with width 8.
    if (FMatch)
      MeasureMatch();
    FLayoutValid = false;
    Invalidate();
  }
}

void TSourceList::SetWrap(bool Value)
{
  if (Value != FOptions.Wrap) {
    FOptions.Wrap = Value;
    FLayoutValid = false;
    Invalidate();
  }
}

void TSourceList::SetSyntax(TSyntax Value)
{
  if (Value != FOptions.Syntax) {
    FOptions.Syntax = Value;
    // The resume points of wrapped lines hold the lexer's state.
    FLayoutValid = false;
    Invalidate();
  }
}

void TSourceList::SetColor(TColor Value)
{
  if (Value != FColor) {
    FColor = Value;
    Invalidate();
  }
}

int TSourceList::Page() const
{
  return FScrollBar->value();
}

void TSourceList::SetPage(int Value)
{
  // QScrollBar clamps the value to its range, so callers may pass a page outside it. A repaint
  // follows only if the value changes.
  FScrollBar->setValue(Value);
}

int TSourceList::PageCount() const
{
  return FPageCount;
}

void TSourceList::Invalidate()
{
  update();
}

void TSourceList::ScrollBarChange()
{
  Invalidate();
}

void TSourceList::paintEvent(QPaintEvent*)
{
  Paint();
}

void TSourceList::Paint()
{
  QPainter Painter(this);
  drawFrame(&Painter);
  const QRect Client = contentsRect();
  Painter.fillRect(Client, ColorToQColor(FColor));
  Painter.setClipRect(Client);
  // Page coordinates start at 0,0 inside the frame, matching the size UpdateLayout takes from the
  // same rectangle.
  Painter.translate(Client.topLeft());

  // Like a panel's own painting, leave a clear brush behind.
  FControlCanvas.Brush.Style = TBrushStyle::bsClear;
  FControlCanvas.Attach(&Painter);
  // Detaches on every way out, also by an exception. Declared after Painter, it is destroyed
  // first, so the canvas never holds a painter that is gone.
  struct TDetach {
    TQtCanvas& Canvas;
    ~TDetach() { Canvas.Detach(); }
  } Detach{FControlCanvas};

  if (!FLayoutValid)
    UpdateLayout();
  DrawPage(FScrollBar->value());
}

void TSourceList::resizeEvent(QResizeEvent* Event)
{
  QFrame::resizeEvent(Event);
  Resize();
}

void TSourceList::Resize()
{
  FLayoutValid = false;
  const QRect Client = contentsRect();
  // QRect::right() is the last column inside, hence the + 1: with columns 1 to 300 and a bar 20
  // wide, the bar starts at 281 and ends at 300.
  FScrollBar->setGeometry(Client.right() + 1 - ScrollBarWidth, Client.top(), ScrollBarWidth,
                          Client.height());
  Invalidate();
}

void TSourceList::wheelEvent(QWheelEvent* Event)
{
  // One wheel notch is 120 units, positive away from the user. A delta of -240 gives -2 notches
  // and so moves two pages on.
  const int Notches = Event->angleDelta().y() / 120;
  if (Notches != 0)
    FScrollBar->setValue(FScrollBar->value() - Notches);
  Event->accept();
}

void TSourceList::keyPressEvent(QKeyEvent* Event)
{
  switch (Event->key()) {
  case Qt::Key_PageUp:
    FScrollBar->setValue(FScrollBar->value() - 1);
    break;
  case Qt::Key_PageDown:
    FScrollBar->setValue(FScrollBar->value() + 1);
    break;
  case Qt::Key_Home:
    FScrollBar->setValue(FScrollBar->minimum());
    break;
  case Qt::Key_End:
    FScrollBar->setValue(FScrollBar->maximum());
    break;
  default:
    QFrame::keyPressEvent(Event);
    // Returns before accept(), so that QFrame decides whether an unhandled key goes on to the
    // parent.
    return;
  }
  Event->accept();
}

TCanvas& TSourceList::PageCanvas()
{
  return FCanvasOverride ? *FCanvasOverride : FControlCanvas;
}

QSize TSourceList::minimumSizeHint() const
{
  constexpr int Rows = 4;
  constexpr int TextColumns = 24;
  // Measuring sets only the canvas's font, which drawing sets anyway.
  TCanvas& Canvas = const_cast<TSourceList*>(this)->PageCanvas();
  // A page no height high: the bands' rows lie above its top.
  const TPageLayout Grid = LayOutLines(TSourceLines(), FOptions, FHeader->Band(), FFooter->Band(), {}, Canvas);
  // A page holds one row less than its body has room for.
  const int Body = (Rows + 1) * Grid.FLineHeight;
  const QMargins Frame = contentsMargins();
  // With no page height the body's bottom is minus the footer's height, so top minus bottom is the
  // height of the shown bands: a header of 20 and a footer of 16 give 20 - (-16) = 36.
  return {(GutterColumns + TextColumns) * Grid.FCellWidth + ScrollBarWidth + Frame.left() + Frame.right(),
          Grid.FBodyTop - Grid.FBodyBottom + Body + Frame.top() + Frame.bottom()};
}

void TSourceList::UpdateLayout()
{
  const QRect Client = contentsRect();
  const TPageArea Area{Client.width(), Client.height(), Client.width() - ScrollBarWidth};
  // Replaces the whole layout base of this object in one assignment; the bands then get their
  // places copied from it, as they draw from their own FTop and FWidth.
  static_cast<TPageLayout&>(*this) =
    LayOutPages(FText, FOptions, FHeader->Band(), FFooter->Band(), Area, PageCanvas());
  FHeader->FTop = FHeaderTop;
  FHeader->FWidth = FPageWidth;
  FFooter->FTop = FFooterTop;
  FFooter->FWidth = FPageWidth;
  // If the page count shrinks, the bar lowers its value and emits valueChanged from inside this
  // call. ScrollBarChange must therefore not ask for a layout: FLayoutValid is still false here,
  // and it would come back into this method.
  FScrollBar->setMaximum(FPageCount);
  FLayoutValid = true;
}

void TSourceList::DrawPage(int Page)
{
  // Written straight into the band: SetText would invalidate the control during its own paint, and
  // as the time moves on, one paint would keep causing the next.
  FFooter->FBand.Text = PrintedNow();
  TPagePainter(PageCanvas(), FText, FOptions, FHeader->Band(), FFooter->Band(), *this)
    .DrawPage(Page, {FFooter->Text(), MatchMark()});
}

void TSourceList::DrawLine(int LineNumber, int Row)
{
  const std::optional<TLineMark> Match = MatchMark();
  TPagePainter(PageCanvas(), FText, FOptions, FHeader->Band(), FFooter->Band(), *this)
    .DrawLine(LineNumber, Row, Match && Match->Line == LineNumber - 1 ? Match : std::nullopt);
}

std::optional<TLineMark> TSourceList::MatchMark() const
{
  if (!FMatch)
    return std::nullopt;
  return TLineMark{FMatch->Line, FMatch->FirstCell, FMatch->EndCell};
}

// Needs FMatch to be set. Both ends are measured from the start of the line, because a tab can
// take several cells: with tab width 4, a match on just the tab in "a<tab>b" runs from cell 1 to
// cell 4.
void TSourceList::MeasureMatch()
{
  const auto CellOf = [&](int Char) {
    return FText.Lines().Cells(FMatch->Line, FOptions.TabWidth, static_cast<std::size_t>(std::max(0, Char)));
  };
  FMatch->FirstCell = CellOf(FMatch->First);
  FMatch->EndCell = CellOf(FMatch->First + FMatch->Chars);
}

void TSourceList::ShowMatch(int LineIndex, int First, int Chars)
{
  if (LineIndex < 0 || LineIndex >= LineCount())
    return;
  FMatch = TMatch{LineIndex, First, Chars};
  MeasureMatch();
  if (!FLayoutValid)
    UpdateLayout();
  // In a wrapped line the match can lie below the line's first row: at 80 cells a row, cell 170 is
  // 170 / 80 = 2 rows further down.
  SetPage(PageOfRow(FRows.RowOf(LineIndex) + (FRows.Wrap() ? FMatch->FirstCell / FRows.Width() : 0)));
  // Needed even when the page stays the same, since SetPage then causes no repaint and the new
  // mark would not show.
  Invalidate();
}

// Runs Change and then returns to the page that shows the same text. The place is kept as a line
// and a cell, not as a row or page, because a new width or font renumbers those.
void TSourceList::KeepReading(const std::function<void()>& Change)
{
  if (!FLayoutValid)
    UpdateLayout();
  const auto RowOf = [&](int Line, std::int64_t Cell) {
    return FRows.RowOf(Line) + (FRows.Wrap() ? Cell / FRows.Width() : 0);
  };
  const auto [First, Within] = FRows.LineAt(std::int64_t{Page() - 1} * FLinesPerPage);
  // The page may begin inside a wrapped line. With 3 of its rows before the page and 80 cells a
  // row, the place is cell 240; if Change narrows rows to 60 cells, that is row 240 / 60 = 4 of
  // the line.
  std::pair<int, std::int64_t> Reading{First, std::int64_t{Within} * FRows.Width()};
  // A match visible on the page is what the reader looks at, so it is followed instead of the
  // page's first row.
  if (FMatch && PageOfRow(RowOf(FMatch->Line, FMatch->FirstCell)) == Page())
    Reading = {FMatch->Line, FMatch->FirstCell};
  Change();
  // The room the change gives or takes reaches the list now, not at the
  // next turn of the event loop.
  if (parentWidget() && parentWidget()->layout())
    parentWidget()->layout()->activate();
  // Change or the resize from activate() may have made the layout stale again, and RowOf must
  // count the new rows.
  if (!FLayoutValid)
    UpdateLayout();
  if (Reading.first < LineCount())
    SetPage(PageOfRow(RowOf(Reading.first, Reading.second)));
}

void TSourceList::ClearMatch()
{
  if (FMatch) {
    FMatch.reset();
    Invalidate();
  }
}

int TSourceList::FirstLineOfPage(int Page)
{
  if (!FLayoutValid)
    UpdateLayout();
  // Gives an index from 0. Pages below 1 count as page 1, a page past the text gives the last
  // line, and an empty text gives 0.
  return std::min(FRows.LineAt(std::int64_t{std::max(1, Page) - 1} * FLinesPerPage).first, std::max(0, LineCount() - 1));
}

int TSourceList::PageOfLine(int LineNumber)
{
  if (!FLayoutValid)
    UpdateLayout();
  // The inner max keeps the upper bound at 1 for an empty text, as std::clamp needs bounds in
  // order. The Empty test below then avoids asking for the row of a line that does not exist.
  const int Line = std::clamp(LineNumber, 1, std::max(1, LineCount())) - 1;
  return PageOfRow(Lines().Empty() ? 0 : FRows.RowOf(Line));
}

namespace {

TDuplex DuplexOf(QPrinter::DuplexMode Mode)
{
  switch (Mode) {
  case QPrinter::DuplexNone:
    return TDuplex::None;
  case QPrinter::DuplexShortSide:
    return TDuplex::ShortEdge;
  case QPrinter::DuplexAuto:
  case QPrinter::DuplexLongSide:
    break;
  }
  return TDuplex::LongEdge;
}

} // namespace

void TSourceList::SetPrintPagesPerSheet(int Value)
{
  // A count that is not allowed is ignored and the previous one stays.
  if (PagesPerSheetAllowed(Value))
    FPrintPagesPerSheet = Value;
}

int TSourceList::PrinterPageCount(TPrinter& Printer)
{
  const int Width = Printer.PageWidth();
  // Lays out into a temporary, so the screen layout stays as it is. The width is given twice
  // because no scroll bar hides part of the paper.
  return LayOutPages(FText, PrintOptions(), FHeader->Band(), FFooter->Band(), {Width, Printer.PageHeight(), Width},
                     Printer.Canvas())
    .FPageCount;
}

std::optional<TPageRange> TSourceList::ExecutePrintDialogHere(int* PageCount, bool OfferPages)
{
  if (FPrinting)
    return std::nullopt;
  // Qt's printer and its dialog wait minutes on a silent print server:
  // they are kept off it, to print to a file.
  const TServerWord Server = AskPrintServer();
  TQtPrinter& Device = ::Printer();
  Device.KeepToFiles(!Server.Answers);
  // Comes before the page count, which depends on the paper and margins set here.
  PreparePrinter(Device);
  QPrinter& Qt = Device.Device();
  Qt.setDocName(QFileInfo(FShownFileName).fileName());
  // One row a page is the most pages any paper can give.
  const int MaxPage = LineCount() + 1;
  // A paint or a command while the dialog is open must not start another.
  FPrinting = true;
  // Print calls PrintPages after this method, and that returns at once while the flag is set, so
  // it must be cleared on every way out.
  const TScopeExit Done([&] { FPrinting = false; });
  const int Pages = PrinterPageCount(Device);
  if (PageCount)
    *PageCount = Pages;
  return ExecutePrintDialog(Qt, Pages, MaxPage, this, FileOnlyNotice(Server), OfferPages);
}

std::optional<TPrintChoice> TSourceList::ChoosePrint(bool OfferPages)
{
  int PageCount = 0;
  const std::optional<TPageRange> Range = ExecutePrintDialogHere(&PageCount, OfferPages);
  if (!Range)
    return std::nullopt;
  // The dialog leaves its settings in the shared printer; the rest of the choice is read back from
  // there.
  const QPrinter& Qt = ::Printer().Device();
  TPrintChoice Choice;
  Choice.Pages = *Range;
  // Up to the last page offered or past it is up to the end: other paper
  // chosen in the dialog may give other pages.
  if (Choice.Pages.Last >= PageCount)
    Choice.Pages.Last = TPageRange::All().Last;
  Choice.File = Qt.outputFileName();
  Choice.Queue = Qt.printerName();
  Choice.Copies = Qt.copyCount();
  Choice.Paper = QPageSize::key(Qt.pageLayout().pageSize().id());
  Choice.Duplex = DuplexOf(Qt.duplex());
  return Choice;
}

bool TSourceList::Print()
{
  const std::optional<TPageRange> Range = ExecutePrintDialogHere();
  if (!Range)
    return false;
  TQtPrinter& Device = ::Printer();
  QPrinter& Qt = Device.Device();
  // Pages lie as the dialog left the paper; sheets of two pages are turned.
  const TSheetOptions Sheets{FPrintPagesPerSheet, DuplexOf(Qt.duplex())};
  // Read before the paper is turned below: this is the size of one upright page, not of the sheet.
  const QSize Page(Device.PageWidth(), Device.PageHeight());
  const QPageLayout::Orientation Upright = Qt.pageLayout().orientation();
  if (Sheets.PagesPerSheet == 2)
    Qt.setPageOrientation(Upright == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait);
  // The printer object is shared, so the turn must not last beyond this job. Declared before
  // SheetPrinter, this runs after that one is destroyed.
  const TScopeExit Restore([&] { Qt.setPageOrientation(Upright); });
  TSheetPrinter SheetPrinter(Device, Sheets, Page);
  // The range is already chosen, so the chooser just returns it and no second dialog opens.
  PrintPages(SheetPrinter, [&](int) { return Range; }, Sheets.NeedOneJob());
  return true;
}

void TSourceList::SetPrintPaper(const std::optional<QPageSize>& Paper, const TMargins& Margins)
{
  FPrintPaper = Paper;
  FPrintMargins = Margins;
}

void TSourceList::PreparePrinter(TQtPrinter& Printer) const
{
  QPrinter& Qt = Printer.Device();
  if (FPrintPaper)
    Qt.setPageSize(*FPrintPaper);
  // A copy, taken after the paper is set so that the minimum margins fit it. Changing its units
  // gives them in millimetres without touching the printer.
  QPageLayout Layout = Qt.pageLayout();
  Layout.setUnits(QPageLayout::Millimeter);
  const TMargins Margins = AtLeast(FPrintMargins, Layout.minimumMargins(), Qt.duplex() != QPrinter::DuplexNone);
  Qt.setPageMargins(FrontMargins(Margins), QPageLayout::Millimeter);
}

TPageOptions TSourceList::PrintOptions() const
{
  // Works on a copy, so the monochrome setting reaches paper but not the screen. The page count
  // and the job both use it and so lay out alike.
  TPageOptions Options = FOptions;
  Options.Monochrome = FPrintMonochrome;
  return Options;
}

void TSourceList::PrintPages(TPrinter& Printer, const TPrintChooser& Choose, bool OneJob)
{
  // A paint or a command while the dialog is open must not start another.
  if (FPrinting)
    return;
  FPrinting = true;
  const TScopeExit Done([&] { FPrinting = false; });
  // The lines are shared, not copied; a copy of their index is cheap next
  // to a job.
  TSourceText Text = FText;
  // The options and both bands are copied too, so a change to the control while the job runs does
  // not reach its pages.
  const TPageOptions Options = PrintOptions();
  const TBand Header = FHeader->Band();
  const TBand Footer = FFooter->Band();
  ::PrintPages(Printer, {Text, Options, Header, Footer}, Choose, OneJob);
}

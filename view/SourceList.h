#pragma once

#include "page/Margins.h"
#include "page/PageLayout.h"
#include "page/PageOptions.h"
#include "page/PagePainter.h"
#include "page/Printing.h"
#include "page/Sheets.h"
#include "page/SourceText.h"
#include "platform/Canvas.h"
#include "platform/Printer.h"
#include "platform/QtCanvas.h"
#include "view/Header.h"

#include <QFrame>

class TReadAhead;
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class QScrollBar;

// What the print dialog was told: where the pages go, and how.
struct TPrintChoice {
  // A file to write, or empty for Queue.
  QString File;
  QString Queue;
  TPageRange Pages;
  int Copies = 1;
  // The paper's name, as A4.
  QString Paper;
  TDuplex Duplex = TDuplex::None;
};

// A panel that shows one source file a page at a time, highlighted, with a
// scroll bar on its right edge that selects the page. The page engine does
// the work: the panel holds the text, the options and the screen layout.
class TQtPrinter;

class TSourceList : public QFrame, protected TPageLayout {
  Q_OBJECT

public:
  explicit TSourceList(QWidget* Owner = nullptr);
  ~TSourceList() override;

  virtual void Clear();

  const QString& FileName() const { return FFileName; }
  // The file whose lines are shown; empty before the first load.
  const QString& ShownFileName() const { return FShownFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  void LoadFile();
  // The same, taking the lines from Ahead when it read the file named.
  void LoadFile(TReadAhead& Ahead);
  // Shows Text under the name Name, as if loaded from a file; nothing is
  // read or written.
  void ShowText(std::string_view Text, const QString& Name);

  // The source font; changing it in place does not repaint.
  TFont& Font() { return FOptions.SourceFont; }
  void SetFont(const TFont& Value);
  bool ShowLineNumbers() const { return FOptions.ShowLineNumbers; }
  void SetShowLineNumbers(bool Value);
  // A tab advances to the next multiple of TabWidth cells (1 to 16).
  int TabWidth() const { return FOptions.TabWidth; }
  void SetTabWidth(int Value);
  // Long lines go on over the following rows instead of past the edge.
  bool Wrap() const { return FOptions.Wrap; }
  void SetWrap(bool Value);
  // How the text is read: the classic syntax or Free Pascal and Delphi.
  TSyntax Syntax() const { return FOptions.Syntax; }
  void SetSyntax(TSyntax Value);
  const TPageOptions& Options() const { return FOptions; }
  // Paper in black and white; the screen keeps its colours.
  bool PrintMonochrome() const { return FPrintMonochrome; }
  void SetPrintMonochrome(bool Value) { FPrintMonochrome = Value; }
  // Pages a sheet of paper for printing and the preview: 1, 2 or 4.
  int PrintPagesPerSheet() const { return FPrintPagesPerSheet; }
  void SetPrintPagesPerSheet(int Value);
  // The paper printing asks of the printer: its size, or none for the
  // printer's own, and its margins.
  void SetPrintPaper(const std::optional<QPageSize>& Paper, const TMargins& Margins);
  // Gives Printer that paper before it lays out pages, the margins kept at
  // least as wide as the edges it cannot print on.
  void PreparePrinter(TQtPrinter& Printer) const;
  // The options as the printer gets them.
  TPageOptions PrintOptions() const;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  THeader& Header() { return *FHeader; }
  const THeader& Header() const { return *FHeader; }
  THeader& Footer() { return *FFooter; }
  const THeader& Footer() const { return *FFooter; }

  // The current page, and the page count of the last layout.
  int Page() const;
  void SetPage(int Value);
  int PageCount() const;
  int LinesPerPage() const { return FLinesPerPage; }
  int LineCount() const { return FText.Lines().Count(); }
  // The page that shows the start of a line (from 1), by the current layout.
  int PageOfLine(int LineNumber);
  // The first line (from 0) with a row on a page.
  int FirstLineOfPage(int Page);
  // Marks Chars characters of a line from character First (both from 0),
  // on the screen only, and turns to the page that shows them.
  void ShowMatch(int LineIndex, int First, int Chars);
  void ClearMatch();
  // Runs Change, which moves the rows (wrapping, a bar beside the list that
  // takes or gives back room), and turns to the page that then shows the
  // line being read: the found text when it is marked on the page shown,
  // else the page's first row.
  void KeepReading(const std::function<void()>& Change);
  // The lines shown, for searching them.
  const TSourceLines& Lines() const { return FText.Lines(); }
  const TSourceText& Text() const { return FText; }

  // Asks for the pages in the print dialog and prints them, as many a
  // sheet as chosen; two-sided or several a sheet, a file is one job.
  // Gives whether the pages were sent.
  bool Print();
  // Asks in the print dialog, as Print does, and gives what was chosen
  // rather than printing; nothing when the dialog was cancelled. Without
  // OfferPages every page is chosen.
  std::optional<TPrintChoice> ChoosePrint(bool OfferPages = true);
  // Whether a print job or its dialog is under way.
  bool Printing() const { return FPrinting; }
  // Prints on Printer the pages that Choose picks: one job per page on a
  // queue, unless OneJob; one document when the printer writes a file. The
  // job draws from its own copy of the text and options, so a load or a
  // change of options meanwhile cannot reach it; the screen keeps its
  // layout and page.
  void PrintPages(TPrinter& Printer, const TPrintChooser& Choose, bool OneJob = false);
  // The pages the printer gets, as they lie upright on sheets of their own.
  int PrinterPageCount(TPrinter& Printer);

  void Invalidate();
  TCanvas& PageCanvas();

  // Room for both bands and a few rows of the gutter and text: smaller, a
  // page would show no line.
  QSize minimumSizeHint() const override;

signals:
  // Other lines are shown: a file was loaded or read again.
  void Loaded();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

  virtual void Paint();
  virtual void Resize();

  void UpdateLayout();
  void DrawPage(int Page);
  void DrawLine(int LineNumber, int Row);

  // Draws on Canvas in place of the control's own canvas (tests, images).
  void SetControlCanvas(TCanvas* Canvas) { FCanvasOverride = Canvas; }

  static constexpr int ScrollBarWidth = 16;

  QString FFileName;
  // The file whose lines are shown: FFileName after a failed load names
  // another.
  QString FShownFileName;
  TSourceText FText;
  TPageOptions FOptions;
  std::unique_ptr<THeader> FHeader;
  std::unique_ptr<THeader> FFooter;
  QScrollBar* FScrollBar;
  bool FPrinting = false;
  bool FPrintMonochrome = false;
  int FPrintPagesPerSheet = 1;
  std::optional<QPageSize> FPrintPaper;
  TMargins FPrintMargins;
  bool FLayoutValid = false;
  TColor FColor;
  TLineLimits FLineLimits;

private slots:
  void ScrollBarChange();

private:
  // The print dialog for the file shown: the pages chosen, with the
  // application's printer holding the rest; PageCount, when given, gets
  // the pages the dialog offered.
  std::optional<TPageRange> ExecutePrintDialogHere(int* PageCount = nullptr, bool OfferPages = true);
  bool FileFound() const;
  void ShowLines(TSourceLines Lines, const QString& Name);
  // The found text on the screen, by the current options.
  std::optional<TLineMark> MatchMark() const;
  void MeasureMatch();

  struct TMatch {
    int Line;
    int First;
    int Chars;
    // Its cells at the current tab width, counted once: counting reads the
    // line up to the match.
    std::int64_t FirstCell = 0;
    std::int64_t EndCell = 0;
  };
  std::optional<TMatch> FMatch;
  TQtCanvas FControlCanvas;
  TCanvas* FCanvasOverride = nullptr;
};

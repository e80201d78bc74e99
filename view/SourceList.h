#pragma once

#include "platform/Canvas.h"
#include "platform/Printer.h"
#include "platform/QtCanvas.h"
#include "view/Header.h"
#include "view/ResumePoints.h"
#include "view/RowIndex.h"
#include "view/SourceLines.h"

#include <QFrame>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QScrollBar;

// The page grid of one canvas: what UpdateLayout computes and DrawPage reads.
struct TPageLayout {
  int FPageHeight = 0;
  int FPageWidth = 0;
  int FBodyTop = 0;
  int FBodyBottom = 0;
  int FCellWidth = 0;
  int FLineHeight = 0;
  int FLinesPerPage = 1;
  int FPageCount = 1;
  // The rows the lines take; pages hold FLinesPerPage rows.
  TRowIndex FRows;
};

// Answers the print question for a printer page count: the pages to print,
// or nothing to cancel. It may reconfigure the printer first.
using TPrintChooser = std::function<std::optional<TPageRange>(int PageCount)>;

// How far a drawing run of the lexer reads, in cells from the line's first
// text column: up to the first token that starts at or past Edge, and no
// further than the first character at or past Mark. (Outside the class: a
// default argument of its own members may not use it before the class ends.)
struct TLexBounds {
  int Edge = std::numeric_limits<int>::max();
  int Mark = std::numeric_limits<int>::max();
};

// A panel that shows one source file a page at a time, highlighted, with a
// scroll bar on its right edge that selects the page.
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
  // Shows Text under the name Name, as if loaded from a file; nothing is
  // read or written.
  void ShowText(std::string_view Text, const QString& Name);

  // The source font; changing it in place does not repaint.
  TFont& Font() { return FSourceFont; }
  void SetFont(const TFont& Value);
  bool ShowLineNumbers() const { return FShowLineNumbers; }
  void SetShowLineNumbers(bool Value);
  // A tab advances to the next multiple of TabWidth cells (1 to 16).
  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int Value);
  // Long lines go on over the following rows instead of past the edge.
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value);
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
  int LineCount() const { return FLines.Count(); }
  // The page that shows the start of a line (from 1), by the current layout.
  int PageOfLine(int LineNumber);
  // The first line (from 0) with a row on a page.
  int FirstLineOfPage(int Page);
  // Marks Chars characters of a line from character First (both from 0),
  // on the screen only, and turns to the page that shows them.
  void ShowMatch(int LineIndex, int First, int Chars);
  void ClearMatch();
  // The lines shown, for searching them.
  const TSourceLines& Lines() const { return FLines; }

  // Asks for the pages in the print dialog and prints them.
  void Print();
  // Whether a print job or its dialog is under way.
  bool Printing() const { return FPrinting; }
  // Prints on Printer the pages that Choose picks: one job per page on a
  // queue, unless OneJob; one document when the printer writes a file. The
  // screen layout and page come back on every way out.
  void PrintPages(TPrinter& Printer, const TPrintChooser& Choose, bool OneJob = false);

  void Invalidate();
  TCanvas& PageCanvas();

protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

  virtual void Paint();
  virtual void Resize();

  void UpdateLayout();
  void DrawPage(int Page);
  // While printing, a paint shows the screen page with the screen layout.
  void DrawScreenPageWhilePrinting();
  void DrawLine(int LineNumber, int Row);
  void DrawToken(std::u32string_view Token);
  void DrawWrapped(std::int64_t Cell, QStringView Text);
  void DrawMatch();
  // The cell of a line's character, counted from its first text column.
  std::int64_t CellOf(int LineIndex, int Char) const;
  int RowTop(std::int64_t Row) const;
  // The page of a row of the grid (from 0), by the current layout.
  int PageOfRow(std::int64_t Row) const;
  static bool IsKeyword(QString& Token);
  static bool IsOperatorChar(char32_t Ch);
  static bool IsIdentChar(char32_t Ch);

  // Draws on Canvas in place of the control's own canvas (tests, images).
  void SetControlCanvas(TCanvas* Canvas) { FCanvasOverride = Canvas; }

  // The brace-comment and string state at the start of every line, two bits
  // a line, so that a page starts from the state its preceding lines give
  // and costs only its own lines.
  std::vector<std::uint8_t> ScanLineStates(const TSourceLines& Lines);

  static constexpr int GutterColumns = 8;
  static constexpr int ScrollBarWidth = 16;
  static constexpr int MaxTabWidth = 16;

  bool FInBraceComment = false;
  bool FInString = false;
  bool FInLineComment = false;
  bool FOperator = false;
  int FColumn = 0;
  int FRow = 0;

  QString FFileName;
  // The file whose lines are shown: FFileName after a failed load names
  // another.
  QString FShownFileName;
  TSourceLines FLines;
  TFont FSourceFont;
  std::unique_ptr<THeader> FHeader;
  std::unique_ptr<THeader> FFooter;
  QScrollBar* FScrollBar;
  bool FShowLineNumbers = false;
  int FTabWidth = 1;
  bool FWrap = false;
  bool FPrinting = false;
  bool FLayoutValid = false;
  TColor FColor;
  TLineLimits FLineLimits;

private slots:
  void ScrollBarChange();

private:
  // Where a run of the lexer stopped: the characters it read, and where
  // the token it was in began.
  struct TLexStop {
    int Read;
    int TokenBegin;
  };
  template <bool Draw, class TChar>
  TLexStop LexLine(const TChar* Text, int Length, int LineIndex, int FirstColumn, const TLexBounds& Bounds = {});
  int NextStateChange(const unsigned char* Text, int I, int Length) const;
  template <bool Draw, class TChar>
  char32_t PeekNextChar(const TChar* Text, int Length, int Next, int LineIndex) const;
  int EdgeColumn() const;
  void FindTabColumns(const char32_t* Text, int Length);
  int ColumnOf(int Index) const
  {
    return FTabColumns.empty() ? FFirstCell + Index : FTabColumns[static_cast<std::size_t>(Index)];
  }
  void DecodeDrawnPart(int LineIndex, int FirstColumn, const TResumePoint& Start, const TLexBounds& Bounds);

  TResumePoint LineStart(int LineIndex) const;
  TResumePoint DrawStart(int LineIndex, int Row) const;
  void Restore(const TResumePoint& Point);
  void FindResumePoints();
  void WalkLine(int LineIndex);
  TResumePoint StateBefore(int LineIndex, const TResumePoint& From, std::int64_t Cell);
  TResumePoint PointAt(const TLexStop& Stop, const TResumePoint& From) const;
  // A resume point at Place in the lexer's present state.
  TResumePoint PointHere(TCharPlace Place) const;
  void ShowLines(TSourceLines Lines, const QString& Name);

  // Everything UpdateLayout decides, to set aside while printing.
  struct TLayoutState {
    TPageLayout Layout;
    int HeaderTop, HeaderWidth, FooterTop, FooterWidth;
    bool LayoutValid;
  };
  TLayoutState SaveLayout() const;
  void RestoreLayout(const TLayoutState& State);

  std::vector<std::uint8_t> FLineStates;
  TResumePoints FResumePoints;
  struct TMatch {
    int Line;
    int First;
    int Chars;
    // Its cells at the current tab width, counted once: counting reads the
    // line up to the match.
    std::int64_t FirstCell = 0;
    std::int64_t EndCell = 0;
  };
  void MeasureMatch();
  std::optional<TMatch> FMatch;
  std::optional<TLayoutState> FScreenLayout;
  TQtCanvas FControlCanvas;
  TCanvas* FCanvasOverride = nullptr;
  TPrinter* FPrinter = nullptr;
  // The characters lexed, from the point where lexing started.
  std::u32string FLineText;
  // The cell of FLineText's first character, from the line's first text
  // column.
  int FFirstCell = 0;
  // The first text column of the line being drawn, past the gutter.
  int FTextColumn = 0;
  // The column of each character of the line drawn, from its first text
  // column, while tabs are wider than a cell; empty otherwise.
  std::vector<int> FTabColumns;
  // Off while a line is lexed only to learn how much of it drawing reads.
  bool FDrawTokens = true;
  QString FTokenText;
};

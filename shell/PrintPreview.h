#pragma once

#include "page/Band.h"
#include "page/PageLayout.h"
#include "page/PageOptions.h"
#include "page/SourceText.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;
class QWheelEvent;
class TQtPrinter;
class TSourceList;

// The pages as the printer gets them: laid out for the printer's paper and
// drawn with its metrics, one sheet at a time as it is shown (a page, or
// two or four when the window prints so), at screen resolution. It draws from its own copy of the text and options, so the
// window may load another file meanwhile; and it holds one page picture,
// however long the file.
class TPrintPreview : public QDialog {
  Q_OBJECT

public:
  // Fit the page's width or the whole page to the view, or a scale of
  // its own, set by zooming in or out.
  enum class TZoom { FitWidth, FitPage, Scaled };
  // Each step zooms in or out by this much; at most MaxZoom of the
  // paper's real size, at least MinZoom.
  static constexpr double ZoomStep = 1.25;
  static constexpr double MinZoom = 0.1;
  static constexpr double MaxZoom = 4.0;

  TPrintPreview(const TSourceList& List, TQtPrinter& Printer, QWidget* Owner = nullptr);

  // The sheet shown and the sheets there are: pages, at one page a sheet.
  int Page() const { return FPage; }
  int PageCount() const { return (FLayout.FPageCount + FPagesPerSheet - 1) / FPagesPerSheet; }
  void SetPage(int Value);
  TZoom Zoom() const { return FZoom; }
  void SetZoom(TZoom Value);
  // Zooms in (Steps above 0) or out from the scale shown.
  void ZoomBy(int Steps);
  // The scale shown, as a share of the paper's real size.
  double ZoomFactor() const;
  // Paper in black and white, as the window prints it; the caller keeps
  // the choice made here.
  bool Monochrome() const { return FOptions.Monochrome; }
  void SetMonochrome(bool Value);
  // The header's text, as the paper names the file.
  void SetHeaderText(const QString& Text);
  // Whether Print was chosen: the caller then prints as the window does.
  bool PrintChosen() const { return FPrintChosen; }
  // The page shown, as drawn.
  const QImage& Picture() const { return FPicture; }
  // Under the page: what of the file the paper leaves out, if anything.
  const QLabel& StatusLine() const { return *FStatusLine; }
  // Over the buttons: a word on the printing, such as why it can only go
  // to a file.
  void SetNotice(const QString& Text);
  const QLabel& Notice() const { return *FNotice; }

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  // The view's resize draws the page again at the new scale; its wheel
  // scrolls through the page, turns the page at either end of it, and
  // zooms with Ctrl.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void ShowPage();
  void Wheel(const QWheelEvent& Event);
  // Screen pixels a printer pixel at the paper's real size.
  double RealSize() const;
  QImage DrawPage(double Scale) const;
  // The sheet's paper and printable area, in printer pixels.
  std::pair<QRectF, QRectF> SheetRects() const;

  TQtPrinter& FPrinter;
  TSourceText FText;
  TPageOptions FOptions;
  TBand FHeader;
  TBand FFooter;
  TPageLayout FLayout;
  int FPagesPerSheet = 1;
  int FPage = 1;
  TZoom FZoom = TZoom::FitPage;
  // Screen pixels a printer pixel, as last drawn.
  double FScale = 0;
  // The wheel's turn not yet acted on, in eighths of a degree.
  int FPageTurn = 0;
  int FZoomTurn = 0;
  bool FPrintChosen = false;
  QImage FPicture;

  QToolButton* FFirstButton;
  QToolButton* FPreviousButton;
  QSpinBox* FPageBox;
  QLabel* FPageCountLabel;
  QToolButton* FNextButton;
  QToolButton* FLastButton;
  QToolButton* FFitWidthButton;
  QToolButton* FFitPageButton;
  QToolButton* FZoomOutButton;
  QLabel* FZoomLabel;
  QToolButton* FZoomInButton;
  QToolButton* FMonochromeButton;
  QToolButton* FPrintButton;
  QScrollArea* FScroll;
  QLabel* FPageLabel;
  QLabel* FStatusLine;
  QLabel* FNotice;
};

#pragma once

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfResources.h"
#include "platform/Printer.h"

#include <QPageLayout>
#include <memory>
#include <vector>

// A printer that writes one PDF document to a file. It needs no print
// system and writes the page content itself: text on the cell grid goes
// out as one show operator a token, with a subset of each face used.
class TPdfPrinter : public TPrinter {
public:
  TPdfPrinter(const QString& FileName, const QPageSize& Paper, const QString& Title);
  // Writes to Fd, which stays open; messages name the file ShownName.
  TPdfPrinter(int Fd, const QString& ShownName, const QPageSize& Paper, const QString& Title);
  ~TPdfPrinter() override;

  int PageWidth() override;
  int PageHeight() override;
  TCanvas& Canvas() override { return FCanvas; }
  bool Printing() const override { return FDocument != nullptr; }
  bool ToFile() const override { return true; }

  void BeginDoc() override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() override;

  // A new canvas that measures and draws as this printer's canvas does,
  // for pages drawn elsewhere, on any one thread; each page begins with
  // PageSetup.
  std::unique_ptr<TPdfCanvas> NewCanvas() const;
  QByteArray PageSetup(bool Back = false) const;

  // Starts the document with no page begun, for pages drawn elsewhere: the
  // next NewPage begins one on this printer's canvas.
  void Open();
  // A page drawn elsewhere, put after the pages so far (after the one
  // being drawn, which ends here): its names and objects numbered now, its
  // content filled in and deflated by the caller (FilledContent,
  // DeflateStream) on any thread, and then written by WritePage, in the
  // order added.
  struct TAddedPage {
    int Content = 0;
    int Page = 0;
    // The back of a sheet, whose margins are the front's mirrored.
    bool Back = false;
    std::vector<TPdfFill> Fills;
  };
  TAddedPage AddPage(const TPdfPage& Page);
  void WritePage(const TAddedPage& Page, std::string&& Deflated);
  // Turns the paper of the documents to come; the page size follows.
  void SetOrientation(QPageLayout::Orientation Orientation) { FLayout.setOrientation(Orientation); }
  // The margins of the documents to come, in millimetres, as they lie on
  // the front of a sheet; with MirrorBacks, every second page is a back, whose
  // left and right margins swap (the pages of front matter count from
  // its start). Raises EPrinter when they leave no room on the paper.
  void SetMargins(const QMarginsF& Front, bool MirrorBacks);
  // How a reader prints the documents to come by default: the PDF name of
  // a viewer preference Duplex (DuplexFlipLongEdge, DuplexFlipShortEdge);
  // empty, none.
  void SetDuplexPreference(const QByteArray& Name) { FDuplex = Name; }
  // Titles the document being written and those after it.
  void SetTitle(const QString& Title) { FTitle = Title; }

  // The page being drawn (or added next), from 0.
  std::size_t PageIndex() const { return FPages.size(); }
  // Adds an entry titled Title to the document's outline, Depth levels
  // under its top, nested in the last entry added one level up. It points
  // at the document's page Page (from 0), which must be drawn by the end.
  void AddOutlineEntry(const QString& Title, int Depth, std::size_t Page);
  // Makes Area of the page being drawn (in device pixels) a link to page
  // Page of the document (from 0), which may be drawn later.
  void AddLink(const QRect& Area, int Page);
  // The page being drawn (or, with none, the next begun) and those after
  // it, with the outline entries
  // added from now on, open the document: they go before what was drawn
  // earlier. Pages keep their numbers as drawn, for entries and links.
  void BeginFrontMatter();

private:
  void CheckPrinting() const;
  void StartPage();
  void FinishPage();
  void ReserveShift();
  void WriteShift();
  QByteArray PageObject(int Content, const QByteArray& Annotations, bool Back);
  QPointF ToPoints(const QPoint& Pixel) const;
  // Whether the page at Index of the document is the back of a sheet.
  bool IsBack(std::size_t Index) const;
  // Where the printable area of a front or a back begins, in device
  // pixels: a back's left margin is the front's right one.
  QPoint Origin(bool Back) const;
  QRect Printable() const;

  QString FFileName;
  int FFd = -1;
  QString FTitle;
  QByteArray FDuplex;
  // The paper and its orientation; the margins, on the front of a sheet.
  QPageLayout FLayout;
  QMargins FMargins;
  TPdfCanvas FCanvas;
  TPdfResources FResources{FCanvas};
  std::unique_ptr<TPdfDocument> FDocument;
  bool FMirrorBacks = false;
  // Whether a page is begun on this printer's canvas, and whether it is a
  // back.
  bool FPageOpen = false;
  bool FPageBack = false;
  // The stream that moves a page drawn as a front to where a back's
  // printable area lies, once a back needs it.
  int FShiftObject = 0;
  bool FShiftWritten = false;
  int FPagesObject = 0;
  int FResourcesObject = 0;
  std::vector<int> FPages;
  struct TOutlineEntry {
    QString Title;
    int Depth;
    std::size_t Page;
  };
  std::vector<TOutlineEntry> FOutline;
  // Where the front matter begins among the pages and the entries.
  std::size_t FFrontPage = 0;
  std::size_t FFrontEntry = 0;
  struct TLink {
    QRectF Area; // in points
    int Page;
    int Object = 0;
  };
  // The links of the page being drawn, then those of the pages finished,
  // written once every page has its object.
  std::vector<TLink> FPageLinks;
  std::vector<TLink> FLinks;

  // Writes the outline; gives its object number, 0 when it is empty.
  int WriteOutline();
  void WriteLinks();
};

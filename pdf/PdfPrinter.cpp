#include "pdf/PdfPrinter.h"

#include "platform/Exceptions.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// Printer pixels per inch, as Qt's PDF writer has them.
constexpr int Resolution = 1200;

// The margins Qt's PDF writer keeps, in device pixels: 10 points.
constexpr int Margin = (10 * Resolution + 36) / 72;

QByteArray PdfDate(const QDateTime& Time)
{
  return "(D:" + Time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)";
}

// Where each outline entry sits: its parent (Root for the outline itself),
// its neighbours under that parent, and its children.
struct TOutlineTree {
  static constexpr std::size_t None = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t Root = None - 1;

  std::vector<std::size_t> Parent;
  std::vector<std::size_t> Prev;
  std::vector<std::size_t> Next;
  std::vector<std::vector<std::size_t>> Children;
  std::vector<std::size_t> TopEntries;
};

// Entries in order, each nested in the last one a level up; a depth deeper
// than that goes one level under it.
TOutlineTree ArrangeOutline(const std::vector<int>& Depths)
{
  const std::size_t Count = Depths.size();
  TOutlineTree Tree;
  Tree.Parent.resize(Count);
  Tree.Prev.assign(Count, TOutlineTree::None);
  Tree.Next.assign(Count, TOutlineTree::None);
  Tree.Children.resize(Count);
  std::vector<std::size_t> Open;
  for (std::size_t I = 0; I < Count; ++I) {
    Open.resize(std::min(static_cast<std::size_t>(std::max(Depths[I], 0)), Open.size()));
    Tree.Parent[I] = Open.empty() ? TOutlineTree::Root : Open.back();
    std::vector<std::size_t>& Siblings = Open.empty() ? Tree.TopEntries : Tree.Children[Open.back()];
    if (!Siblings.empty()) {
      Tree.Prev[I] = Siblings.back();
      Tree.Next[Siblings.back()] = I;
    }
    Siblings.push_back(I);
    Open.push_back(I);
  }
  return Tree;
}

} // namespace

TPdfPrinter::TPdfPrinter(const QString& FileName, const QPageSize& Paper, const QString& Title)
  : FFileName(FileName),
    FTitle(Title),
    FLayout(Paper, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point),
    FMargins(Margin, Margin, Margin, Margin),
    FCanvas(Resolution, QStringLiteral("Printer is not currently printing"))
{
}

TPdfPrinter::TPdfPrinter(int Fd, const QString& ShownName, const QPageSize& Paper, const QString& Title)
  : TPdfPrinter(ShownName, Paper, Title)
{
  FFd = Fd;
}

std::unique_ptr<TPdfCanvas> TPdfPrinter::NewCanvas() const
{
  return std::make_unique<TPdfCanvas>(Resolution, QStringLiteral("Printer is not currently printing"));
}

// Laid out as Qt's printer lays out the same margins, in whole points, so
// that its preview shows these pages.
void TPdfPrinter::SetMargins(const QMarginsF& Front, bool MirrorBacks)
{
  const QPageLayout Layout(FLayout.pageSize(), QPageLayout::Portrait, Front, QPageLayout::Millimeter);
  const QRect Full = Layout.fullRectPixels(Resolution);
  const QRect Paint = Layout.paintRectPixels(Resolution);
  const QMargins Margins(Paint.left(), Paint.top(), Full.right() - Paint.right(), Full.bottom() - Paint.bottom());
  const int Across = std::min(Full.width(), Full.height());
  if (Layout.margins() != Front || Margins.left() + Margins.right() >= Across ||
      Margins.top() + Margins.bottom() >= Across)
    throw EPrinter(QStringLiteral("The margins leave no room on the paper"));
  FMargins = Margins;
  FMirrorBacks = MirrorBacks;
}

QRect TPdfPrinter::Printable() const
{
  return FLayout.fullRectPixels(Resolution).marginsRemoved(FMargins);
}

bool TPdfPrinter::IsBack(std::size_t Index) const
{
  return FMirrorBacks && (Index - (Index >= FFrontPage ? FFrontPage : 0)) % 2 == 1;
}

QPoint TPdfPrinter::Origin(bool Back) const
{
  return {Back ? FMargins.right() : FMargins.left(), FMargins.top()};
}

TPdfPrinter::~TPdfPrinter()
{
  Abort();
}

int TPdfPrinter::PageWidth()
{
  return Printable().width();
}

int TPdfPrinter::PageHeight()
{
  return Printable().height();
}

void TPdfPrinter::CheckPrinting() const
{
  if (!FDocument)
    throw EPrinter(QStringLiteral("Printer is not currently printing"));
}

void TPdfPrinter::BeginDoc()
{
  Open();
  StartPage();
}

void TPdfPrinter::Open()
{
  if (FDocument)
    throw EPrinter(QStringLiteral("Printing in progress"));
  FDocument = FFd >= 0 ? std::make_unique<TPdfDocument>(FFd, FFileName) : std::make_unique<TPdfDocument>(FFileName);
  FPagesObject = FDocument->Reserve();
  FResourcesObject = FDocument->Reserve();
  FPages.clear();
  FOutline.clear();
  FFrontPage = 0;
  FFrontEntry = 0;
  FPageLinks.clear();
  FLinks.clear();
  FShiftObject = 0;
  FShiftWritten = false;
}

void TPdfPrinter::AddOutlineEntry(const QString& Title, int Depth, std::size_t Page)
{
  CheckPrinting();
  FOutline.push_back({Title, Depth, Page});
}

void TPdfPrinter::AddLink(const QRect& Area, int Page)
{
  CheckPrinting();
  FPageLinks.push_back({QRectF(ToPoints(Area.bottomLeft() + QPoint(0, 1)), ToPoints(Area.topRight() + QPoint(1, 0))),
                        Page});
}

void TPdfPrinter::BeginFrontMatter()
{
  CheckPrinting();
  FFrontPage = FPages.size();
  FFrontEntry = FOutline.size();
}

// A link shows the top of its page, at the zoom the reader has.
void TPdfPrinter::WriteLinks()
{
  const int Top = FLayout.fullRectPoints().height();
  for (const TLink& Link : FLinks) {
    if (Link.Page < 0 || Link.Page >= static_cast<int>(FPages.size()))
      throw EPrinter(QStringLiteral("A link points past the last page"));
    const QRectF& R = Link.Area;
    FDocument->WriteObject(Link.Object, "<< /Type /Annot /Subtype /Link /Rect [" + PdfNumber(R.left()) + ' ' +
                                          PdfNumber(R.top()) + ' ' + PdfNumber(R.right()) + ' ' +
                                          PdfNumber(R.bottom()) + "] /Border [0 0 0] /Dest [" +
                                          QByteArray::number(FPages[static_cast<std::size_t>(Link.Page)]) +
                                          " 0 R /XYZ 0 " + QByteArray::number(Top) + " 0] >>");
  }
}

int TPdfPrinter::WriteOutline()
{
  if (FOutline.empty())
    return 0;
  TPdfDocument& Document = *FDocument;
  const int Outline = Document.Reserve();
  std::vector<int> Depths;
  for (const TOutlineEntry& Entry : FOutline)
    Depths.push_back(Entry.Depth);
  const TOutlineTree Tree = ArrangeOutline(Depths);
  // The entries' objects follow one another, and go to the writer in runs
  // of about RunBytes: thousands of them, each written in place into the
  // run's buffer; the whole outline of a large project would take tens of
  // megabytes at once.
  constexpr qsizetype RunBytes = 256 << 10;
  const int FirstItem = Document.Reserve();
  for (std::size_t I = 1; I < FOutline.size(); ++I)
    Document.Reserve();
  const auto ObjectOf = [&](std::size_t Entry) {
    return Entry == TOutlineTree::Root ? Outline : FirstItem + static_cast<int>(Entry);
  };
  const auto Ref = [&](std::size_t Entry) { return QByteArray::number(ObjectOf(Entry)) + " 0 R"; };
  QByteArray Items;
  std::vector<qsizetype> Ends;
  std::size_t RunFirst = 0;
  const auto StartRun = [&](std::size_t First) {
    RunFirst = First;
    Items = QByteArray();
    Items.reserve(RunBytes + 4096);
    Ends.clear();
  };
  const auto SendRun = [&] { Document.WriteObjectRun(ObjectOf(RunFirst), std::move(Items), std::move(Ends)); };
  StartRun(0);
  const auto AddNumber = [&](std::size_t Number) {
    char Digits[24];
    Items.append(Digits, std::to_chars(Digits, Digits + sizeof Digits, Number).ptr - Digits);
  };
  const auto AddRef = [&](const char* Key, std::size_t Entry) {
    Items += Key;
    AddNumber(static_cast<std::size_t>(ObjectOf(Entry)));
    Items += " 0 R";
  };
  for (std::size_t I = 0; I < FOutline.size(); ++I) {
    Items += "<< /Title ";
    AppendPdfText(Items, FOutline[I].Title);
    AddRef(" /Parent ", Tree.Parent[I]);
    if (Tree.Prev[I] != TOutlineTree::None)
      AddRef(" /Prev ", Tree.Prev[I]);
    if (Tree.Next[I] != TOutlineTree::None)
      AddRef(" /Next ", Tree.Next[I]);
    // Closed: a file's routines, or a routine's nested ones, show when asked for.
    const std::vector<std::size_t>& Children = Tree.Children[I];
    if (!Children.empty()) {
      AddRef(" /First ", Children.front());
      AddRef(" /Last ", Children.back());
      Items += " /Count -";
      AddNumber(Children.size());
    }
    Items += " /Dest [";
    AddNumber(static_cast<std::size_t>(FPages[FOutline[I].Page]));
    Items += " 0 R /XYZ null null null] >>";
    Ends.push_back(Items.size());
    if (Items.size() >= RunBytes) {
      SendRun();
      StartRun(I + 1);
    }
  }
  SendRun();
  const std::vector<std::size_t>& Top = Tree.TopEntries;
  Document.WriteObject(Outline, "<< /Type /Outlines /First " + Ref(Top.front()) + " /Last " + Ref(Top.back()) +
                                  " /Count " + QByteArray::number(static_cast<qulonglong>(Top.size())) + " >>");
  return Outline;
}

void TPdfPrinter::NewPage()
{
  CheckPrinting();
  FinishPage();
  StartPage();
}

TPdfPrinter::TAddedPage TPdfPrinter::AddPage(const TPdfPage& Page)
{
  CheckPrinting();
  FinishPage();
  TAddedPage Added;
  Added.Back = IsBack(FPages.size());
  Added.Fills = FResources.Number(Page, *FDocument);
  if (Added.Back)
    ReserveShift();
  Added.Content = FDocument->Reserve();
  Added.Page = FDocument->Reserve();
  FPages.push_back(Added.Page);
  return Added;
}

void TPdfPrinter::WritePage(const TAddedPage& Page, std::string&& Deflated)
{
  CheckPrinting();
  FDocument->WriteDeflated(Page.Content, {}, std::move(Deflated));
  FDocument->WriteObject(Page.Page, PageObject(Page.Content, {}, Page.Back));
}

QPointF TPdfPrinter::ToPoints(const QPoint& Pixel) const
{
  const double Scale = 72.0 / Resolution;
  const QPoint From = Origin(FPageBack);
  return {(From.x() + Pixel.x()) * Scale, FLayout.fullRectPoints().height() - (From.y() + Pixel.y()) * Scale};
}

// Device pixels, origin at the top left of the printable area, become
// points from the bottom left of the sheet.
QByteArray TPdfPrinter::PageSetup(bool Back) const
{
  const double Scale = 72.0 / Resolution;
  const QPoint From = Origin(Back);
  return PdfNumber(Scale) + " 0 0 " + PdfNumber(-Scale) + ' ' + PdfNumber(From.x() * Scale) + ' ' +
         PdfNumber(FLayout.fullRectPoints().height() - From.y() * Scale) + " cm\n";
}

void TPdfPrinter::StartPage()
{
  FPageBack = IsBack(FPages.size());
  FCanvas.BeginPage(PageSetup(FPageBack), FDocument->SpareBuffer());
  FPageOpen = true;
}

// A back drawn elsewhere was set up as a front: one stream, put before
// the content of each, moves it. Its number is taken with the first back's
// own, and it is written just before that back: both in the order of the
// pages, whichever worker finishes first.
void TPdfPrinter::ReserveShift()
{
  if (FShiftObject == 0 && Origin(true) != Origin(false))
    FShiftObject = FDocument->Reserve();
}

void TPdfPrinter::WriteShift()
{
  if (FShiftWritten)
    return;
  FShiftWritten = true;
  const double Shift = (Origin(true).x() - Origin(false).x()) * 72.0 / Resolution;
  FDocument->WriteStream(FShiftObject, {}, "1 0 0 1 " + PdfNumber(Shift).toStdString() + " 0 cm\n");
}

// One for every page, on the thread that every export worker waits on:
// written into one buffer, without the temporaries of joining parts.
QByteArray TPdfPrinter::PageObject(int Content, const QByteArray& Annotations, bool Back)
{
  const bool Shifted = Back && FShiftObject != 0;
  if (Shifted)
    WriteShift();
  const QRect Sheet = FLayout.fullRectPoints();
  QByteArray Object;
  Object.reserve(160 + Annotations.size());
  const auto AddNumber = [&](int Value) {
    char Digits[16];
    Object.append(Digits, std::to_chars(Digits, Digits + sizeof Digits, Value).ptr - Digits);
  };
  Object += "<< /Type /Page\n/Parent ";
  AddNumber(FPagesObject);
  Object += " 0 R /MediaBox [0 0 ";
  AddNumber(Sheet.width());
  Object += ' ';
  AddNumber(Sheet.height());
  Object += "] /Resources ";
  AddNumber(FResourcesObject);
  Object += " 0 R /Contents ";
  if (Shifted) {
    Object += '[';
    AddNumber(FShiftObject);
    Object += " 0 R ";
  }
  AddNumber(Content);
  Object += Shifted ? " 0 R]" : " 0 R";
  if (!Annotations.isEmpty()) {
    Object += " /Annots [";
    Object += Annotations;
    Object += ']';
  }
  Object += " >>";
  return Object;
}

// The page begun on this printer's canvas, if any, ends.
void TPdfPrinter::FinishPage()
{
  if (!FPageOpen)
    return;
  FPageOpen = false;
  std::string Data = FResources.Resolve(FCanvas.EndPage(), *FDocument);
  const int Content = FDocument->Reserve();
  FDocument->WriteStream(Content, {}, std::move(Data));
  const int Page = FDocument->Reserve();
  QByteArray Annotations;
  for (TLink& Link : FPageLinks) {
    Link.Object = FDocument->Reserve();
    Annotations += QByteArray::number(Link.Object) + " 0 R ";
    FLinks.push_back(Link);
  }
  FPageLinks.clear();
  FDocument->WriteObject(Page, PageObject(Content, Annotations, false));
  FPages.push_back(Page);
}

void TPdfPrinter::EndDoc()
{
  CheckPrinting();
  FinishPage();
  TPdfDocument& Document = *FDocument;
  Document.WriteObject(FResourcesObject, "<< /Font " + FResources.Write(Document) + " >>");
  // Entries and links name pages by their objects, which keep their
  // numbers wherever the pages go.
  std::vector<int> Kids(FPages);
  std::rotate(Kids.begin(), Kids.begin() + static_cast<std::ptrdiff_t>(FFrontPage), Kids.end());
  std::rotate(FOutline.begin(), FOutline.begin() + static_cast<std::ptrdiff_t>(FFrontEntry), FOutline.end());
  QByteArray KidsList;
  for (const int Page : Kids)
    KidsList += QByteArray::number(Page) + " 0 R ";
  Document.WriteObject(FPagesObject, "<< /Type /Pages /Kids [" + KidsList + "] /Count " +
                                       QByteArray::number(static_cast<qulonglong>(FPages.size())) + " >>");
  WriteLinks();
  const int Outline = WriteOutline();
  const int Catalog = Document.Reserve();
  Document.WriteObject(Catalog, "<< /Type /Catalog /Pages " + QByteArray::number(FPagesObject) + " 0 R" +
                                  (Outline ? " /Outlines " + QByteArray::number(Outline) + " 0 R /PageMode /UseOutlines"
                                           : QByteArray()) +
                                  (FDuplex.isEmpty() ? QByteArray() : " /ViewerPreferences << /Duplex /" + FDuplex + " >>") +
                                  " >>");
  const int Info = Document.Reserve();
  Document.WriteObject(Info, "<< /Title " + PdfText(FTitle) + " /Creator (Prentalo) /Producer (Prentalo)" +
                               " /CreationDate " + PdfDate(QDateTime::currentDateTime()) + " >>");
  Document.Finish(Catalog, Info);
  Abort();
}

void TPdfPrinter::Abort()
{
  FDocument.reset();
  FPageOpen = false;
  FCanvas.Reset();
  FResources.Clear();
}

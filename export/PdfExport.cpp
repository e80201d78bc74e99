#include "export/PdfExport.h"

#include "page/Contents.h"
#include "page/PagePainter.h"
#include "page/Sheets.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileName.h"
#include "platform/Memory.h"
#include "pdf/PdfPrinter.h"
#include "export/DrawAhead.h"
#include "export/Run.h"
#include "export/OutputFile.h"
#include "export/Progress.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <future>
#include <sched.h>

namespace {

// A file of the document, as drawn.
struct TFileDrawn {
  QString Title;
  // The sheet it starts on, from 0, in the order drawn.
  std::size_t FirstSheet = 0;
  int PageCount = 0;
};

// The files as one document, from the steps drawn ahead: each file begins
// on a new sheet, on a front when both sides are printed, with an outline
// entry when there are several and its routines under it. Pages drawn
// ahead are numbered here in order and deflated by the workers; they are
// written in order, a few runs behind.
class TDocumentOfFiles {
public:
  TDocumentOfFiles(TPdfPrinter& Document, TPagesAhead& Pages, const TSheetOptions& Sheets, TProgress& Progress,
                   bool FileEntries)
    : FDocument(Document), FPages(Pages), FSheets(Sheets), FProgress(Progress), FFileEntries(FileEntries)
  {
  }

  void StartFile(const QString& Title, int PageCount)
  {
    FTitle = Title;
    FPageCount = PageCount;
    FProgress.StartFile(PageCount);
  }
  void BeginDoc()
  {
    if (!FDocument.Printing())
      FDocument.Open();
    else if (FSheets.Duplex != TDuplex::None && FFileSheets % 2 == 1)
      AddBlankSheet();
    FFileSheets = 0;
    FFiles.push_back({FTitle, FDocument.PageIndex(), FPageCount});
    if (FFileEntries)
      FDocument.AddOutlineEntry(FTitle, 0, FFiles.back().FirstSheet);
  }
  void AddSheets(std::vector<TPdfPage>&& Sheets, int PageCount, const TCanvasState& Left)
  {
    FLeft = Left;
    FFileSheets += static_cast<int>(Sheets.size());
    Add(std::move(Sheets));
    for (int Page = 0; Page < PageCount; ++Page)
      FProgress.PageDone();
  }
  // The routines of the file drawn last, at the sheets that hold their
  // pages.
  void AddRoutines(const std::vector<TAheadRoutine>& Routines)
  {
    const int Under = FFileEntries ? 1 : 0;
    for (const TAheadRoutine& Routine : Routines)
      FDocument.AddOutlineEntry(Routine.Title, Under + Routine.Depth,
                                FFiles.back().FirstSheet + static_cast<std::size_t>(Routine.Page / FSheets.PagesPerSheet));
  }
  // Sends the sheets added since the last time to be deflated, and writes
  // those deflated: before the caller waits for the workers, which may be
  // waiting for room.
  void Send()
  {
    if (FBatch.empty())
      return;
    TWaiting Waiting;
    Waiting.Sheets = std::move(FBatchSheets);
    Waiting.Bytes = FBatchBytes;
    Waiting.Deflated = FPages.Deflate(std::move(FBatch));
    FSentSinceRelease += FBatchBytes;
    if (FSentSinceRelease >= ReleaseEvery) {
      FSentSinceRelease = 0;
      if (HeapResidentBytes() > ReleaseAbove)
        ReleaseFreedMemory();
    }
    FBatch.clear();
    FBatchSheets.clear();
    FBatchBytes = 0;
    FWaitingBytes += Waiting.Bytes;
    FWaiting.push_back(std::move(Waiting));
    while (FWaiting.size() > MaxWaiting || FWaitingBytes > MaxWaitingBytes ||
           (!FWaiting.empty() && FWaiting.front().Deflated.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
      WriteFirst();
  }
  // Writes every sheet added; the document's canvas goes on from the
  // state the last page left, as if it had drawn every page.
  void Flush()
  {
    Send();
    while (!FWaiting.empty())
      WriteFirst();
    FDocument.Canvas().Font = FLeft.Font;
    FDocument.Canvas().Brush = FLeft.Brush;
    FDocument.Canvas().Pen = FLeft.Pen;
  }
  const std::vector<TFileDrawn>& Files() const { return FFiles; }

private:
  void AddBlankSheet()
  {
    std::vector<TPdfPage> Blank(1);
    Blank[0].Content = FDocument.PageSetup().toStdString();
    Add(std::move(Blank));
  }

  struct TWaiting {
    std::vector<TPdfPrinter::TAddedPage> Sheets;
    std::future<std::vector<std::string>> Deflated;
    std::size_t Bytes = 0;
  };
  // Runs sent to be deflated and not yet written, and their bytes before;
  // sheets are sent in batches of about BatchBytes, since each sending may
  // wake a worker.
  static constexpr std::size_t MaxWaiting = 64;
  static constexpr std::size_t MaxWaitingBytes = 4 << 20;
  static constexpr std::size_t BatchBytes = 256 << 10;
  // Every worker frees into a heap of its own, where it stays: the heaps'
  // peaks would add up over a long export. Handing memory back stops every
  // worker for a moment, so it is done only once the heaps are large. A
  // large file's map does not count: handing back what the drawing of its
  // pages reuses at once cost its export a tenth of its time.
  static constexpr std::size_t ReleaseEvery = 32 << 20;
  static constexpr std::size_t ReleaseAbove = std::size_t{80} << 20;

  void Add(std::vector<TPdfPage>&& Sheets)
  {
    for (TPdfPage& Sheet : Sheets) {
      TPdfPrinter::TAddedPage Added = FDocument.AddPage(Sheet);
      FBatchBytes += Sheet.Content.size();
      FBatch.push_back({std::move(Sheet), std::move(Added.Fills)});
      FBatchSheets.push_back(std::move(Added));
    }
    if (FBatchBytes >= BatchBytes)
      Send();
  }
  void WriteFirst()
  {
    TWaiting& First = FWaiting.front();
    std::vector<std::string> Deflated = First.Deflated.get();
    for (std::size_t I = 0; I < Deflated.size(); ++I)
      FDocument.WritePage(First.Sheets[I], std::move(Deflated[I]));
    FWaitingBytes -= First.Bytes;
    FWaiting.pop_front();
  }

  TPdfPrinter& FDocument;
  TPagesAhead& FPages;
  const TSheetOptions& FSheets;
  TProgress& FProgress;
  bool FFileEntries;
  QString FTitle;
  int FPageCount = 0;
  int FFileSheets = 0;
  TCanvasState FLeft;
  std::vector<TFileDrawn> FFiles;
  std::deque<TWaiting> FWaiting;
  std::size_t FWaitingBytes = 0;
  std::vector<TPagesAhead::TPageToDeflate> FBatch;
  std::vector<TPdfPrinter::TAddedPage> FBatchSheets;
  std::size_t FBatchBytes = 0;
  std::size_t FSentSinceRelease = 0;
};

// The workers that draw: one for each processor the process may run on,
// but for one left to the caller and the document's writer where there
// are eight or more (with all of them drawing, the caller, which every
// worker waits on in turn, lost its processor to them: on 15 processors,
// 14 workers made compiler/ of fpc-source 8 % sooner than 15), unless
// PRENTALO_JOBS says how many; a value that is not a count from 1 to 64 is
// warned of and left aside.
int ExportWorkers()
{
  constexpr int MaxWorkers = 64;
  constexpr int LeaveOneFrom = 8;
  cpu_set_t Set;
  CPU_ZERO(&Set);
  const int Processors = sched_getaffinity(0, sizeof Set, &Set) == 0 ? CPU_COUNT(&Set) : 1;
  const int Allowed = std::clamp(Processors >= LeaveOneFrom ? Processors - 1 : Processors, 1, MaxWorkers);
  const QByteArray Asked = qgetenv("PRENTALO_JOBS");
  if (Asked.isEmpty())
    return Allowed;
  bool Number = false;
  const int Jobs = Asked.toInt(&Number);
  if (Number && Jobs >= 1 && Jobs <= MaxWorkers)
    return Jobs;
  Warn(QStringLiteral("PRENTALO_JOBS must be a number from 1 to %1, not \"%2\"; using %3")
         .arg(MaxWorkers)
         .arg(VisibleText(QString::fromLocal8Bit(Asked)))
         .arg(Allowed));
  return Allowed;
}

// A reader prints the document on both sides as the export laid it out.
QByteArray DuplexPreference(TDuplex Duplex)
{
  switch (Duplex) {
  case TDuplex::LongEdge:
    return "DuplexFlipLongEdge";
  case TDuplex::ShortEdge:
    return "DuplexFlipShortEdge";
  case TDuplex::None:
    break;
  }
  return {};
}

QString DocumentTitle(const std::vector<TInput>& Inputs)
{
  const QString First = VisibleText(QFileInfo(Inputs[0].Path).fileName());
  if (Inputs.size() == 1)
    return First;
  if (Inputs.size() == 2)
    return QStringLiteral("%1 and 1 more file").arg(First);
  return QStringLiteral("%1 and %2 more files").arg(First).arg(Inputs.size() - 1);
}

// The folder that holds every input: the title of a project.
QString CommonFolder(const std::vector<TInput>& Inputs)
{
  return VisibleText(InputsFolder(Inputs));
}

// A file's path as the contents list it: from the folder in their title,
// which holds every file.
QString PathInFolder(const QString& Folder, const QString& Path)
{
  return QDir(Folder).relativeFilePath(QDir::cleanPath(QFileInfo(Path).absoluteFilePath()));
}

// The contents pages, drawn once every file is and put in front of them,
// each line a link to its file's first sheet. The contents go on sheets
// of their own as the files do, and leave a file's first sheet a front.
void WriteContents(TPdfPrinter& Printer, const TSheetOptions& Options, QSize PageSize, const TPageDesign& Page,
                   const QString& Title, const std::vector<TFileDrawn>& Files)
{
  TSheetPrinter Sheets(Printer, Options, PageSize);
  // Before its first page begins, which is then a front.
  Printer.BeginFrontMatter();
  Sheets.NextFile();
  TContentsPages Contents(Sheets.Canvas(), Page.Header, Page.Footer, Sheets.PageWidth(), Sheets.PageHeight(),
                          Page.Options.Monochrome, Options.PagesPerSheet > 1);
  const int Pages = Contents.PageCount(static_cast<int>(Files.size()));
  const int ContentsSheets = SheetsOf(Options, Pages);
  std::vector<TContentsEntry> Entries;
  for (const TFileDrawn& File : Files)
    Entries.push_back(
      {PathInFolder(Title, File.Title), static_cast<int>(File.FirstSheet) + ContentsSheets + 1, File.PageCount});
  const TContentsHeading Heading{Title, QLocale().toString(Now().date(), QLocale::LongFormat), PrintedNow()};
  Printer.AddOutlineEntry(QStringLiteral("Contents"), 0, Printer.PageIndex());
  for (int Number = 1; Number <= Pages; ++Number) {
    if (Number > 1)
      Sheets.NewPage();
    for (const TContentsLine& Line : Contents.DrawPage(Number, Heading, Entries)) {
      const TFileDrawn& File = Files[static_cast<std::size_t>(Line.Entry)];
      Printer.AddLink(Sheets.OnSheet(Line.Area), static_cast<int>(File.FirstSheet));
    }
  }
  Sheets.EvenOut();
}

} // namespace

void ExportPdf(const TPdfExportOptions& Options)
{
  const QPageSize Paper = AskedPaper(Options).value_or(QPageSize(QPageSize::A4));
  CheckMargins(Options, Paper);
  std::vector<TInput> Inputs = ExpandInputs(Options.Inputs, Options.KeepGoing);
  if (Inputs.empty())
    throw Exception(QStringLiteral("None of the files could be exported"));
  // One file named alone keeps its page range and has no file entry in the
  // outline.
  const bool Alone = NamedAlone(Options.Inputs, Inputs);
  TOutputFile Output(Options.Output, InputIds(Inputs));
  WarnOfStandInFont(Options);

  const TPageDesign Page = ChosenPage(Options);
  TPdfPrinter Printer(Output.Fd(), Output.ShownName(), Paper, DocumentTitle(Inputs));
  Printer.SetMargins(FrontMargins(Options.Margins), Options.Sheets.Duplex != TDuplex::None);
  // Pages are laid out as on an upright sheet of their own, then put on
  // the sheets.
  const QSize PageSize(Printer.PageWidth(), Printer.PageHeight());
  Printer.SetOrientation(SheetOrientation(Options.Sheets));
  Printer.SetDuplexPreference(DuplexPreference(Options.Sheets.Duplex));
  const QSize SheetSize(Printer.PageWidth(), Printer.PageHeight());
  TProgress Progress(static_cast<int>(Inputs.size()), Options.Watcher);
  TAheadJob Job{Inputs,
                Page,
                Options.KeepGoing && !Alone,
                FixedPages(Alone ? Options.Pages : std::nullopt),
                Options.Sheets,
                PageSize,
                SheetSize,
                Printer.PageSetup(),
                [&Printer] { return Printer.NewCanvas(); },
                ExportWorkers(),
                Options.HeaderPath,
                ProjectFolder(Options.Inputs)};
  TPagesAhead Pages(std::move(Job));
  TDocumentOfFiles Document(Printer, Pages, Options.Sheets, Progress, !Alone || Options.Contents);
  int Exported = 0;
  const auto NextStep = [&] {
    if (!Pages.Holding())
      Document.Send();
    return Pages.Next();
  };
  for (TAheadStep Step = NextStep(); Step.Kind != TAheadStep::TKind::Finished; Step = NextStep()) {
    switch (Step.Kind) {
    case TAheadStep::TKind::StartFile:
      Document.StartFile(Step.Text, Step.PageCount);
      ++Exported;
      break;
    case TAheadStep::TKind::BeginDoc:
      Document.BeginDoc();
      break;
    case TAheadStep::TKind::Sheets:
      Document.AddSheets(std::move(Step.Sheets), Step.PageCount, Step.Left);
      break;
    case TAheadStep::TKind::Routines:
      Document.AddRoutines(Step.Routines);
      break;
    case TAheadStep::TKind::Warning:
      Warn(Step.Text);
      break;
    case TAheadStep::TKind::Finished:
      break;
    }
  }
  Document.Flush();
  Pages.Stop();
  if (Exported == 0)
    throw Exception(QStringLiteral("None of the files could be exported"));
  if (Options.Contents)
    WriteContents(Printer, Options.Sheets, PageSize, Page, CommonFolder(Inputs), Document.Files());
  Printer.EndDoc();
  Output.Commit();
  Progress.Done();
}

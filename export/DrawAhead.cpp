#include "export/DrawAhead.h"

#include "page/Band.h"
#include "page/PagePainter.h"
#include "page/RecordedCanvas.h"
#include "page/Routines.h"
#include "platform/FileName.h"
#include "pdf/PdfDocument.h"

#include <algorithm>

namespace {

// Pages a run: a multiple of every count of pages a sheet, so that a run
// starts a sheet; small enough that a large file keeps every worker busy.
constexpr int RunPages = 8;
// Runs drawn and not yet taken hold at most about this many bytes, and
// texts laid out ahead this many: a page of dense tables takes 130 kB.
constexpr std::size_t MaxBytesOut = 4 << 20;
constexpr std::size_t MaxBytesLoaded = 16 << 20;
// Units and files ahead a worker: far enough that a file slow to lay out
// leaves the workers drawing those after it, while the bytes bound memory.
constexpr std::size_t UnitsAheadPerWorker = 32;
constexpr std::size_t FilesAheadPerWorker = 16;

// The routines on the pages drawn. A routine whose enclosing ones fall
// before the first page goes up to the depth of the nearest one drawn.
std::vector<TAheadRoutine> RoutinesDrawn(const TSourceText& Text, TSyntax Syntax, const TPrintedPages& Printed)
{
  std::vector<TAheadRoutine> Result;
  // The depths of the routines drawn that enclose the next: in the file,
  // and in the result.
  std::vector<std::pair<int, int>> Enclosing;
  const auto PageOf = [&](int Line) { return Printed.Layout.PageOfRow(Printed.Layout.FRows.RowOf(Line)); };
  // The first line that starts on a page from Page on: pages follow the
  // lines.
  const auto FirstLineFrom = [&](int Page) {
    int Low = 0;
    int High = Text.Lines().Count();
    while (Low < High) {
      const int Mid = Low + (High - Low) / 2;
      if (PageOf(Mid) < Page)
        Low = Mid + 1;
      else
        High = Mid;
    }
    return Low;
  };
  const TLineSpan Drawn{FirstLineFrom(Printed.First), FirstLineFrom(Printed.Last + 1) - 1};
  for (const TRoutine& Routine : FindRoutines(Text.Lines(), Syntax, Drawn)) {
    const int Page = PageOf(Routine.Line);
    while (!Enclosing.empty() && Enclosing.back().first >= Routine.Depth)
      Enclosing.pop_back();
    const int Depth = Enclosing.empty() ? 0 : Enclosing.back().second + 1;
    Enclosing.emplace_back(Routine.Depth, Depth);
    Result.push_back({Routine.Title, Depth, Page - Printed.First});
  }
  return Result;
}

// A printer of sheets that keeps each one drawn on a worker's canvas.
class TRunPrinter : public TPrinter {
public:
  TRunPrinter(TPdfCanvas& Canvas, QSize Sheet, const QByteArray& Setup)
    : FCanvas(Canvas), FSheet(Sheet), FSetup(Setup)
  {
  }

  int PageWidth() override { return FSheet.width(); }
  int PageHeight() override { return FSheet.height(); }
  TCanvas& Canvas() override { return FCanvas; }
  bool Printing() const override { return FCanvas.Drawing(); }
  bool ToFile() const override { return true; }
  void BeginDoc() override { FCanvas.BeginPage(FSetup); }
  void NewPage() override
  {
    EndDoc();
    BeginDoc();
  }
  void EndDoc() override { FSheets.push_back(FCanvas.EndPage()); }
  void Abort() override { FCanvas.Reset(); }

  std::vector<TPdfPage> Take() { return std::move(FSheets); }

private:
  TPdfCanvas& FCanvas;
  QSize FSheet;
  const QByteArray& FSetup;
  std::vector<TPdfPage> FSheets;
};

} // namespace

// A file laid out, shared by the workers that draw its runs.
struct TPagesAhead::TLaidOutFile {
  TSourceText Text;
  TBand Header;
  TPrintedPages Printed;
};

// A file's steps: the head once it is laid out, then one unit for each run
// of pages and the last for its routines. The routines take longest, so
// they are given out first.
struct TPagesAhead::TFile {
  bool Prepared = false;
  std::vector<TAheadStep> Head;
  std::exception_ptr Error;
  std::shared_ptr<const TLaidOutFile> LaidOut;
  int Units = 0;
  int Given = 0;
  std::vector<std::optional<TAheadStep>> Drawn;
  std::vector<std::exception_ptr> Failed;
  int Finished = 0;
  std::size_t HeadTaken = 0;
  int Taken = 0;

  int NextGiven() const { return Given == 0 ? Units - 1 : Given - 1; }
};

struct TPagesAhead::TTask {
  enum class TKind { Deflate, Prepare, Unit };
  TKind Kind;
  std::size_t File = 0;
  int Unit = 0;
  // The document's first run of pages.
  bool OpensDocument = false;
  std::optional<TDeflating> Deflating = std::nullopt;
  // For a unit: its file, and the file's count of units.
  std::shared_ptr<const TLaidOutFile> LaidOut = nullptr;
  int Units = 0;
};

struct TPagesAhead::TPrepared {
  std::size_t File = 0;
  std::vector<TAheadStep> Head;
  std::exception_ptr Error;
  std::shared_ptr<const TLaidOutFile> LaidOut;
  int Runs = 0;
};

// A unit drawn. It keeps its file, so that the file's text goes when the
// last of them is handed over, outside the lock.
struct TPagesAhead::TDrawn {
  std::size_t File = 0;
  int Unit = 0;
  std::optional<TAheadStep> Step;
  std::exception_ptr Error;
  std::shared_ptr<const TLaidOutFile> LaidOut;
};

TPagesAhead::TPagesAhead(TAheadJob Job)
  : FJob(std::move(Job)), FWorkerCount(static_cast<std::size_t>(std::max(1, FJob.Workers))), FFiles(FJob.Inputs.size())
{
  FWorkers.reserve(FWorkerCount);
  for (std::size_t I = 0; I < FWorkerCount; ++I)
    FWorkers.emplace_back([this] { Work(); });
}

TPagesAhead::~TPagesAhead()
{
  Stop();
  for (std::thread& Worker : FWorkers)
    Worker.join();
}

void TPagesAhead::Stop()
{
  {
    const std::lock_guard Lock(FLock);
    FStop = true;
  }
  FWork.notify_all();
}

// Under the lock.
void TPagesAhead::WakeWorker()
{
  if (FIdle > 0)
    FWork.notify_one();
}

// Under the lock: room that the caller made may let a worker go on.
void TPagesAhead::WakeForRoom()
{
  if (FIdle > 0 && (UnitReady() || PrepareReady()))
    FWork.notify_one();
}

std::future<std::vector<std::string>> TPagesAhead::Deflate(std::vector<TPageToDeflate> Pages)
{
  std::future<std::vector<std::string>> Result;
  const std::lock_guard Lock(FLock);
  // A worker woken for the first waits takes the rest, and wakes another
  // while more wait.
  if (FDeflating.empty())
    WakeWorker();
  TDeflating& Deflating = FDeflating.emplace_back();
  Deflating.Pages = std::move(Pages);
  Result = Deflating.Done.get_future();
  return Result;
}

// Under the lock: whether a unit may be given out, the next in document
// order. Units are given in order, so the one the caller waits for is
// always given before those that fill the room, and each worker's pages
// reach the caller in the order it drew them, as its faces were met.
bool TPagesAhead::UnitReady()
{
  while (FGiving < FFiles.size() && FFiles[FGiving].Prepared && FFiles[FGiving].Given == FFiles[FGiving].Units)
    ++FGiving;
  return FGiving < FFiles.size() && FFiles[FGiving].Prepared && FUnitsOut < UnitsAheadPerWorker * FWorkerCount &&
         FBytesOut < MaxBytesOut;
}

// Under the lock: whether the next file may be laid out, while few wait.
bool TPagesAhead::PrepareReady() const
{
  const std::size_t Ahead = FilesAheadPerWorker * FWorkerCount;
  return FNextPrepared < FFiles.size() && FNextPrepared < FTaking + Ahead &&
         (FNextPrepared == FTaking || FBytesLoaded + InputBytes(FNextPrepared) <= MaxBytesLoaded);
}

std::size_t TPagesAhead::InputBytes(std::size_t Index) const
{
  return static_cast<std::size_t>(std::max<std::int64_t>(0, FJob.Inputs[Index].Size));
}

// Under the lock: deflating first, since the caller waits for it; then the
// next unit in document order; then the next file.
std::optional<TPagesAhead::TTask> TPagesAhead::Take()
{
  std::optional<TTask> Task;
  if (!FDeflating.empty()) {
    Task.emplace(TTask{TTask::TKind::Deflate});
    Task->Deflating = std::move(FDeflating.front());
    FDeflating.pop_front();
  } else if (UnitReady()) {
    TFile& File = FFiles[FGiving];
    const int Unit = File.NextGiven();
    ++File.Given;
    ++FUnitsOut;
    const bool IsRun = Unit < File.Units - 1;
    Task.emplace(TTask{TTask::TKind::Unit, FGiving, Unit, IsRun && !FPagesGiven, std::nullopt, File.LaidOut, File.Units});
    FPagesGiven = FPagesGiven || IsRun;
  } else if (PrepareReady()) {
    FBytesLoaded += InputBytes(FNextPrepared);
    Task.emplace(TTask{TTask::TKind::Prepare, FNextPrepared++});
  } else {
    return Task;
  }
  // Each worker that finds work wakes one more while there is more: a wake
  // of every worker a step would cost more than the step.
  if (!FDeflating.empty() || UnitReady() || PrepareReady())
    WakeWorker();
  return Task;
}

// Each worker hands over what it did and takes its next task in one hold
// of the lock: with every core drawing, holds of it are what the workers
// and the caller wait for.
void TPagesAhead::Work()
{
  const std::unique_ptr<TPdfCanvas> Canvas = FJob.NewCanvas();
  TDone Done;
  for (;;) {
    std::optional<TTask> Task;
    {
      std::unique_lock Lock(FLock);
      HandOver(Done);
      while (!FStop && !(Task = Take())) {
        ++FIdle;
        FWork.wait(Lock);
        --FIdle;
      }
      if (FStop)
        return;
    }
    // What the lists did not take, a file's text above all, goes here.
    Done = {};
    Done = Run(*Task, *Canvas);
  }
}

TPagesAhead::TDone TPagesAhead::Run(TTask& Task, TPdfCanvas& Canvas)
{
  switch (Task.Kind) {
  case TTask::TKind::Deflate:
    try {
      std::vector<std::string> Deflated;
      for (const TPageToDeflate& Page : Task.Deflating->Pages)
        Deflated.push_back(DeflateStream(FilledContent(Page.Page, Page.Fills)));
      Task.Deflating->Pages.clear();
      Task.Deflating->Done.set_value(std::move(Deflated));
    } catch (...) {
      Task.Deflating->Done.set_exception(std::current_exception());
    }
    return {};
  case TTask::TKind::Prepare:
    return Prepare(Task.File, Canvas);
  case TTask::TKind::Unit:
    return DrawUnit(Task, Canvas);
  }
  return {};
}

// Under the lock.
void TPagesAhead::HandOver(TDone& Done)
{
  if (auto* Prepared = std::get_if<TPrepared>(&Done))
    HandOver(*Prepared);
  else if (auto* Drawn = std::get_if<TDrawn>(&Done))
    HandOver(*Drawn);
}

// Loads and lays out a file, as a print run of it would, and says which of
// its pages are drawn.
TPagesAhead::TPrepared TPagesAhead::Prepare(std::size_t Index, TPdfCanvas& Canvas)
{
  const TInput& Input = FJob.Inputs[Index];
  TPrepared Prepared;
  Prepared.File = Index;
  std::vector<TAheadStep>& Head = Prepared.Head;
  auto LaidOut = std::make_shared<TLaidOutFile>();
  try {
    std::optional<TSourceText> Text = LoadOrSkip(Input.Path, FJob.KeepGoing, [&](const QString& Message) {
      Head.emplace_back(TAheadStep::TKind::Warning, Message);
    });
    if (Text) {
      LaidOut->Text = std::move(*Text);
      LaidOut->Header = FJob.Page.Header;
      LaidOut->Header.Text = HeaderText(FJob.HeaderPath, Input.Path, FJob.ProjectFolder);
      const int Width = FJob.PageSize.width();
      TPrintedPages& Printed = LaidOut->Printed;
      Printed.Layout = LayOutPages(LaidOut->Text, FJob.Page.Options, LaidOut->Header, FJob.Page.Footer,
                                   {Width, FJob.PageSize.height(), Width}, Canvas);
      const int PageCount = Printed.Layout.FPageCount;
      Head.emplace_back(TAheadStep::TKind::StartFile, VisibleText(Input.Path), PageCount);
      if (const std::optional<TPageRange> Chosen = FJob.Range(PageCount)) {
        Printed.First = std::max(1, Chosen->First);
        Printed.Last = std::min(PageCount, Chosen->Last);
      } else {
        Printed.Last = 0;
      }
      if (Printed.First <= Printed.Last) {
        // Page after page may start inside a long wrapped line: without the
        // points each would be lexed from the line's start.
        if (FJob.Page.Options.Wrap)
          LaidOut->Text.WaitForResumePoints();
        Head.emplace_back(TAheadStep::TKind::BeginDoc);
        Prepared.Runs = (Printed.Last - Printed.First + RunPages) / RunPages;
      }
    }
  } catch (...) {
    Prepared.Error = std::current_exception();
    Prepared.Runs = 0;
  }
  Prepared.LaidOut = std::move(LaidOut);
  return Prepared;
}

// Under the lock.
void TPagesAhead::HandOver(TPrepared& Prepared)
{
  const std::size_t Index = Prepared.File;
  TFile& File = FFiles[Index];
  File.Head = std::move(Prepared.Head);
  File.Error = Prepared.Error;
  // The routines follow the runs.
  File.Units = Prepared.Runs > 0 ? Prepared.Runs + 1 : 0;
  // A file with nothing to draw keeps no text: the worker drops it.
  if (File.Units > 0)
    File.LaidOut = Prepared.LaidOut;
  else
    FBytesLoaded -= InputBytes(Index);
  File.Drawn.resize(static_cast<std::size_t>(File.Units));
  File.Failed.resize(static_cast<std::size_t>(File.Units));
  File.Prepared = true;
  if (FCallerWaits && Index == FTaking)
    FDone.notify_one();
}

TPagesAhead::TDrawn TPagesAhead::DrawUnit(const TTask& Task, TPdfCanvas& Canvas)
{
  TDrawn Drawn{Task.File, Task.Unit, std::nullopt, nullptr, Task.LaidOut};
  try {
    const TPrintedPages& Printed = Task.LaidOut->Printed;
    if (Task.Unit == Task.Units - 1) {
      Drawn.Step.emplace(TAheadStep::TKind::Routines);
      Drawn.Step->Routines = RoutinesDrawn(Task.LaidOut->Text, FJob.Page.Options.Syntax, Printed);
    } else {
      const int First = Printed.First + Task.Unit * RunPages;
      Drawn.Step =
        DrawRun(*Task.LaidOut, First, std::min(Printed.Last, First + RunPages - 1), Task.OpensDocument, Canvas);
    }
  } catch (...) {
    Canvas.Reset();
    Drawn.Step.reset();
    Drawn.Error = std::current_exception();
  }
  return Drawn;
}

// Under the lock.
void TPagesAhead::HandOver(TDrawn& Drawn)
{
  TFile& File = FFiles[Drawn.File];
  const auto Unit = static_cast<std::size_t>(Drawn.Unit);
  if (Drawn.Step)
    FBytesOut += Drawn.Step->Bytes;
  File.Drawn[Unit] = std::move(Drawn.Step);
  File.Failed[Unit] = Drawn.Error;
  if (++File.Finished == File.Units)
    Release(File, Drawn.File);
  // The caller waits for one unit only.
  if (FCallerWaits && Drawn.File == FTaking && Drawn.Unit == File.Taken)
    FDone.notify_one();
}

// The font, brush and pen a page leaves on Canvas: those its bands leave,
// and its text's font.
TCanvasState TPagesAhead::LeftByPage(const TLaidOutFile& File, TCanvas& Canvas) const
{
  TRecordedCanvas Probe(Canvas);
  const TPageLayout& Layout = File.Printed.Layout;
  const bool Monochrome = FJob.Page.Options.Monochrome;
  TBand Footer = FJob.Page.Footer;
  Footer.Text = PrintedNow();
  DrawBand(Probe, File.Header, Layout.FHeaderTop, Layout.FPageWidth, 1, Layout.FPageCount, Monochrome);
  DrawBand(Probe, Footer, Layout.FFooterTop, Layout.FPageWidth, 0, Layout.FPageCount, Monochrome);
  return {FJob.Page.Options.SourceFont, Probe.Brush, Probe.Pen};
}

// Pages First to Last of a file, on sheets of their own as a print run of
// the file puts them. The document's first page starts on a new canvas;
// any other with what a page leaves on the canvas, the same for every page
// of a document.
TAheadStep TPagesAhead::DrawRun(const TLaidOutFile& File, int First, int Last, bool OpensDocument,
                                TPdfCanvas& Canvas) const
{
  const TCanvasState Start = OpensDocument ? TCanvasState{} : LeftByPage(File, Canvas);
  Canvas.Font = Start.Font;
  Canvas.Brush = Start.Brush;
  Canvas.Pen = Start.Pen;
  TRunPrinter Run(Canvas, FJob.SheetSize, FJob.SheetSetup);
  TSheetPrinter Sheets(Run, FJob.SheetOptions, FJob.PageSize);
  const TPrintedPages& Printed = File.Printed;
  TPagePainter Painter(Sheets.Canvas(), File.Text, FJob.Page.Options, File.Header, FJob.Page.Footer,
                       Printed.Layout);
  Sheets.BeginDoc();
  for (int Page = First; Page <= Last; ++Page) {
    if (Page > First)
      Sheets.NewPage();
    Painter.DrawPage(Page, {PrintedNow(), std::nullopt});
  }
  Sheets.EndDoc();
  TAheadStep Step(TAheadStep::TKind::Sheets, {}, Last - First + 1);
  Step.Sheets = Run.Take();
  for (const TPdfPage& Sheet : Step.Sheets)
    Step.Bytes += Sheet.Content.size();
  Step.Left = {Canvas.Font, Canvas.Brush, Canvas.Pen};
  return Step;
}

TAheadStep TPagesAhead::Next()
{
  if (FReady.empty())
    TakeReady();
  TAheadStep Step = std::move(FReady.front());
  FReady.pop_front();
  return Step;
}

// The steps ready in document order, up to about MaxBytesTaken of runs,
// in one hold of the lock: each hold and wake of the caller costs more than
// a small file's step. Waits for the first step only.
void TPagesAhead::TakeReady()
{
  constexpr std::size_t MaxBytesTaken = 1 << 20;
  std::unique_lock Lock(FLock);
  const auto Wait = [&](const auto& Ready) {
    FCallerWaits = true;
    FDone.wait(Lock, Ready);
    FCallerWaits = false;
  };
  // What stopped a worker is raised once the steps before it are taken.
  const auto Raise = [&](const std::exception_ptr& Error) {
    if (FReady.empty())
      std::rethrow_exception(Error);
  };
  std::size_t Bytes = 0;
  while (Bytes < MaxBytesTaken) {
    if (FTaking == FFiles.size()) {
      FReady.emplace_back(TAheadStep::TKind::Finished);
      break;
    }
    TFile& File = FFiles[FTaking];
    if (!File.Prepared) {
      if (!FReady.empty())
        break;
      Wait([&] { return File.Prepared; });
    }
    if (File.HeadTaken < File.Head.size()) {
      FReady.push_back(std::move(File.Head[File.HeadTaken++]));
      continue;
    }
    if (File.Error) {
      Raise(File.Error);
      break;
    }
    if (File.Taken == File.Units) {
      ++FTaking;
      continue;
    }
    const auto Unit = static_cast<std::size_t>(File.Taken);
    const auto Done = [&] { return File.Drawn[Unit] || File.Failed[Unit]; };
    if (!Done()) {
      if (!FReady.empty())
        break;
      Wait(Done);
    }
    if (File.Failed[Unit]) {
      Raise(File.Failed[Unit]);
      break;
    }
    ++File.Taken;
    --FUnitsOut;
    FBytesOut -= File.Drawn[Unit]->Bytes;
    Bytes += File.Drawn[Unit]->Bytes;
    FReady.push_back(std::move(*File.Drawn[Unit]));
    File.Drawn[Unit].reset();
  }
  WakeForRoom();
}

// Under the lock: a file whose units are all drawn, or that has none,
// needs its text no more.
void TPagesAhead::Release(TFile& File, std::size_t Index)
{
  File.LaidOut.reset();
  FBytesLoaded -= InputBytes(Index);
}

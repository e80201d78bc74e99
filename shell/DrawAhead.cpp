#include "shell/DrawAhead.h"

#include "page/PagePainter.h"
#include "page/RecordedCanvas.h"
#include "page/Routines.h"
#include "platform/FileName.h"
#include "pdf/PdfDocument.h"

#include <algorithm>

namespace {

// Pages a run: a multiple of every count of pages a sheet, so that a run
// starts a sheet; small enough that a large file keeps every worker busy.
constexpr int RunPages = 32;

// The routines on the pages drawn. A routine whose enclosing ones fall
// before the first page goes up to the depth of the nearest one drawn.
std::vector<TAheadRoutine> RoutinesDrawn(const TSourceText& Text, const TPageLayout& Layout, int First, int Last)
{
  std::vector<TAheadRoutine> Result;
  // The depths of the routines drawn that enclose the next: in the file,
  // and in the result.
  std::vector<std::pair<int, int>> Enclosing;
  const auto PageOf = [&](int Line) { return Layout.PageOfRow(Layout.FRows.RowOf(Line)); };
  const auto Drawn = [&](int Line) {
    const int Page = PageOf(Line);
    return Page >= First && Page <= Last;
  };
  for (const TRoutine& Routine : FindRoutines(Text.Lines(), Drawn)) {
    const int Page = PageOf(Routine.Line);
    while (!Enclosing.empty() && Enclosing.back().first >= Routine.Depth)
      Enclosing.pop_back();
    const int Depth = Enclosing.empty() ? 0 : Enclosing.back().second + 1;
    Enclosing.emplace_back(Routine.Depth, Depth);
    Result.push_back({Routine.Title, Depth, Page - First});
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
  TPageLayout Layout;
  int First = 1;
  int Last = 1;
};

// A file's steps: the head once it is laid out, then one unit for each run
// of pages and the last for its routines.
struct TPagesAhead::TFile {
  bool Prepared = false;
  std::vector<TAheadStep> Head;
  std::exception_ptr Error;
  std::shared_ptr<const TLaidOutFile> LaidOut;
  int Units = 0;
  int Given = 0;
  std::vector<std::optional<TAheadStep>> Drawn;
  std::vector<std::exception_ptr> Failed;
  std::size_t HeadTaken = 0;
  int Taken = 0;
};

struct TPagesAhead::TTask {
  enum class TKind { Deflate, Prepare, Unit };
  TKind Kind;
  std::size_t File = 0;
  int Unit = 0;
  // The document's first run of pages.
  bool OpensDocument = false;
  std::optional<TDeflating> Deflating;
};

TPagesAhead::TPagesAhead(TAheadJob Job) : FJob(std::move(Job)), FFiles(FJob.Inputs.size())
{
  for (int I = 0; I < std::max(1, FJob.Workers); ++I)
    FWorkers.emplace_back([this] { Work(); });
}

TPagesAhead::~TPagesAhead()
{
  {
    const std::lock_guard Lock(FLock);
    FStop = true;
  }
  FWork.notify_all();
  for (std::thread& Worker : FWorkers)
    Worker.join();
}

std::future<std::vector<std::string>> TPagesAhead::Deflate(std::vector<std::string> Streams)
{
  std::future<std::vector<std::string>> Result;
  {
    const std::lock_guard Lock(FLock);
    TDeflating& Deflating = FDeflating.emplace_back();
    Deflating.Streams = std::move(Streams);
    Result = Deflating.Done.get_future();
  }
  FWork.notify_one();
  return Result;
}

// Under the lock: deflating first, since the caller waits for it; then the
// next run in document order; then the next file, while few wait.
std::optional<TPagesAhead::TTask> TPagesAhead::Take()
{
  if (!FDeflating.empty()) {
    TTask Task{TTask::TKind::Deflate};
    Task.Deflating = std::move(FDeflating.front());
    FDeflating.pop_front();
    return Task;
  }
  while (FGiving < FFiles.size() && FFiles[FGiving].Prepared && FFiles[FGiving].Given == FFiles[FGiving].Units)
    ++FGiving;
  const int Workers = static_cast<int>(FWorkers.size());
  if (FGiving < FFiles.size() && FFiles[FGiving].Prepared && FUnitsOut < 2 * Workers + 2) {
    ++FUnitsOut;
    TTask Task{TTask::TKind::Unit, FGiving, FFiles[FGiving].Given++, !FPagesGiven};
    FPagesGiven = true;
    return Task;
  }
  if (FNextPrepared < FFiles.size() && FNextPrepared < FTaking + static_cast<std::size_t>(Workers) + 2)
    return TTask{TTask::TKind::Prepare, FNextPrepared++};
  return std::nullopt;
}

void TPagesAhead::Work()
{
  const std::unique_ptr<TPdfCanvas> Canvas = FJob.NewCanvas();
  for (;;) {
    std::optional<TTask> Task;
    {
      std::unique_lock Lock(FLock);
      FWork.wait(Lock, [&] { return FStop || (Task = Take()); });
      if (FStop)
        return;
    }
    switch (Task->Kind) {
    case TTask::TKind::Deflate:
      try {
        std::vector<std::string> Deflated;
        for (const std::string& Stream : Task->Deflating->Streams)
          Deflated.push_back(DeflateStream(Stream));
        Task->Deflating->Done.set_value(std::move(Deflated));
      } catch (...) {
        Task->Deflating->Done.set_exception(std::current_exception());
      }
      break;
    case TTask::TKind::Prepare:
      Prepare(Task->File, *Canvas);
      break;
    case TTask::TKind::Unit:
      DrawUnit(Task->File, Task->Unit, Task->OpensDocument, *Canvas);
      break;
    }
  }
}

// Loads and lays out a file, as a print run of it would, and says which of
// its pages are drawn.
void TPagesAhead::Prepare(std::size_t Index, TPdfCanvas& Canvas)
{
  const TInput& Input = FJob.Inputs[Index];
  std::vector<TAheadStep> Head;
  std::exception_ptr Error;
  auto LaidOut = std::make_shared<TLaidOutFile>();
  int Runs = 0;
  try {
    std::optional<TSourceText> Text = LoadOrSkip(Input.Path, FJob.KeepGoing, [&](const QString& Message) {
      Head.emplace_back(TAheadStep::TKind::Warning, Message);
    });
    if (Text) {
      LaidOut->Text = std::move(*Text);
      LaidOut->Header = FJob.Page.Header;
      LaidOut->Header.Text = VisibleText(Input.Path);
      const int Width = FJob.PageSize.width();
      LaidOut->Layout = LayOutPages(LaidOut->Text, FJob.Page.Options, LaidOut->Header, FJob.Page.Footer,
                                    {Width, FJob.PageSize.height(), Width}, Canvas);
      const int PageCount = LaidOut->Layout.FPageCount;
      Head.emplace_back(TAheadStep::TKind::StartFile, LaidOut->Header.Text, PageCount);
      if (const std::optional<TPageRange> Chosen = FJob.Range(PageCount)) {
        LaidOut->First = std::max(1, Chosen->First);
        LaidOut->Last = std::min(PageCount, Chosen->Last);
      } else {
        LaidOut->Last = 0;
      }
      if (LaidOut->First <= LaidOut->Last) {
        // Page after page may start inside a long wrapped line: without the
        // points each would be lexed from the line's start.
        if (FJob.Page.Options.Wrap)
          LaidOut->Text.WaitForResumePoints();
        Head.emplace_back(TAheadStep::TKind::BeginDoc);
        Runs = (LaidOut->Last - LaidOut->First + RunPages) / RunPages;
      }
    }
  } catch (...) {
    Error = std::current_exception();
    Runs = 0;
  }
  {
    const std::lock_guard Lock(FLock);
    TFile& File = FFiles[Index];
    File.Head = std::move(Head);
    File.Error = Error;
    File.LaidOut = std::move(LaidOut);
    // The routines follow the runs.
    File.Units = Runs > 0 ? Runs + 1 : 0;
    File.Drawn.resize(static_cast<std::size_t>(File.Units));
    File.Failed.resize(static_cast<std::size_t>(File.Units));
    File.Prepared = true;
  }
  // Only the caller waits for steps.
  FDone.notify_one();
  if (Runs > 0)
    FWork.notify_all();
}

void TPagesAhead::DrawUnit(std::size_t Index, int Unit, bool OpensDocument, TPdfCanvas& Canvas)
{
  std::shared_ptr<const TLaidOutFile> LaidOut;
  int Units = 0;
  {
    const std::lock_guard Lock(FLock);
    LaidOut = FFiles[Index].LaidOut;
    Units = FFiles[Index].Units;
  }
  std::optional<TAheadStep> Step;
  std::exception_ptr Error;
  try {
    if (Unit == Units - 1) {
      Step.emplace(TAheadStep::TKind::Routines);
      Step->Routines = RoutinesDrawn(LaidOut->Text, LaidOut->Layout, LaidOut->First, LaidOut->Last);
    } else {
      const int First = LaidOut->First + Unit * RunPages;
      Step = DrawRun(*LaidOut, First, std::min(LaidOut->Last, First + RunPages - 1), OpensDocument, Canvas);
    }
  } catch (...) {
    Canvas.Reset();
    Error = std::current_exception();
  }
  {
    const std::lock_guard Lock(FLock);
    FFiles[Index].Drawn[static_cast<std::size_t>(Unit)] = std::move(Step);
    FFiles[Index].Failed[static_cast<std::size_t>(Unit)] = Error;
  }
  FDone.notify_one();
}

// Pages First to Last of a file, on sheets of their own as a print run of
// the file puts them. The document's first page starts on a new canvas;
// any other with what a page leaves on the canvas, the same for every page
// of a document: found by drawing the first page once, only recorded.
TAheadStep TPagesAhead::DrawRun(const TLaidOutFile& File, int First, int Last, bool OpensDocument,
                                TPdfCanvas& Canvas) const
{
  const TPageExtras Extras{PrintedNow(), std::nullopt};
  TCanvasState Start;
  if (!OpensDocument) {
    TRecordedCanvas Probe(Canvas);
    TPagePainter(Probe, File.Text, FJob.Page.Options, File.Header, FJob.Page.Footer, File.Layout)
      .DrawPage(First, Extras);
    Start = {Probe.Font, Probe.Brush, Probe.Pen};
  }
  Canvas.Font = Start.Font;
  Canvas.Brush = Start.Brush;
  Canvas.Pen = Start.Pen;
  TRunPrinter Run(Canvas, FJob.SheetSize, FJob.SheetSetup);
  TSheetPrinter Sheets(Run, FJob.SheetOptions, FJob.PageSize);
  TPagePainter Painter(Sheets.Canvas(), File.Text, FJob.Page.Options, File.Header, FJob.Page.Footer, File.Layout);
  Sheets.BeginDoc();
  for (int Page = First; Page <= Last; ++Page) {
    if (Page > First)
      Sheets.NewPage();
    Painter.DrawPage(Page, {PrintedNow(), std::nullopt});
  }
  Sheets.EndDoc();
  TAheadStep Step(TAheadStep::TKind::Sheets, {}, Last - First + 1);
  Step.Sheets = Run.Take();
  Step.Left = {Canvas.Font, Canvas.Brush, Canvas.Pen};
  return Step;
}

TAheadStep TPagesAhead::Next()
{
  std::unique_lock Lock(FLock);
  for (;;) {
    if (FTaking == FFiles.size())
      return TAheadStep(TAheadStep::TKind::Finished);
    TFile& File = FFiles[FTaking];
    FDone.wait(Lock, [&] { return File.Prepared; });
    if (File.HeadTaken < File.Head.size())
      return std::move(File.Head[File.HeadTaken++]);
    if (File.Error)
      std::rethrow_exception(File.Error);
    if (File.Taken < File.Units) {
      const auto Unit = static_cast<std::size_t>(File.Taken);
      FDone.wait(Lock, [&] { return File.Drawn[Unit] || File.Failed[Unit]; });
      if (File.Failed[Unit])
        std::rethrow_exception(File.Failed[Unit]);
      ++File.Taken;
      --FUnitsOut;
      TAheadStep Step = std::move(*File.Drawn[Unit]);
      File.Drawn[Unit].reset();
      Lock.unlock();
      // Room for one more unit.
      FWork.notify_one();
      return Step;
    }
    File.LaidOut.reset();
    ++FTaking;
    FWork.notify_one();
  }
}

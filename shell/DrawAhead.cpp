#include "shell/DrawAhead.h"

#include "page/Routines.h"
#include "platform/Exceptions.h"
#include "platform/FileName.h"

namespace {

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

} // namespace

// The worker's printer: each job step and each page's recorded calls
// become a step for the caller.
class TPagesAhead::TRecordingPrinter : public TPrinter {
public:
  TRecordingPrinter(TPagesAhead& Owner, TCanvas& Measure)
    : FOwner(Owner), FCanvas(Measure)
  {
  }

  int PageWidth() override { return FOwner.FJob.PageWidth; }
  int PageHeight() override { return FOwner.FJob.PageHeight; }
  TCanvas& Canvas() override { return FCanvas; }
  bool Printing() const override { return FInJob; }
  bool ToFile() const override { return true; }
  void BeginDoc() override
  {
    FCanvas.Take();
    FOwner.Post(TAheadStep(TAheadStep::TKind::BeginDoc));
    FInJob = true;
  }
  void NewPage() override
  {
    PostPage();
    FOwner.Post(TAheadStep(TAheadStep::TKind::NewPage));
  }
  void EndDoc() override
  {
    PostPage();
    FInJob = false;
    FOwner.Post(TAheadStep(TAheadStep::TKind::EndDoc));
  }
  // A job is given up only on an error, which ends the whole run.
  void Abort() override { FInJob = false; }

private:
  void PostPage()
  {
    TAheadStep Step(TAheadStep::TKind::Page);
    Step.Calls = FCanvas.Take();
    FOwner.Post(std::move(Step));
  }

  TPagesAhead& FOwner;
  TRecordedCanvas FCanvas;
  bool FInJob = false;
};

TPagesAhead::TPagesAhead(TAheadJob Job) : FJob(std::move(Job)), FWorker([this] { Run(); }) {}

TPagesAhead::~TPagesAhead()
{
  {
    const std::lock_guard Lock(FLock);
    FStop = true;
  }
  FRoom.notify_all();
  FWorker.join();
}

void TPagesAhead::Post(TAheadStep Step)
{
  const bool IsPage = Step.Kind == TAheadStep::TKind::Page;
  bool Wake = false;
  {
    std::unique_lock Lock(FLock);
    if (IsPage && FPagesWaiting >= MaxPagesWaiting && !FStop) {
      FPosterWaits = true;
      FRoom.wait(Lock, [&] { return FStop || FPagesWaiting < MaxPagesWaiting; });
      FPosterWaits = false;
    }
    if (FStop)
      throw TStopped();
    FSteps.push_back(std::move(Step));
    FPagesWaiting += IsPage;
    Wake = FTakerWaits;
  }
  if (Wake)
    FPosted.notify_one();
}

// Takes every step posted so far at once: a wake for each would cost more
// than the step.
TAheadStep TPagesAhead::Next()
{
  if (FTaken.empty()) {
    bool Wake = false;
    {
      std::unique_lock Lock(FLock);
      if (FSteps.empty() && !FError) {
        FTakerWaits = true;
        FPosted.wait(Lock, [&] { return !FSteps.empty() || FError; });
        FTakerWaits = false;
      }
      if (FSteps.empty())
        std::rethrow_exception(FError);
      FTaken.swap(FSteps);
      FPagesWaiting = 0;
      Wake = FPosterWaits;
    }
    if (Wake)
      FRoom.notify_one();
  }
  TAheadStep Step = std::move(FTaken.front());
  FTaken.pop_front();
  return Step;
}

void TPagesAhead::Run()
{
  try {
    TRecordingPrinter Printer(*this, *FJob.Measure);
    for (const TInput& Input : FJob.Inputs)
      DrawFile(Printer, Input);
    Post(TAheadStep(TAheadStep::TKind::Finished));
  } catch (const TStopped&) {
  } catch (...) {
    const std::lock_guard Lock(FLock);
    FError = std::current_exception();
    FPosted.notify_one();
  }
}

void TPagesAhead::DrawFile(TRecordingPrinter& Printer, const TInput& Input)
{
  std::optional<TSourceText> Text = LoadOrSkip(Input.Path, FJob.KeepGoing, [this](const QString& Message) {
    Post(TAheadStep(TAheadStep::TKind::Warning, Message));
  });
  if (!Text)
    return;
  TBand Header = FJob.Page.Header;
  Header.Text = VisibleText(Input.Path);
  const std::optional<TPrintedPages> Printed =
    PrintPages(Printer, {*Text, FJob.Page.Options, Header, FJob.Page.Footer}, [&](int PageCount) {
      Post(TAheadStep(TAheadStep::TKind::StartFile, Header.Text, PageCount));
      return FJob.Range(PageCount);
    });
  if (!Printed)
    return;
  TAheadStep Step(TAheadStep::TKind::Routines);
  Step.Routines = RoutinesDrawn(*Text, FJob.Page.Options.Syntax, *Printed);
  Post(std::move(Step));
}

#pragma once

#include "page/Printing.h"
#include "page/RecordedCanvas.h"
#include "shell/Headless.h"
#include "shell/SourceListDesign.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A routine of a file, for the outline.
struct TAheadRoutine {
  QString Title;
  int Depth = 0;
  // The page that shows its heading, from 0 for the file's first page
  // drawn.
  int Page = 0;
};

// What the worker that draws ahead hands over, in the order of a print run
// on a single printer; the routines of a file follow its pages.
struct TAheadStep {
  enum class TKind { StartFile, BeginDoc, Page, NewPage, EndDoc, Routines, Warning, Finished };

  explicit TAheadStep(TKind Kind, QString Text = {}, int PageCount = 0)
    : Kind(Kind), Text(std::move(Text)), PageCount(PageCount)
  {
  }

  TKind Kind;
  // The file's title, or the warning.
  QString Text;
  // The file's page count.
  int PageCount = 0;
  TRecordedCalls Calls;
  std::vector<TAheadRoutine> Routines;
};

// What there is to draw.
struct TAheadJob {
  std::vector<TInput> Inputs;
  TPageDesign Page;
  bool KeepGoing = false;
  TPrintChooser Range;
  // The page of the printer the steps are for, and a canvas that measures
  // as its canvas does, for the worker's own use.
  int PageWidth = 0;
  int PageHeight = 0;
  std::unique_ptr<TCanvas> Measure;
};

// Files loaded, laid out and drawn on a worker thread while the caller
// writes the pages drawn before: the worker records each page's drawing
// calls, and Next hands them over in order, to be made on the printer's
// canvas. A few dozen pages at most wait; dropping it stops the worker.
class TPagesAhead {
public:
  explicit TPagesAhead(TAheadJob Job);
  ~TPagesAhead();
  TPagesAhead(const TPagesAhead&) = delete;
  TPagesAhead& operator=(const TPagesAhead&) = delete;

  // The next step; raises what stopped the worker, once the steps before
  // it are taken.
  TAheadStep Next();

private:
  class TStopped {};
  class TRecordingPrinter;

  void Run();
  void DrawFile(TRecordingPrinter& Printer, const TInput& Input);
  void Post(TAheadStep Step);

  static constexpr int MaxPagesWaiting = 32;

  TAheadJob FJob;
  std::mutex FLock;
  std::condition_variable FPosted;
  std::condition_variable FRoom;
  std::deque<TAheadStep> FSteps;
  int FPagesWaiting = 0;
  // Who sleeps on a condition, so that the other wakes it only then.
  bool FTakerWaits = false;
  bool FPosterWaits = false;
  bool FStop = false;
  // The caller's own: steps taken over at once, handed out one by one.
  std::deque<TAheadStep> FTaken;
  std::exception_ptr FError;
  std::thread FWorker;
};

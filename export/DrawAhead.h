#pragma once

#include "page/Printing.h"
#include "page/Sheets.h"
#include "pdf/PdfCanvas.h"
#include "pdf/PdfResources.h"
#include "export/HeaderPath.h"
#include "export/Run.h"
#include "export/SourceListDesign.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

// The font, brush and pen a canvas is left with: a band draws its frame
// with the pen it finds, so a run of pages starts with those one canvas
// drawing every page in order would have had. Only the bands of a page
// change the pen and brush.
struct TCanvasState {
  TFont Font;
  TBrush Brush;
  TPen Pen;
};

// A routine of a file, for the outline.
struct TAheadRoutine {
  QString Title;
  int Depth = 0;
  // The page that shows its heading, from 0 for the file's first page
  // drawn.
  int Page = 0;
};

// What the workers that draw ahead hand over, in the order of the
// document: for each file its warnings, its start, the start of its pages
// when any are drawn, its sheets a run of pages at a time, and its
// routines.
struct TAheadStep {
  enum class TKind { StartFile, BeginDoc, Sheets, Routines, Warning, Finished };

  explicit TAheadStep(TKind Kind, QString Text = {}, int PageCount = 0)
    : Kind(Kind), Text(std::move(Text)), PageCount(PageCount)
  {
  }

  TKind Kind;
  // The file's title, or the warning.
  QString Text;
  // The file's page count; for sheets, the pages on them.
  int PageCount = 0;
  std::vector<TPdfPage> Sheets;
  // For sheets: the canvas as their last page left it, and the bytes of
  // their content.
  TCanvasState Left;
  std::size_t Bytes = 0;
  std::vector<TAheadRoutine> Routines;
};

// What there is to draw, and how.
struct TAheadJob {
  std::vector<TInput> Inputs;
  TPageDesign Page;
  bool KeepGoing = false;
  TPrintChooser Range;
  TSheetOptions SheetOptions;
  // The page as laid out, the sheet's printable area (both in device
  // pixels), and what each sheet's content begins with.
  QSize PageSize;
  QSize SheetSize;
  QByteArray SheetSetup;
  // A canvas for each worker, made on its thread.
  std::function<std::unique_ptr<TPdfCanvas>()> NewCanvas;
  int Workers = 1;
  // What each file's header names it by.
  THeaderPath HeaderPath = THeaderPath::Full;
  QString ProjectFolder;
};

// Files loaded, laid out and drawn by a pool of workers while the caller
// writes what was drawn before. Each file is laid out by one worker; its
// routines are found by one worker while its pages go in runs to any
// worker, each drawn on the worker's own canvas. Next hands the steps over
// in document order; the workers also deflate what the caller gives them,
// before drawing more. What waits is bounded in bytes: a few megabytes of
// runs drawn, and of texts laid out; dropping it stops the workers.
class TPagesAhead {
public:
  explicit TPagesAhead(TAheadJob Job);
  ~TPagesAhead();
  TPagesAhead(const TPagesAhead&) = delete;
  TPagesAhead& operator=(const TPagesAhead&) = delete;

  // The next step; raises what stopped a worker, once the steps before it
  // are taken.
  TAheadStep Next();
  // Lets the workers end, once the caller needs no more of them: what
  // they hold (their fonts above all) goes while the caller finishes.
  void Stop();
  // Whether Next has a step at hand, taken from the workers before: if
  // not, it may wait for them.
  bool Holding() const { return !FReady.empty(); }
  // A page whose content is filled in and deflated by a worker.
  struct TPageToDeflate {
    TPdfPage Page;
    std::vector<TPdfFill> Fills;
  };
  // Their contents filled in and deflated by DeflateStream, in order; the
  // pages are dropped on the worker.
  std::future<std::vector<std::string>> Deflate(std::vector<TPageToDeflate> Pages);

private:
  struct TLaidOutFile;
  struct TFile;
  struct TTask;
  struct TPrepared;
  struct TDrawn;
  // What a worker did last, handed over with its next take.
  using TDone = std::variant<std::monostate, TPrepared, TDrawn>;
  struct TDeflating {
    std::vector<TPageToDeflate> Pages;
    std::promise<std::vector<std::string>> Done;
  };

  void Work();
  void TakeReady();
  void Release(TFile& File, std::size_t Index);
  std::optional<TTask> Take();
  bool UnitReady();
  bool PrepareReady() const;
  std::size_t InputBytes(std::size_t Index) const;
  void WakeWorker();
  void WakeForRoom();
  TDone Run(TTask& Task, TPdfCanvas& Canvas);
  void HandOver(TDone& Done);
  void HandOver(TPrepared& Prepared);
  void HandOver(TDrawn& Drawn);
  TPrepared Prepare(std::size_t Index, TPdfCanvas& Canvas);
  TDrawn DrawUnit(const TTask& Task, TPdfCanvas& Canvas);
  TCanvasState LeftByPage(const TLaidOutFile& File, TCanvas& Canvas) const;
  TAheadStep DrawRun(const TLaidOutFile& File, int First, int Last, bool OpensDocument, TPdfCanvas& Canvas) const;

  TAheadJob FJob;
  // Fixed before the workers start, which read it.
  const std::size_t FWorkerCount;
  std::mutex FLock;
  std::condition_variable FWork;
  std::condition_variable FDone;
  std::vector<TFile> FFiles;
  std::deque<TDeflating> FDeflating;
  // The next file to lay out, the first whose units may not all be given
  // out, and the one the caller takes steps of.
  std::size_t FNextPrepared = 0;
  std::size_t FGiving = 0;
  std::size_t FTaking = 0;
  // Units given out and not yet taken by the caller, and the bytes of
  // those drawn; the bytes of the files given out to be laid out and not
  // yet taken; whether
  // a file with pages drawn was given out.
  std::size_t FUnitsOut = 0;
  std::size_t FBytesOut = 0;
  std::size_t FBytesLoaded = 0;
  bool FPagesGiven = false;
  // Who sleeps, so that a wake goes only to a sleeper.
  int FIdle = 0;
  bool FCallerWaits = false;
  bool FStop = false;
  std::vector<std::thread> FWorkers;
  // Steps taken and not yet handed over: the caller's own.
  std::deque<TAheadStep> FReady;
};

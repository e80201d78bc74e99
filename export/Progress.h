#pragma once

#include "platform/Exceptions.h"

#include <QElapsedTimer>
#include <QString>

// How far a run has come.
struct TProgressPoint {
  int File = 0;
  int Files = 0;
  int Page = 0;
  int FilePages = 0;
  long long Pages = 0;
};

// Raised out of a run its watcher stopped.
class ECancelled : public Exception {
  using Exception::Exception;
};

// Whoever started a run in the window: told of each file and page, on the
// run's thread, and free to stop it there by raising ECancelled.
class TProgressWatcher {
public:
  virtual ~TProgressWatcher() = default;
  virtual void Reached(const TProgressPoint& Point) = 0;
};

// Says how far a long run has come: to its watcher, or without one, on a
// terminal only, once it has taken a second: the file, its page, the pages
// done and the rate, on one line drawn over itself.
class TProgress {
public:
  explicit TProgress(int Files, TProgressWatcher* Watcher = nullptr);
  ~TProgress();
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  void StartFile(int PageCount);
  void PageDone();
  // The work is done: a line that was shown says so, rather than stopping
  // at the last page counted.
  void Done();

private:
  void Show();
  void Print(const QString& Text);

  TProgressPoint Point() const;

  int FFiles;
  TProgressWatcher* FWatcher;
  bool FTerminal;
  int FFile = 0;
  int FFilePages = 0;
  int FPage = 0;
  long long FPages = 0;
  qint64 FShownAt = 0;
  bool FShown = false;
  int FShownWidth = 0;
  QElapsedTimer FClock;
};

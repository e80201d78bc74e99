#pragma once

#include <QElapsedTimer>

// Says how far a long run has come, on a terminal only, once it has taken
// a second: the file, its page, the pages done and the rate, on one line
// drawn over itself.
class TProgress {
public:
  explicit TProgress(int Files);
  ~TProgress();
  TProgress(const TProgress&) = delete;
  TProgress& operator=(const TProgress&) = delete;

  void StartFile(int PageCount);
  void PageDone();

private:
  void Show();

  int FFiles;
  bool FTerminal;
  int FFile = 0;
  int FFilePages = 0;
  int FPage = 0;
  long long FPages = 0;
  qint64 FShownAt = 0;
  QElapsedTimer FClock;
};

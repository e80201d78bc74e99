#pragma once

#include <QElapsedTimer>
#include <QString>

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
  // The work is done: a line that was shown says so, rather than stopping
  // at the last page counted.
  void Done();

private:
  void Show();
  void Print(const QString& Text);

  int FFiles;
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

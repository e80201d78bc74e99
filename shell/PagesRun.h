#pragma once

#include "export/Progress.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolButton;

// An export or a print from the window, on a thread of its own so that
// the window pages and repaints meanwhile. While it runs, the status bar
// shows a progress bar (files and pages done, of how many) and a Cancel
// button. A cancelled export leaves no file behind and an existing one as
// it was.
class TPagesRun : public QObject {
  Q_OBJECT

public:
  TPagesRun(QStatusBar& Bar, QObject* Owner);
  // Stops a run still going and waits for its thread.
  ~TPagesRun() override;
  TPagesRun(const TPagesRun&) = delete;
  TPagesRun& operator=(const TPagesRun&) = delete;

  bool Running() const { return FThread.joinable(); }
  // The work of a run: an export or a print told of Watcher.
  using TWork = std::function<void(TProgressWatcher& Watcher)>;
  // Starts Work, Doing saying what it does; one run at a time.
  void Start(const QString& Doing, TWork Work);
  void Cancel();

signals:
  // The run is over: Written when the document is in place. Problem says
  // why not, and Warnings what the run had to say of its inputs.
  void Finished(bool Written, const QString& Problem, const QStringList& Warnings);

private:
  struct TShared;
  void ShowProgress();
  void Join(bool Written, const QString& Problem);

  QStatusBar& FBar;
  QProgressBar* FProgressBar;
  QLabel* FProgressText;
  QToolButton* FCancelButton;
  QTimer* FPoll;
  std::shared_ptr<TShared> FShared;
  std::thread FThread;
};

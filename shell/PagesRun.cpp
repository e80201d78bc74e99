/*
 * Runs work on a thread and brings its progress and outcome back to the window's thread. The work
 * reports through TShared, which a timer polls to update the status bar. Cancelling sets a flag
 * that the work meets at its next report. When the work ends, the thread posts Join(), which joins
 * it and emits Finished; until then Running() stays true, even with the work done.
 */
#include "shell/PagesRun.h"

#include "export/Run.h"

#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <mutex>

// What the run's thread and the window both see.
struct TPagesRun::TShared : TProgressWatcher {
  std::atomic<bool> Cancelled{false};
  std::mutex Lock;
  TProgressPoint Point;
  QStringList Warnings;

  // Called on the run's thread. The throw unwinds Work, so a cancel takes effect only when the
  // work next reports. The flag guards no other data, so relaxed order is enough.
  void Reached(const TProgressPoint& Reached) override
  {
    if (Cancelled.load(std::memory_order_relaxed))
      throw ECancelled(QStringLiteral("Cancelled"));
    const std::lock_guard Guard(Lock);
    Point = Reached;
  }
  TProgressPoint Now()
  {
    const std::lock_guard Guard(Lock);
    return Point;
  }
};

TPagesRun::TPagesRun(QStatusBar& Bar, QObject* Owner)
  : QObject(Owner), FBar(Bar), FProgressBar(new QProgressBar(&Bar)), FProgressText(new QLabel(&Bar)),
    FCancelButton(new QToolButton(&Bar)), FPoll(new QTimer(this))
{
  FCancelButton->setText(QStringLiteral("Cancel"));
  FCancelButton->setToolTip(QStringLiteral("Stop the export (Esc)"));
  FProgressBar->setMaximumWidth(Bar.fontMetrics().averageCharWidth() * 24);
  FBar.addPermanentWidget(FProgressText);
  FBar.addPermanentWidget(FProgressBar);
  FBar.addPermanentWidget(FCancelButton);
  for (QWidget* Widget : {static_cast<QWidget*>(FProgressText), static_cast<QWidget*>(FProgressBar),
                          static_cast<QWidget*>(FCancelButton)})
    Widget->hide();
  connect(FCancelButton, &QToolButton::clicked, this, &TPagesRun::Cancel);
  FPoll->setInterval(100);
  connect(FPoll, &QTimer::timeout, this, &TPagesRun::ShowProgress);
}

TPagesRun::~TPagesRun()
{
  if (!Running())
    return;
  // The join has to happen here, while the QObject still exists, because the thread posts to it as
  // its last step. A Join() still queued is dropped with the object, so no Finished follows.
  FShared->Cancelled = true;
  FThread.join();
}

void TPagesRun::Start(const QString& Doing, TWork Work)
{
  if (Running())
    return;
  // A new block for each run, so an old cancel, point or warning cannot reach this one.
  FShared = std::make_shared<TShared>();
  // An empty range shows a busy bar until the first report gives a total.
  FProgressBar->setRange(0, 0);
  FProgressText->setText(Doing);
  for (QWidget* Widget : {static_cast<QWidget*>(FProgressText), static_cast<QWidget*>(FProgressBar),
                          static_cast<QWidget*>(FCancelButton)})
    Widget->show();
  FPoll->start();
  FThread = std::thread([this, Work = std::move(Work), Shared = FShared] {
    bool Written = false;
    QString Problem;
    {
      const TWarningSink Sink([&](const QString& Message) {
        const std::lock_guard Guard(Shared->Lock);
        Shared->Warnings << Message;
      });
      // An exception leaving the thread would end the program, so failures become text. A cancel
      // leaves Written false and Problem empty.
      try {
        Work(*Shared);
        Written = true;
      } catch (const ECancelled&) {
      } catch (const Exception& E) {
        Problem = E.Message();
      } catch (const std::exception& E) {
        Problem = QString::fromLocal8Bit(E.what());
      }
    }
    // Queued, so that Join() runs on the window's thread; a thread cannot join itself.
    QMetaObject::invokeMethod(this, [this, Written, Problem] { Join(Written, Problem); }, Qt::QueuedConnection);
  });
}

void TPagesRun::Cancel()
{
  if (Running())
    FShared->Cancelled = true;
}

void TPagesRun::ShowProgress()
{
  const TProgressPoint Point = FShared->Now();
  if (Point.Files > 1) {
    FProgressBar->setRange(0, Point.Files);
    // Counts finished files: during file 3 of 5 the bar stands at 2.
    FProgressBar->setValue(Point.File - 1);
    FProgressText->setText(QStringLiteral("File %1 of %2, %3 pages").arg(Point.File).arg(Point.Files).arg(Point.Pages));
  } else if (Point.FilePages > 0) {
    FProgressBar->setRange(0, Point.FilePages);
    FProgressBar->setValue(Point.Page);
    FProgressText->setText(QStringLiteral("Page %1 of %2").arg(Point.Page).arg(Point.FilePages));
  }
}

void TPagesRun::Join(bool Written, const QString& Problem)
{
  // From here Running() is false, so a slot on Finished may start another run.
  FThread.join();
  FPoll->stop();
  for (QWidget* Widget : {static_cast<QWidget*>(FProgressText), static_cast<QWidget*>(FProgressBar),
                          static_cast<QWidget*>(FCancelButton)})
    Widget->hide();
  QStringList Warnings;
  {
    const std::lock_guard Guard(FShared->Lock);
    Warnings = FShared->Warnings;
  }
  emit Finished(Written, Problem, Warnings);
}

/*
 * Counts files and pages and reports them, either to a watcher at each file started and page done,
 * or on a terminal line that is redrawn in place. StartFile resets the file's page count, while
 * PageDone raises it along with the run's total. Run.cpp is told when a line is drawn, so that its
 * warnings and EndProgressLine can break off that line first.
 */
#include "export/Progress.h"

#include "export/Run.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

TProgress::TProgress(int Files, TProgressWatcher* Watcher)
  : FFiles(Files), FWatcher(Watcher), FTerminal(!Watcher && ::isatty(STDERR_FILENO) != 0)
{
  FClock.start();
}

TProgress::~TProgress()
{
  EndProgressLine();
}

void TProgress::StartFile(int PageCount)
{
  ++FFile;
  FFilePages = PageCount;
  FPage = 0;
  if (FWatcher)
    FWatcher->Reached(Point());
}

TProgressPoint TProgress::Point() const
{
  return {FFile, FFiles, FPage, FFilePages, FPages};
}

void TProgress::PageDone()
{
  ++FPage;
  ++FPages;
  if (FWatcher)
    FWatcher->Reached(Point());
  const qint64 Elapsed = FClock.elapsed();
  // Drawn at most ten times a second: a terminal is slower than a page.
  if (!FTerminal || Elapsed < 1000 || Elapsed - FShownAt < 100)
    return;
  FShownAt = Elapsed;
  Show();
}

void TProgress::Done()
{
  if (!FShown)
    return;
  const double Seconds = static_cast<double>(FClock.elapsed()) / 1000.0;
  // FFile counts the files started, so inputs skipped before StartFile are not in the sum.
  Print(FFiles > 1 ? QString::asprintf("prentalo: done: %lld pages of %d files in %.1f s", FPages, FFile, Seconds)
                   : QString::asprintf("prentalo: done: %lld pages in %.1f s", FPages, Seconds));
  EndProgressLine();
}

void TProgress::Show()
{
  // PageDone calls this after 1000 ms at the earliest, so the divisor is not zero.
  const double Rate = static_cast<double>(FPages) * 1000.0 / static_cast<double>(FClock.elapsed());
  if (FFiles > 1)
    Print(QString::asprintf("prentalo: file %d/%d, page %d/%d, %lld pages, %.0f pages/s", FFile, FFiles, FPage,
                               FFilePages, FPages, Rate));
  else
    Print(QString::asprintf("prentalo: page %d/%d, %.0f pages/s", FPage, FFilePages, Rate));
  FShown = true;
  ProgressLineDrawn();
}

// Over the line shown before, blanking what is left of a longer one.
void TProgress::Print(const QString& Text)
{
  const QByteArray Line = Text.toLocal8Bit();
  const int Width = static_cast<int>(Line.size());
  // A 35-byte text after one of 40 gets 5 + 1 blanks; a longer text gets one.
  std::fprintf(stderr, "\r%s%*s", Line.constData(), std::max(0, FShownWidth - Width) + 1, "");
  std::fflush(stderr);
  FShownWidth = Width;
}

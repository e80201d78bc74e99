/*
 * Counts pages as they finish and redraws one line on stderr from those counts; StartFile must
 * come before a file's PageDone calls, since it restarts the page number while the total behind
 * the rate runs on.
 */
#include "shell/Progress.h"

#include "shell/Headless.h"

#include <cstdio>
#include <unistd.h>

TProgress::TProgress(int Files) : FFiles(Files), FTerminal(::isatty(STDERR_FILENO) != 0)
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
}

void TProgress::PageDone()
{
  ++FPage;
  ++FPages;
  const qint64 Elapsed = FClock.elapsed();
  // Drawn at most ten times a second: a terminal is slower than a page.
  if (!FTerminal || Elapsed < 1000 || Elapsed - FShownAt < 100)
    return;
  FShownAt = Elapsed;
  Show();
}

void TProgress::Show()
{
  // PageDone calls this only after 1000 ms, so its divisor is not zero there: 50 pages in 2000 ms
  // give 25 pages/s.
  const double Rate = static_cast<double>(FPages) * 1000.0 / static_cast<double>(FClock.elapsed());
  if (FFiles > 1)
    std::fprintf(stderr, "\rprentalo: file %d/%d, page %d/%d, %lld pages, %.0f pages/s ", FFile, FFiles, FPage,
                 FFilePages, FPages, Rate);
  else
    std::fprintf(stderr, "\rprentalo: page %d/%d, %.0f pages/s ", FPage, FFilePages, Rate);
  std::fflush(stderr);
  ProgressLineDrawn();
}

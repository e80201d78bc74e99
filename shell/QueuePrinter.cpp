/*
 * Writes each run of pages as a PDF into one temporary file and submits that file to a print queue
 * at EndDoc. The file is emptied and used again for every job, so a job must be submitted before
 * the next begins. StartFile and StartAtPage set the name and page number the jobs and messages
 * use.
 */
#include "shell/QueuePrinter.h"

#include "platform/Exceptions.h"
#include "platform/FileName.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString PageSpan(int First, int Last)
{
  if (First == Last)
    return QStringLiteral("page %1").arg(First);
  return QStringLiteral("pages %1-%2").arg(First).arg(Last);
}

} // namespace

TQueuePrinter::TQueuePrinter(TPrintServer& Server, const QString& Queue, const QPageSize& Paper, int Copies,
                             TProgress& Progress)
  : FServer(Server),
    FQueue(Queue),
    FTicket{QString(), Copies, Paper},
    FProgress(Progress),
    FJob(PathToBytes(QDir::tempPath()), QStringLiteral("the print job")),
    FPdf(FJob.Fd(), QStringLiteral("the print job"), Paper, QString())
{
}

void TQueuePrinter::StartFile(const QString& Path)
{
  FPath = Path;
  FTicket.Name = DisplayText(QFileInfo(Path).fileName());
  FPdf.SetTitle(FTicket.Name);
  FJobs = 0;
}

void TQueuePrinter::StartAtPage(int Page)
{
  FPage = Page;
}

QString TQueuePrinter::Printed() const
{
  if (FJobs == 0)
    return {};
  return QStringLiteral("%1 in %2 %3")
    .arg(PageSpan(FFirstPrinted, FLastPrinted))
    .arg(FJobs)
    .arg(FJobs == 1 ? QStringLiteral("job") : QStringLiteral("jobs"));
}

void TQueuePrinter::BeginDoc()
{
  FJob.Empty();
  FPdf.BeginDoc();
  FJobFirst = FPage;
}

void TQueuePrinter::NewPage()
{
  FProgress.PageDone();
  FPdf.NewPage();
  ++FPage;
}

void TQueuePrinter::EndDoc()
{
  FProgress.PageDone();
  // The last page has no NewPage after it, so it is counted here. A job begun at page 5 with two
  // NewPage calls ends at 7, and the next starts at 8.
  const int Last = FPage++;
  FPdf.EndDoc();
  try {
    FServer.Submit(FQueue, FTicket, FJob.Fd());
  } catch (const EPrinter& E) {
    throw EPrinter(QStringLiteral("Cannot print %1 of %2: %3").arg(PageSpan(FJobFirst, Last), FPath, E.Message()));
  }
  // Reached only when Submit succeeded, so Printed leaves out a failed job.
  if (FJobs++ == 0)
    FFirstPrinted = FJobFirst;
  FLastPrinted = Last;
}

void TQueuePrinter::Abort()
{
  FPdf.Abort();
}

/*
 * Draws each job as a PDF into a temporary file and submits that file to the print queue when the
 * job ends. StartFile and StartAtPage come before a file's first BeginDoc, since they set the name
 * and page number the jobs go by. FPage then runs on from job to job, and the pages and jobs the
 * server took are kept for Printed.
 */
#include "export/QueuePrinter.h"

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


// The page as it lies upright on a sheet of its own within Margins; the
// PDF's sheets are then turned as Sheets say.
QSize UprightPage(TPdfPrinter& Pdf, const TMargins& Margins, const TSheetOptions& Sheets)
{
  Pdf.SetMargins(FrontMargins(Margins), Sheets.Duplex != TDuplex::None);
  // Measured before SetOrientation turns the sheet, because pages are laid out upright even where
  // the sheet is not.
  const QSize Page(Pdf.PageWidth(), Pdf.PageHeight());
  Pdf.SetOrientation(SheetOrientation(Sheets));
  return Page;
}

} // namespace

const char* SidesKeyword(TDuplex Duplex)
{
  switch (Duplex) {
  case TDuplex::LongEdge:
    return "two-sided-long-edge";
  case TDuplex::ShortEdge:
    return "two-sided-short-edge";
  case TDuplex::None:
    break;
  }
  return "";
}

TQueuePrinter::TQueuePrinter(TPrintServer& Server, const QString& Queue, const QPageSize& Paper,
                             const TMargins& Margins, int Copies, const TSheetOptions& Sheets, TProgress& Progress)
  : FServer(Server),
    FQueue(Queue),
    FTicket{QString(), Copies, Paper, SidesKeyword(Sheets.Duplex)},
    FProgress(Progress),
    FJob(PathToBytes(QDir::tempPath()), QStringLiteral("the print job")),
    FPdf(FJob.Fd(), QStringLiteral("the print job"), Paper, QString()),
    FSheets(FPdf, Sheets, UprightPage(FPdf, Margins, Sheets))
{
}

void TQueuePrinter::StartFile(const QString& Path)
{
  FPath = Path;
  FTicket.Name = VisibleText(QFileInfo(Path).fileName());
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
  // The same temporary file serves one job after another, so the previous job's bytes must go
  // first.
  FJob.Empty();
  FSheets.BeginDoc();
  FJobFirst = FPage;
}

void TQueuePrinter::NewPage()
{
  FProgress.PageDone();
  FSheets.NewPage();
  ++FPage;
}

void TQueuePrinter::EndDoc()
{
  // Counts the job's last page, which no NewPage follows. A watcher that raises here stops the run
  // before the job is submitted.
  FProgress.PageDone();
  // Starting at page 3, two NewPage calls make Last 5 and leave FPage at 6 for the next job.
  const int Last = FPage++;
  FSheets.EndDoc();
  try {
    FServer.Submit(FQueue, FTicket, FJob.Fd());
  } catch (const EPrinter& E) {
    throw EPrinter(QStringLiteral("Cannot print %1 of %2: %3").arg(PageSpan(FJobFirst, Last), FPath, E.Message()));
  }
  // Reached once Submit has returned, so a job that was refused is not in what Printed reports.
  if (FJobs++ == 0)
    FFirstPrinted = FJobFirst;
  FLastPrinted = Last;
}

void TQueuePrinter::Abort()
{
  FSheets.Abort();
}

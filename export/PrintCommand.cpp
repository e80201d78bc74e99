#include "export/PrintCommand.h"

#include "platform/Exceptions.h"
#include "platform/FileName.h"
#include "platform/PrintQueue.h"
#include "platform/ScopeExit.h"
#include "export/Run.h"
#include "export/PdfExport.h"
#include "export/QueuePrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Prints the chosen pages of a file, then says what of it went out, also
// when a job fails part of the way.
void PrintLoaded(const TPrintSource& Source, TQueuePrinter& Printer, TProgress& Progress, const QString& Path,
                 const TPrintChooser& Pages, bool JobPerFile)
{
  Printer.StartFile(Path);
  const auto SayPrinted = [&] {
    if (!Printer.Printed().isEmpty())
      Warn(QStringLiteral("printed %1: %2").arg(Path, Printer.Printed()));
  };
  try {
    PrintPages(
      Printer, Source,
      [&](int PageCount) {
        const std::optional<TPageRange> Range = Pages(PageCount);
        Progress.StartFile(PageCount);
        Printer.StartAtPage(Range->First);
        return Range;
      },
      JobPerFile);
  } catch (const Exception&) {
    SayPrinted();
    throw;
  }
  SayPrinted();
}

// The user's margins, kept clear of what the queue cannot print on.
TMargins QueueMargins(const TPageChoices& Options, const TPrintQueue& Queue)
{
  return AtLeast(Options.Margins, Queue.Unprintable.value_or(QMarginsF()), Options.Sheets.Duplex != TDuplex::None);
}

} // namespace

void PrintFile(const TPrintOptions& Options)
{
  // The paper is checked before anything else.
  const std::optional<QPageSize> Asked = AskedPaper(Options);
  const std::vector<TInput> Inputs = ExpandInputs(Options.Inputs, Options.KeepGoing);
  TPrintServer Server;
  const TPrintQueue Queue = Server.Queue(Options.PrinterName);
  if (!Queue.Problem.isEmpty())
    throw EPrinter(Queue.Problem);
  const QPageSize Paper = Asked.value_or(Queue.Paper.value_or(QPageSize(QPageSize::A4)));
  TPageChoices Chosen = Options;
  Chosen.Margins = QueueMargins(Options, Queue);
  CheckMargins(Chosen, Paper);
  WarnOfStandInFont(Options);
  // Several files go out as a job each, so that a queue is not flooded
  // with a job for every page; so does a file whose pages share sheets or
  // sides of a sheet.
  const bool JobPerFile = !NamedAlone(Options.Inputs, Inputs) || Options.Sheets.NeedOneJob();
  TProgress Progress(static_cast<int>(Inputs.size()), Options.Watcher);
  TQueuePrinter Printer(Server, Queue.Name, Paper, Chosen.Margins, Options.Copies, Options.Sheets, Progress);
  const TPrintChooser Pages = FixedPages(Options.Pages);
  const TPageDesign Page = ChosenPage(Options);
  const QString Folder = ProjectFolder(Options.Inputs);
  int Printed = 0;
  for (const TInput& Input : Inputs) {
    std::optional<TSourceText> Text = LoadOrSkip(Input.Path, Options.KeepGoing);
    if (!Text)
      continue;
    TBand Header = Page.Header;
    Header.Text = HeaderText(Options.HeaderPath, Input.Path, Folder);
    PrintLoaded({*Text, Page.Options, Header, Page.Footer}, Printer, Progress, Input.Path, Pages, JobPerFile);
    ++Printed;
  }
  if (Printed == 0)
    throw Exception(QStringLiteral("None of the files could be printed"));
  Progress.Done();
}

void PrintAsOneJob(const TPrintOptions& Options, const QString& JobName)
{
  TPrintServer Server;
  const TPrintQueue Queue = Server.Queue(Options.PrinterName);
  if (!Queue.Problem.isEmpty())
    throw EPrinter(Queue.Problem);
  const QTemporaryDir Folder(QDir::tempPath() + QStringLiteral("/prentalo-job-XXXXXX"));
  if (!Folder.isValid())
    throw EFOpenError(QStringLiteral("Cannot make a folder for the print job in %1: %2")
                        .arg(QDir::tempPath(), Folder.errorString()));
  TPdfExportOptions Export;
  static_cast<TPageChoices&>(Export) = Options;
  Export.Margins = QueueMargins(Options, Queue);
  // The queue's own paper, where it is one Qt names.
  if (Export.Paper.isEmpty())
    Export.Paper = Queue.Paper && Queue.Paper->id() != QPageSize::Custom ? QPageSize::key(Queue.Paper->id())
                                                                         : QStringLiteral("A4");
  Export.Inputs = Options.Inputs;
  Export.KeepGoing = Options.KeepGoing;
  Export.Output = Folder.filePath(QStringLiteral("job.pdf"));
  Export.Watcher = Options.Watcher;
  ExportPdf(Export);
  const int Fd = ::open(QFile::encodeName(Export.Output).constData(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0)
    throw EFOpenError(QStringLiteral("Cannot read the print job back from %1").arg(Export.Output));
  const TScopeExit Close([Fd] { ::close(Fd); });
  const TJobTicket Ticket{JobName, Options.Copies, *AskedPaper(Export), SidesKeyword(Options.Sheets.Duplex)};
  Server.Submit(Queue.Name, Ticket, Fd);
}

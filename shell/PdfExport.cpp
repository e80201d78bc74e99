#include "shell/PdfExport.h"

#include "platform/Exceptions.h"
#include "platform/FileName.h"
#include "pdf/PdfPrinter.h"
#include "shell/DrawAhead.h"
#include "shell/Headless.h"
#include "shell/OutputFile.h"
#include "shell/Progress.h"

#include <QFileInfo>

namespace {

// The jobs of the files as one document: each file's job begins on a new
// page, with an outline entry when there are several and its routines
// under it; the document ends after the last file.
class TDocumentOfFiles : public TPrinter {
public:
  TDocumentOfFiles(TPdfPrinter& Document, TProgress& Progress, bool FileEntries)
    : FDocument(Document), FProgress(Progress), FFileEntries(FileEntries)
  {
  }

  void StartFile(const QString& Title) { FTitle = Title; }
  int PageWidth() override { return FDocument.PageWidth(); }
  int PageHeight() override { return FDocument.PageHeight(); }
  TCanvas& Canvas() override { return FDocument.Canvas(); }
  bool Printing() const override { return FInJob; }
  bool ToFile() const override { return true; }
  void BeginDoc() override
  {
    if (FDocument.Printing())
      FDocument.NewPage();
    else
      FDocument.BeginDoc();
    FFirstPage = FDocument.PageIndex();
    if (FFileEntries)
      FDocument.AddOutlineEntry(FTitle, 0, FFirstPage);
    FInJob = true;
  }
  // The routines of the file drawn last.
  void AddRoutines(const std::vector<TAheadRoutine>& Routines)
  {
    const int Under = FFileEntries ? 1 : 0;
    for (const TAheadRoutine& Routine : Routines)
      FDocument.AddOutlineEntry(Routine.Title, Under + Routine.Depth, FFirstPage + Routine.Page);
  }
  void NewPage() override
  {
    FProgress.PageDone();
    FDocument.NewPage();
  }
  void EndDoc() override
  {
    FProgress.PageDone();
    FInJob = false;
  }
  void Abort() override
  {
    FInJob = false;
    FDocument.Abort();
  }

private:
  TPdfPrinter& FDocument;
  TProgress& FProgress;
  bool FFileEntries;
  QString FTitle;
  std::size_t FFirstPage = 0;
  bool FInJob = false;
};

QString DocumentTitle(const std::vector<TInput>& Inputs)
{
  const QString First = DisplayText(QFileInfo(Inputs[0].Path).fileName());
  if (Inputs.size() == 1)
    return First;
  return QStringLiteral("%1 and %2 more files").arg(First).arg(Inputs.size() - 1);
}

} // namespace

void ExportPdf(const TPdfExportOptions& Options)
{
  const QPageSize Paper = AskedPaper(Options).value_or(QPageSize(QPageSize::A4));
  const std::vector<TInput> Inputs = ExpandInputs(Options.Inputs, Options.KeepGoing);
  if (Inputs.empty())
    throw Exception(QStringLiteral("None of the files could be exported"));
  // One file named alone keeps its page range and has no file entry in the
  // outline.
  const bool Alone = NamedAlone(Options.Inputs, Inputs);
  TOutputFile Output(Options.Output, InputIds(Inputs));
  WarnOfStandInFont(Options);

  TPdfPrinter Printer(Output.Fd(), Output.ShownName(), Paper, DocumentTitle(Inputs));
  TProgress Progress(static_cast<int>(Inputs.size()));
  TDocumentOfFiles Document(Printer, Progress, !Alone);
  TAheadJob Job{Inputs, ChosenPage(Options), Options.KeepGoing && !Alone,
                FixedPages(Alone ? Options.Pages : std::nullopt), Printer.PageWidth(), Printer.PageHeight(),
                Printer.MeasuringCanvas()};
  TPagesAhead Pages(std::move(Job));
  int Exported = 0;
  for (TAheadStep Step = Pages.Next(); Step.Kind != TAheadStep::TKind::Finished; Step = Pages.Next()) {
    switch (Step.Kind) {
    case TAheadStep::TKind::StartFile:
      Document.StartFile(Step.Text);
      Progress.StartFile(Step.PageCount);
      ++Exported;
      break;
    case TAheadStep::TKind::BeginDoc:
      Document.BeginDoc();
      break;
    case TAheadStep::TKind::Page:
      Step.Calls.Replay(Document.Canvas());
      break;
    case TAheadStep::TKind::NewPage:
      Document.NewPage();
      break;
    case TAheadStep::TKind::EndDoc:
      Document.EndDoc();
      break;
    case TAheadStep::TKind::Routines:
      Document.AddRoutines(Step.Routines);
      break;
    case TAheadStep::TKind::Warning:
      Warn(Step.Text);
      break;
    case TAheadStep::TKind::Finished:
      break;
    }
  }
  if (Exported == 0)
    throw Exception(QStringLiteral("None of the files could be exported"));
  Printer.EndDoc();
  Output.Commit();
}

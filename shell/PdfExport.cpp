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
// sheet, with an outline entry when there are several and its routines
// under it; the document ends after the last file.
class TDocumentOfFiles : public TPrinter {
public:
  TDocumentOfFiles(TPdfPrinter& Document, TSheetPrinter& Sheets, int PagesPerSheet, TProgress& Progress,
                   bool FileEntries)
    : FDocument(Document), FSheets(Sheets), FPagesPerSheet(PagesPerSheet), FProgress(Progress),
      FFileEntries(FileEntries)
  {
  }

  void StartFile(const QString& Title) { FTitle = Title; }
  int PageWidth() override { return FSheets.PageWidth(); }
  int PageHeight() override { return FSheets.PageHeight(); }
  TCanvas& Canvas() override { return FSheets.Canvas(); }
  bool Printing() const override { return FInJob; }
  bool ToFile() const override { return true; }
  void BeginDoc() override
  {
    FSheets.NextFile();
    FFirstSheet = FDocument.PageIndex();
    if (FFileEntries)
      FDocument.AddOutlineEntry(FTitle, 0, FFirstSheet);
    FInJob = true;
  }
  // The routines of the file drawn last, at the sheets that hold their
  // pages.
  void AddRoutines(const std::vector<TAheadRoutine>& Routines)
  {
    const int Under = FFileEntries ? 1 : 0;
    for (const TAheadRoutine& Routine : Routines)
      FDocument.AddOutlineEntry(Routine.Title, Under + Routine.Depth,
                                FFirstSheet + static_cast<std::size_t>(Routine.Page / FPagesPerSheet));
  }
  void NewPage() override
  {
    FProgress.PageDone();
    FSheets.NewPage();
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
  TSheetPrinter& FSheets;
  int FPagesPerSheet;
  TProgress& FProgress;
  bool FFileEntries;
  QString FTitle;
  std::size_t FFirstSheet = 0;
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
  // Pages are laid out as on an upright sheet of their own, then put on
  // the sheets.
  const QSize Page(Printer.PageWidth(), Printer.PageHeight());
  Printer.SetOrientation(SheetOrientation(Options.Sheets));
  TSheetPrinter Sheets(Printer, Options.Sheets, Page);
  TProgress Progress(static_cast<int>(Inputs.size()));
  TDocumentOfFiles Document(Printer, Sheets, Options.Sheets.PagesPerSheet, Progress, !Alone);
  TAheadJob Job{Inputs, ChosenPage(Options), Options.KeepGoing && !Alone,
                FixedPages(Alone ? Options.Pages : std::nullopt), Sheets.PageWidth(), Sheets.PageHeight(),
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

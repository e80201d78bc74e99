#include "shell/PdfExport.h"

#include "page/Contents.h"
#include "page/PageLayout.h"
#include "page/PagePainter.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FileName.h"
#include "pdf/PdfPrinter.h"
#include "shell/DrawAhead.h"
#include "shell/Headless.h"
#include "shell/OutputFile.h"
#include "shell/Progress.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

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

// A reader prints the document on both sides as the export laid it out.
QByteArray DuplexPreference(TDuplex Duplex)
{
  switch (Duplex) {
  case TDuplex::LongEdge:
    return "DuplexFlipLongEdge";
  case TDuplex::ShortEdge:
    return "DuplexFlipShortEdge";
  case TDuplex::None:
    break;
  }
  return {};
}

QString DocumentTitle(const std::vector<TInput>& Inputs)
{
  const QString First = DisplayText(QFileInfo(Inputs[0].Path).fileName());
  if (Inputs.size() == 1)
    return First;
  return QStringLiteral("%1 and %2 more files").arg(First).arg(Inputs.size() - 1);
}

// The files of a document with contents, laid out before anything is
// drawn: the contents pages come first and list every file's pages.
struct TContentsPlan {
  std::vector<TInput> Inputs;
  std::vector<TContentsEntry> Entries;
  // The warnings said while loading, not to be said again when drawing.
  QSet<QString> Said;
};

TContentsPlan PlanContents(const std::vector<TInput>& Inputs, const TPageDesign& Page, bool KeepGoing,
                           TPdfPrinter& Printer, QSize PageSize)
{
  TContentsPlan Plan;
  const std::unique_ptr<TCanvas> Measure = Printer.MeasuringCanvas();
  const TPageArea Area{PageSize.width(), PageSize.height(), PageSize.width()};
  const TSay Say = [&](const QString& Message) {
    Warn(Message);
    Plan.Said.insert(Message);
  };
  for (const TInput& Input : Inputs) {
    const std::optional<TSourceLines> Lines = ReadOrSkip(Input.Path, KeepGoing, Say);
    if (!Lines)
      continue;
    const TPageLayout Layout = LayOutLines(*Lines, Page.Options, Page.Header, Page.Footer, Area, *Measure);
    Plan.Inputs.push_back(Input);
    Plan.Entries.push_back({DisplayText(Input.Path), 0, Layout.FPageCount});
  }
  if (Plan.Inputs.empty())
    throw Exception(QStringLiteral("None of the files could be exported"));
  return Plan;
}

// The folder that holds every input: the title of a project.
QString CommonFolder(const std::vector<TInput>& Inputs)
{
  const auto FolderOf = [](const TInput& Input) {
    return QDir::cleanPath(QFileInfo(Input.Path).absolutePath()).split(u'/');
  };
  QStringList Common = FolderOf(Inputs.front());
  for (const TInput& Input : Inputs) {
    const QStringList Parts = FolderOf(Input);
    qsizetype Same = 0;
    while (Same < Common.size() && Same < Parts.size() && Common[Same] == Parts[Same])
      ++Same;
    Common.resize(Same);
  }
  const QString Folder = Common.join(u'/');
  return DisplayText(Folder.isEmpty() ? QStringLiteral("/") : Folder);
}

// Opens the document with the contents pages, each line a link to its
// file's first sheet; numbers the entries' first sheets. The contents go
// on the sheets as the files do.
void WriteContents(TPdfPrinter& Printer, TSheetPrinter& Sheets, const TSheetOptions& Options, const TPageDesign& Page,
                   const QString& Title, std::vector<TContentsEntry>& Entries)
{
  TContentsPages Contents(Sheets.Canvas(), Page.Header, Page.Footer, Sheets.PageWidth(), Sheets.PageHeight(),
                          Page.Options.Monochrome, Options.PagesPerSheet > 1);
  const int Pages = Contents.PageCount(static_cast<int>(Entries.size()));
  NumberFirstPages(Entries, Pages, Options);
  const TContentsHeading Heading{Title, QLocale().toString(Now().date(), QLocale::LongFormat), PrintedNow()};
  Sheets.BeginDoc();
  Printer.AddOutlineEntry(QStringLiteral("Contents"), 0, Printer.PageIndex());
  for (int Number = 1; Number <= Pages; ++Number) {
    if (Number > 1)
      Sheets.NewPage();
    for (const TContentsLine& Line : Contents.DrawPage(Number, Heading, Entries))
      Printer.AddLink(Sheets.OnSheet(Line.Area), Entries[static_cast<std::size_t>(Line.Entry)].FirstPage - 1);
  }
}

} // namespace

void ExportPdf(const TPdfExportOptions& Options)
{
  const QPageSize Paper = AskedPaper(Options).value_or(QPageSize(QPageSize::A4));
  std::vector<TInput> Inputs = ExpandInputs(Options.Inputs, Options.KeepGoing);
  if (Inputs.empty())
    throw Exception(QStringLiteral("None of the files could be exported"));
  // One file named alone keeps its page range and has no file entry in the
  // outline.
  const bool Alone = NamedAlone(Options.Inputs, Inputs);
  TOutputFile Output(Options.Output, InputIds(Inputs));
  WarnOfStandInFont(Options);

  const TPageDesign Page = ChosenPage(Options);
  TPdfPrinter Printer(Output.Fd(), Output.ShownName(), Paper, DocumentTitle(Inputs));
  // Pages are laid out as on an upright sheet of their own, then put on
  // the sheets.
  const QSize PageSize(Printer.PageWidth(), Printer.PageHeight());
  Printer.SetOrientation(SheetOrientation(Options.Sheets));
  Printer.SetDuplexPreference(DuplexPreference(Options.Sheets.Duplex));
  TSheetPrinter Sheets(Printer, Options.Sheets, PageSize);
  std::optional<TContentsPlan> Contents;
  if (Options.Contents) {
    Contents = PlanContents(Inputs, Page, Options.KeepGoing, Printer, PageSize);
    Inputs = Contents->Inputs;
  }
  TProgress Progress(static_cast<int>(Inputs.size()));
  TDocumentOfFiles Document(Printer, Sheets, Options.Sheets.PagesPerSheet, Progress, !Alone || Contents);
  // The files the contents list are known readable: one that fails now has
  // changed since, and its entry would be wrong.
  TAheadJob Job{Inputs, Page, Options.KeepGoing && !Alone && !Contents,
                FixedPages(Alone ? Options.Pages : std::nullopt), Sheets.PageWidth(), Sheets.PageHeight(),
                Printer.MeasuringCanvas()};
  TPagesAhead Pages(std::move(Job));
  // Reading the faces here overlaps the worker's first page.
  Printer.PrepareFonts(PageFonts(Page.Options, Page.Header, Page.Footer));
  // The first files are drawn ahead while the contents pages are written.
  if (Contents)
    WriteContents(Printer, Sheets, Options.Sheets, Page, CommonFolder(Inputs), Contents->Entries);
  int Exported = 0;
  for (TAheadStep Step = Pages.Next(); Step.Kind != TAheadStep::TKind::Finished; Step = Pages.Next()) {
    switch (Step.Kind) {
    case TAheadStep::TKind::StartFile:
      if (Contents && Step.PageCount != Contents->Entries[static_cast<std::size_t>(Exported)].PageCount)
        throw Exception(QStringLiteral("%1 changed while it was exported").arg(Step.Text));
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
      if (!Contents || !Contents->Said.contains(Step.Text))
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

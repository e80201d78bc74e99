#include "shell/PdfExport.h"

#include "page/Contents.h"
#include "page/PagePainter.h"
#include "page/Sheets.h"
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

namespace {

// A file of the document, as drawn.
struct TFileDrawn {
  QString Title;
  // The sheet it starts on, from 0, in the order drawn.
  std::size_t FirstSheet = 0;
  int PageCount = 0;
};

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

  void StartFile(const QString& Title, int PageCount)
  {
    FTitle = Title;
    FPageCount = PageCount;
  }
  int PageWidth() override { return FSheets.PageWidth(); }
  int PageHeight() override { return FSheets.PageHeight(); }
  TCanvas& Canvas() override { return FSheets.Canvas(); }
  bool Printing() const override { return FInJob; }
  bool ToFile() const override { return true; }
  void BeginDoc() override
  {
    FSheets.NextFile();
    FFiles.push_back({FTitle, FDocument.PageIndex(), FPageCount});
    if (FFileEntries)
      FDocument.AddOutlineEntry(FTitle, 0, FFiles.back().FirstSheet);
    FInJob = true;
  }
  const std::vector<TFileDrawn>& Files() const { return FFiles; }
  // The routines of the file drawn last, at the sheets that hold their
  // pages.
  void AddRoutines(const std::vector<TAheadRoutine>& Routines)
  {
    const int Under = FFileEntries ? 1 : 0;
    for (const TAheadRoutine& Routine : Routines)
      FDocument.AddOutlineEntry(Routine.Title, Under + Routine.Depth,
                                FFiles.back().FirstSheet + static_cast<std::size_t>(Routine.Page / FPagesPerSheet));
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
  int FPageCount = 0;
  std::vector<TFileDrawn> FFiles;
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
  const QString First = VisibleText(QFileInfo(Inputs[0].Path).fileName());
  if (Inputs.size() == 1)
    return First;
  if (Inputs.size() == 2)
    return QStringLiteral("%1 and 1 more file").arg(First);
  return QStringLiteral("%1 and %2 more files").arg(First).arg(Inputs.size() - 1);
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
  return VisibleText(Folder.isEmpty() ? QStringLiteral("/") : Folder);
}

// A file's path as the contents list it: from the folder in their title,
// which holds every file.
QString PathInFolder(const QString& Folder, const QString& Path)
{
  return QDir(Folder).relativeFilePath(QDir::cleanPath(QFileInfo(Path).absoluteFilePath()));
}

// The contents pages, drawn once every file is and put in front of them,
// each line a link to its file's first sheet. The contents go on sheets
// of their own as the files do, and leave a file's first sheet a front.
void WriteContents(TPdfPrinter& Printer, const TSheetOptions& Options, QSize PageSize, const TPageDesign& Page,
                   const QString& Title, const std::vector<TFileDrawn>& Files)
{
  TSheetPrinter Sheets(Printer, Options, PageSize);
  Sheets.NextFile();
  Printer.BeginFrontMatter();
  TContentsPages Contents(Sheets.Canvas(), Page.Header, Page.Footer, Sheets.PageWidth(), Sheets.PageHeight(),
                          Page.Options.Monochrome, Options.PagesPerSheet > 1);
  const int Pages = Contents.PageCount(static_cast<int>(Files.size()));
  const int ContentsSheets = SheetsOf(Options, Pages);
  std::vector<TContentsEntry> Entries;
  for (const TFileDrawn& File : Files)
    Entries.push_back(
      {PathInFolder(Title, File.Title), static_cast<int>(File.FirstSheet) + ContentsSheets + 1, File.PageCount});
  const TContentsHeading Heading{Title, QLocale().toString(Now().date(), QLocale::LongFormat), PrintedNow()};
  Printer.AddOutlineEntry(QStringLiteral("Contents"), 0, Printer.PageIndex());
  for (int Number = 1; Number <= Pages; ++Number) {
    if (Number > 1)
      Sheets.NewPage();
    for (const TContentsLine& Line : Contents.DrawPage(Number, Heading, Entries)) {
      const TFileDrawn& File = Files[static_cast<std::size_t>(Line.Entry)];
      Printer.AddLink(Sheets.OnSheet(Line.Area), static_cast<int>(File.FirstSheet));
    }
  }
  Sheets.EvenOut();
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
  TProgress Progress(static_cast<int>(Inputs.size()), Options.Watcher);
  TDocumentOfFiles Document(Printer, Sheets, Options.Sheets.PagesPerSheet, Progress, !Alone || Options.Contents);
  TAheadJob Job{Inputs, Page, Options.KeepGoing && !Alone, FixedPages(Alone ? Options.Pages : std::nullopt),
                Sheets.PageWidth(), Sheets.PageHeight(), Printer.MeasuringCanvas()};
  TPagesAhead Pages(std::move(Job));
  // Reading the faces here overlaps the worker's first page.
  Printer.PrepareFonts(PageFonts(Page.Options, Page.Header, Page.Footer));
  int Exported = 0;
  for (TAheadStep Step = Pages.Next(); Step.Kind != TAheadStep::TKind::Finished; Step = Pages.Next()) {
    switch (Step.Kind) {
    case TAheadStep::TKind::StartFile:
      Document.StartFile(Step.Text, Step.PageCount);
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
  if (Options.Contents)
    WriteContents(Printer, Options.Sheets, PageSize, Page, CommonFolder(Inputs), Document.Files());
  Printer.EndDoc();
  Output.Commit();
  Progress.Done();
}

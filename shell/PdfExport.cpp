#include "shell/PdfExport.h"

#include "platform/Exceptions.h"
#include "pdf/PdfPrinter.h"
#include "shell/Headless.h"
#include "shell/SourceListDesign.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPageSize>
#include <QTemporaryFile>
#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QPageSize PaperSize(const QString& Name)
{
  if (Name.compare(QStringLiteral("A4"), Qt::CaseInsensitive) == 0)
    return QPageSize(QPageSize::A4);
  if (Name.compare(QStringLiteral("Letter"), Qt::CaseInsensitive) == 0)
    return QPageSize(QPageSize::Letter);
  throw Exception(QStringLiteral("Unknown paper size %1 (use A4 or Letter)").arg(Name));
}

// A family that is not installed is drawn in whatever face fontconfig
// picks, often a proportional one: say which.
void WarnOfStandIn(const TFont& Font)
{
  if (!QFontDatabase::hasFamily(Font.Name))
    Warn(QStringLiteral("font \"%1\" is not installed; using \"%2\"")
           .arg(Font.Name, QFontInfo(FontToQFont(Font)).family()));
}

void ApplyOptions(TSourceList& List, const TPdfExportOptions& Options)
{
  ApplySourceListDesign(List);
  List.SetShowLineNumbers(Options.LineNumbers);
  List.SetTabWidth(Options.TabWidth);
  List.SetWrap(Options.Wrap);
  TFont Font = List.Font();
  if (!Options.FontFamily.isEmpty())
    Font.Name = Options.FontFamily;
  if (Options.FontSize > 0)
    Font.Size = Options.FontSize;
  List.SetFont(Font);
}

// The jobs of several files as one document: each file's job begins on a
// new page with an outline entry; the document ends after the last file.
class TDocumentOfFiles : public TPrinter {
public:
  explicit TDocumentOfFiles(TPdfPrinter& Document) : FDocument(Document) {}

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
    FDocument.AddOutlineEntry(FTitle);
    FInJob = true;
  }
  void NewPage() override { FDocument.NewPage(); }
  void EndDoc() override { FInJob = false; }
  void Abort() override
  {
    FInJob = false;
    FDocument.Abort();
  }

private:
  TPdfPrinter& FDocument;
  QString FTitle;
  bool FInJob = false;
};

// Says how far a long export has come, on a terminal only: files done,
// pages, and the rate.
class TProgress {
public:
  explicit TProgress(int Files) : FFiles(Files), FShown(::isatty(STDERR_FILENO) != 0) { FClock.start(); }
  ~TProgress()
  {
    if (FWritten)
      std::fputc('\n', stderr);
  }
  void FileDone(int Pages)
  {
    ++FDone;
    FPages += Pages;
    const qint64 Elapsed = FClock.elapsed();
    if (!FShown || Elapsed < 1000)
      return;
    std::fprintf(stderr, "\rprentalo: %d/%d files, %d pages, %.0f pages/s ", FDone, FFiles, FPages,
                 FPages * 1000.0 / static_cast<double>(Elapsed));
    FWritten = true;
  }

private:
  int FFiles;
  bool FShown;
  bool FWritten = false;
  int FDone = 0;
  int FPages = 0;
  QElapsedTimer FClock;
};

// Draws the files one after the other into Printer.
void ExportFiles(TPdfPrinter& Printer, const QStringList& Files, const TPdfExportOptions& Options)
{
  TDocumentOfFiles Document(Printer);
  TProgress Progress(static_cast<int>(Files.size()));
  int Exported = 0;
  // One control for all: each load replaces the lines and states, and the
  // fonts it has measured serve the next file.
  TSourceList List;
  ApplyOptions(List, Options);
  for (const QString& File : Files) {
    if (!LoadOrSkip(List, File, Options.KeepGoing))
      continue;
    Document.StartFile(File);
    int Pages = 0;
    List.PrintPages(Document, [&](int PageCount) {
      Pages = PageCount;
      return std::optional<TPageRange>(TPageRange::All());
    });
    Progress.FileDone(Pages);
    ++Exported;
  }
  if (Exported == 0)
    throw Exception(QStringLiteral("None of the files could be exported"));
  Printer.EndDoc();
}

} // namespace

void ExportPdf(const TPdfExportOptions& Options)
{
  const QPageSize Paper = PaperSize(Options.Paper);
  const QStringList Files = ExpandInputs(Options.Inputs, Options.KeepGoing);
  if (Files.isEmpty())
    throw Exception(QStringLiteral("None of the files could be exported"));
  if (!Options.FontFamily.isEmpty()) {
    TFont Font;
    Font.Name = Options.FontFamily;
    WarnOfStandIn(Font);
  }
  // One file alone: its pages as printing draws them, loaded before any
  // output is made.
  std::optional<TSourceList> Single;
  if (Options.Inputs.size() == 1 && Files == Options.Inputs) {
    Single.emplace();
    ApplyOptions(*Single, Options);
    LoadWithoutWindow(*Single, Files[0]);
  }

  // Write beside the target and rename at the end, so a failure never
  // leaves a partial document under the target's name.
  const QFileInfo Target(Options.Output);
  QTemporaryFile Temporary(Target.absolutePath() + QStringLiteral("/.") + Target.fileName() +
                           QStringLiteral(".XXXXXX"));
  if (!Temporary.open())
    throw EFOpenError(
      QStringLiteral("Cannot write %1: %2").arg(Options.Output, Temporary.errorString()));
  Temporary.close();

  const QString Title = Files.size() == 1 ? QFileInfo(Files[0]).fileName()
                                           : QStringLiteral("%1 and %2 more files")
                                               .arg(QFileInfo(Files[0]).fileName())
                                               .arg(Files.size() - 1);
  TPdfPrinter Printer(Temporary.fileName(), Paper, Title);
  if (Single)
    Single->PrintPages(Printer, FixedPages(Options.Pages));
  else
    ExportFiles(Printer, Files, Options);

  // The temporary file is private to its owner; the document gets the
  // permissions any new file of the user gets.
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  ::chmod(QFile::encodeName(Temporary.fileName()).constData(), 0666 & ~Mask);
  if (std::rename(QFile::encodeName(Temporary.fileName()).constData(),
                  QFile::encodeName(Options.Output).constData()) != 0)
    throw EFOpenError(QStringLiteral("Cannot write %1").arg(Options.Output));
}

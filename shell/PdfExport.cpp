#include "shell/PdfExport.h"

#include "platform/Exceptions.h"
#include "pdf/PdfPrinter.h"
#include "shell/Headless.h"
#include "shell/SourceListDesign.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPageSize>
#include <QTemporaryFile>
#include <cstdio>
#include <sys/stat.h>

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
  if (QFontDatabase::hasFamily(Font.Name))
    return;
  const QString Used = QFontInfo(FontToQFont(Font)).family();
  const QString Warning =
    QStringLiteral("prentalo: font \"%1\" is not installed; using \"%2\"\n").arg(Font.Name, Used);
  std::fputs(Warning.toLocal8Bit().constData(), stderr);
}

void ApplyOptions(TSourceList& List, const TPdfExportOptions& Options)
{
  ApplySourceListDesign(List);
  List.SetShowLineNumbers(Options.LineNumbers);
  TFont Font = List.Font();
  if (!Options.FontFamily.isEmpty()) {
    Font.Name = Options.FontFamily;
    WarnOfStandIn(Font);
  }
  if (Options.FontSize > 0)
    Font.Size = Options.FontSize;
  List.SetFont(Font);
}

} // namespace

void ExportPdf(const TPdfExportOptions& Options)
{
  const QPageSize Paper = PaperSize(Options.Paper);
  TSourceList List;
  ApplyOptions(List, Options);
  LoadWithoutWindow(List, Options.Input);

  // Write beside the target and rename at the end, so a failure never
  // leaves a partial document under the target's name.
  const QFileInfo Target(Options.Output);
  QTemporaryFile Temporary(Target.absolutePath() + QStringLiteral("/.") + Target.fileName() +
                           QStringLiteral(".XXXXXX"));
  if (!Temporary.open())
    throw EFOpenError(
      QStringLiteral("Cannot write %1: %2").arg(Options.Output, Temporary.errorString()));
  Temporary.close();

  TPdfPrinter Printer(Temporary.fileName(), Paper, QFileInfo(Options.Input).fileName());

  List.PrintPages(Printer, FixedPages(Options.Pages));

  // The temporary file is private to its owner; the document gets the
  // permissions any new file of the user gets.
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  ::chmod(QFile::encodeName(Temporary.fileName()).constData(), 0666 & ~Mask);
  if (std::rename(QFile::encodeName(Temporary.fileName()).constData(),
                  QFile::encodeName(Options.Output).constData()) != 0)
    throw EFOpenError(QStringLiteral("Cannot write %1").arg(Options.Output));
}

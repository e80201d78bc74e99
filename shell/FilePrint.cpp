/*
 * Runs PDF exports one at a time on a background thread and signals the end of each. Start turns
 * the request into export options, waits for the export before it and starts a new thread, which
 * sends its result back through the event queue.
 */
#include "shell/FilePrint.h"

#include "platform/Exceptions.h"
#include "shell/PdfExport.h"

#include <QMetaObject>
#include <optional>

namespace {

// The export's name for a paper, when it has one.
std::optional<QString> PaperName(const QPageSize& Paper)
{
  switch (Paper.id()) {
  case QPageSize::A4:
    return QStringLiteral("A4");
  case QPageSize::Letter:
    return QStringLiteral("Letter");
  default:
    return std::nullopt;
  }
}

TPdfExportOptions ExportOf(const TFilePrint& Print, const QString& Paper)
{
  TPdfExportOptions Options;
  Options.Output = Print.Output;
  Options.Inputs = {Print.Source};
  Options.Pages = Print.Range;
  Options.Paper = Paper;
  Options.LineNumbers = Print.Options.ShowLineNumbers;
  Options.FontFamily = Print.Options.SourceFont.Name;
  Options.FontSize = Print.Options.SourceFont.Size;
  Options.TabWidth = Print.Options.TabWidth;
  Options.Wrap = Print.Options.Wrap;
  Options.Monochrome = Print.Options.Monochrome;
  Options.Syntax = Print.Options.Syntax;
  Options.Sheets = Print.Sheets;
  return Options;
}

} // namespace

TFilePrints::~TFilePrints()
{
  // The thread uses this object to report, so it must end first.
  if (FPrinting.joinable())
    FPrinting.join();
}

bool TFilePrints::Start(const TFilePrint& Print)
{
  const std::optional<QString> Paper = PaperName(Print.Paper);
  // Refused before any waiting or change to the export under way.
  if (!Paper)
    return false;
  // Assigning to a joinable std::thread would terminate the program. The join blocks the caller
  // until the earlier export ends.
  if (FPrinting.joinable())
    FPrinting.join();
  FPrinting = std::thread([this, Options = ExportOf(Print, *Paper)] {
    QString Error;
    try {
      ExportPdf(Options);
    } catch (const Exception& Failure) {
      Error = Failure.Message();
    } catch (const std::exception& Failure) {
      Error = QString::fromLocal8Bit(Failure.what());
    }
    // Queued, so Finished is emitted on this object's thread.
    QMetaObject::invokeMethod(
      this, [this, Output = Options.Output, Error] { emit Finished(Output, Error); }, Qt::QueuedConnection);
  });
  return true;
}

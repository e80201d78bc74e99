// The export of one to four files of any text, on one worker and on four:
// pages drawn in runs on any worker, deflated there and written by the
// document's writer thread. Both documents must be the same, byte for byte
// but the date they were made.
#include "fuzz/FuzzSupport.h"
#include "export/PdfExport.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>

namespace {

constexpr int MaxFiles = 4;

// The document made with Workers workers, without its date, or nothing
// when the export refused the input with a message.
std::optional<QByteArray> Exported(const TPdfExportOptions& Options, const char* Workers)
{
  qputenv("PRENTALO_JOBS", Workers);
  try {
    ExportPdf(Options);
  } catch (const Exception&) {
    return std::nullopt;
  }
  QFile File(Options.Output);
  if (!File.open(QIODevice::ReadOnly))
    std::abort();
  static const QRegularExpression Date(QStringLiteral("/CreationDate \\(D:[0-9]+Z\\)"));
  return QString::fromLatin1(File.readAll()).remove(Date).toLatin1();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  EnsureApplication();
  static const QTemporaryDir Scratch;
  SetClock([] { return QDateTime(QDate(2024, 5, 1), QTime(10, 0)); });
  TFuzzInput Input(Data, Size);
  const int Flags = Input.Byte();
  TPdfExportOptions Options;
  static constexpr int PagesPerSheet[] = {1, 2, 4};
  Options.Sheets.PagesPerSheet = PagesPerSheet[Flags % 3];
  Options.Wrap = (Flags & 4) != 0;
  Options.Monochrome = (Flags & 8) != 0;
  Options.Contents = (Flags & 16) != 0;
  Options.Syntax = (Flags & 32) != 0 ? TSyntax::Modern : TSyntax::Classic;
  Options.KeepGoing = (Flags & 64) != 0;
  // A record separator starts the next file; the last takes the rest.
  const QByteArray Text = Input.Rest();
  qsizetype Begin = 0;
  for (int I = 0; I < MaxFiles && Begin <= Text.size(); ++I) {
    const qsizetype Separator = I + 1 < MaxFiles ? Text.indexOf('\x1e', Begin) : -1;
    const qsizetype End = Separator < 0 ? Text.size() : Separator;
    const QString Path = Scratch.filePath(QStringLiteral("unit%1.pas").arg(I));
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Text.mid(Begin, End - Begin)) < 0)
      std::abort();
    Options.Inputs.append(Path);
    Begin = End + 1;
  }
  Options.Output = Scratch.filePath(QStringLiteral("out.pdf"));
  const std::optional<QByteArray> Alone = Exported(Options, "1");
  const std::optional<QByteArray> Shared = Exported(Options, "4");
  if (Alone != Shared)
    std::abort();
  return 0;
}

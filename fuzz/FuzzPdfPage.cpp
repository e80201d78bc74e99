// Pages of any text drawn through the PDF writer with the installed fonts:
// every script, control characters, broken UTF-8 and 8-bit text.
#include "fuzz/FuzzSupport.h"
#include "pdf/PdfPrinter.h"
#include "shell/DesignedList.h"
#include "view/SourceList.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  EnsureApplication();
  TFuzzInput Input(Data, Size);
  static const char* const Families[] = {"Courier New", "DejaVu Sans Mono", "DejaVu Sans", "Nimbus Mono PS"};
  const int Flags = Input.Byte();
  const int FirstPage = 1 + Input.Byte() % 4;

  static TSourceList& List = [] () -> TSourceList& {
    auto* Made = new TSourceList;
    ApplySourceListDesign(*Made);
    return *Made;
  }();
  TFont Font = List.Font();
  Font.Name = QString::fromLatin1(Families[Flags % 4]);
  Font.Style = (Flags & 4) != 0 ? fsBold : 0;
  List.SetFont(Font);
  List.SetShowLineNumbers((Flags & 8) != 0);
  const QByteArray Text = Input.Rest();
  List.ShowText(std::string_view(Text.constData(), static_cast<std::size_t>(Text.size())), QStringLiteral("fuzz.pas"));

  // One scratch document a process, gone when the process ends.
  static const struct TScratch {
    QString Path = QDir::temp().filePath(QStringLiteral("prentalo-fuzz-%1.pdf").arg(::getpid()));
    ~TScratch() { QFile::remove(Path); }
  } Scratch;
  TPdfPrinter Printer(Scratch.Path, QPageSize(QPageSize::A4), QStringLiteral("fuzz.pas"));
  List.PrintPages(Printer, [&](int PageCount) {
    const int First = std::min(FirstPage, PageCount);
    return std::optional<TPageRange>(TPageRange{First, std::min(First + 1, PageCount)});
  });
  return 0;
}

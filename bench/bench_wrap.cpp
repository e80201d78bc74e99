// A file that is one long line of code (--long-line bytes, 100 MB unless
// told), wrapped: exported to PDF beside the same file not wrapped and the
// same code in short lines; opened; and its first, middle and last page
// painted as the screen paints them. The same again for the code held in
// one comment: a line that is one token, which runs on over every page.
#include "bench/BenchSupport.h"

#include "export/PdfExport.h"

#include <QApplication>
#include <algorithm>

namespace {

// Short enough for a row of any page: one row a line without wrapping.
constexpr std::size_t ShortLine = 100;

struct TInputs {
  QString OneLine;
  QString ShortLines;
};

// Text as one line, and as lines of ShortLine bytes.
TInputs WriteInputs(const QString& Name, const std::string& Text)
{
  TInputs Inputs;
  Inputs.OneLine = WriteScratchFile(QStringLiteral("one-%1.pas").arg(Name), Text + "\n");
  std::string Lines;
  Lines.reserve(Text.size() + Text.size() / ShortLine + 1);
  for (std::size_t From = 0; From < Text.size(); From += ShortLine)
    Lines.append(Text, From, ShortLine).push_back('\n');
  Inputs.ShortLines = WriteScratchFile(QStringLiteral("short-%1.pas").arg(Name), Lines);
  return Inputs;
}

// The code as one brace comment, the braces inside it made parentheses.
std::string AsComment(std::string Code)
{
  std::replace(Code.begin(), Code.end(), '{', '(');
  std::replace(Code.begin(), Code.end(), '}', ')');
  return "{" + Code + "}";
}

void Export(benchmark::State& State, const QString& Path, bool Wrap)
{
  TPdfExportOptions Options;
  Options.Inputs = {Path};
  Options.Output = ScratchDir().filePath(QStringLiteral("export.pdf"));
  Options.Wrap = Wrap;
  for (auto _ : State)
    ExportPdf(Options);
  State.counters["pages"] = PdfPageCount(Options.Output);
}

// A page of the wrapped line, Where from 0 (the first) to 1 (the last).
void PaintPage(benchmark::State& State, const QString& Path, double Where)
{
  TImageSourceList List;
  List.SetWrap(true);
  List.Load(Path);
  const int Page = 1 + static_cast<int>(Where * (List.PageCount() - 1));
  for (auto _ : State)
    List.PaintPage(Page);
  State.counters["page"] = Page;
}

// The benchmarks of one text: One names it as one line, Short in short
// lines.
void Register(const std::string& One, const std::string& Short, const TInputs& Inputs)
{
  const auto ExportOf = [](const std::string& Name, const QString& Path, bool Wrap) {
    benchmark::RegisterBenchmark(("Export/" + Name).c_str(), Export, Path, Wrap)->Unit(benchmark::kMillisecond);
  };
  ExportOf(One, Inputs.OneLine, false);
  ExportOf(One + "-wrap", Inputs.OneLine, true);
  ExportOf(Short, Inputs.ShortLines, false);
  benchmark::RegisterBenchmark(("Open/" + One).c_str(), OpenFile, Inputs.OneLine, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(("Open/" + One + "-wrap").c_str(), OpenFile, Inputs.OneLine, true)->Unit(benchmark::kMillisecond);
  for (const auto& [Where, At] : {std::pair{"first", 0.0}, {"middle", 0.5}, {"last", 1.0}})
    benchmark::RegisterBenchmark(("PaintPage/" + One + "-wrap/" + Where).c_str(), PaintPage, Inputs.OneLine, At)
      ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int Argc, char** Argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TBenchOptions Defaults;
  Defaults.LongLine = 100 * 1024 * 1024;
  const TBenchOptions Options = ParseBenchOptions(Argc, Argv, Defaults);
  QApplication Application(Argc, Argv);
  const std::string Code = CodeLine(Options.LongLine);
  Register("one-line", "short-lines", WriteInputs(QStringLiteral("line"), Code));
  Register("one-comment", "comment-lines", WriteInputs(QStringLiteral("comment"), AsComment(Code)));
  return RunBenchmarks(Argc, Argv);
}

// A file that is one long line of code (--long-line bytes, 100 MB unless
// told), wrapped: exported to PDF beside the same file not wrapped and the
// same code in short lines; opened; and its first, middle and last page
// painted as the screen paints them.
#include "bench/BenchSupport.h"

#include "shell/PdfExport.h"

#include <QApplication>

namespace {

// Short enough for a row of any page: one row a line without wrapping.
constexpr std::size_t ShortLine = 100;

struct TInputs {
  QString OneLine;
  QString ShortLines;
};

TInputs WriteInputs(long long Bytes)
{
  std::string Code = CodeLine(Bytes);
  TInputs Inputs;
  Inputs.OneLine = WriteScratchFile(QStringLiteral("one-line.pas"), Code + "\n");
  std::string Lines;
  Lines.reserve(Code.size() + Code.size() / ShortLine + 1);
  for (std::size_t From = 0; From < Code.size(); From += ShortLine)
    Lines.append(Code, From, ShortLine).push_back('\n');
  Code = {};
  Inputs.ShortLines = WriteScratchFile(QStringLiteral("short-lines.pas"), Lines);
  return Inputs;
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

} // namespace

int main(int Argc, char** Argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TBenchOptions Defaults;
  Defaults.LongLine = 100 * 1024 * 1024;
  const TBenchOptions Options = ParseBenchOptions(Argc, Argv, Defaults);
  QApplication Application(Argc, Argv);
  const TInputs Inputs = WriteInputs(Options.LongLine);
  benchmark::RegisterBenchmark("Export/one-line", Export, Inputs.OneLine, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Export/one-line-wrap", Export, Inputs.OneLine, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Export/short-lines", Export, Inputs.ShortLines, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Open/one-line", OpenFile, Inputs.OneLine, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Open/one-line-wrap", OpenFile, Inputs.OneLine, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PaintPage/one-line-wrap/first", PaintPage, Inputs.OneLine, 0.0)
    ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PaintPage/one-line-wrap/middle", PaintPage, Inputs.OneLine, 0.5)
    ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PaintPage/one-line-wrap/last", PaintPage, Inputs.OneLine, 1.0)
    ->Unit(benchmark::kMicrosecond);
  return RunBenchmarks(Argc, Argv);
}

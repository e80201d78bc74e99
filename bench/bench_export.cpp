// Exporting pages to PDF in process, as `prentalo --pdf` does.
#include "bench/BenchSupport.h"

#include "export/PdfExport.h"

#include <QApplication>

namespace {

// Each iteration writes the same output file again; the pages are counted once, after the timing,
// in the file the last one left.
void ExportPages(benchmark::State& State, const QString& Path, int Pages)
{
  TPdfExportOptions Options;
  Options.Inputs = {Path};
  Options.Output = ScratchDir().filePath(QStringLiteral("export.pdf"));
  // With 0 the range stays unset and the whole file is exported.
  if (Pages > 0)
    Options.Pages = TPageRange{1, Pages};
  for (auto _ : State)
    ExportPdf(Options);
  const int Written = PdfPageCount(Options.Output);
  State.counters["pages"] = Written;
  // As a rate, the pages of all iterations are divided by the measured time.
  State.counters["pages/s"] = benchmark::Counter(static_cast<double>(Written) * State.iterations(),
                                                 benchmark::Counter::kIsRate);
}

} // namespace

int main(int Argc, char** Argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const TBenchOptions Options = ParseBenchOptions(Argc, Argv);
  QApplication Application(Argc, Argv);
  benchmark::RegisterBenchmark("ExportPdf", ExportPages, Options.Source, Options.Pages)
    ->Unit(benchmark::kMillisecond);
  return RunBenchmarks(Argc, Argv);
}

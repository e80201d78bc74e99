// The print preview on a large file: opening it with its first page drawn,
// plain and wrapped, turning to a page in the middle, and the process's
// resident memory with the file loaded and the preview open, against the
// file's size. Each benchmark loads its own copy of the file, so that one
// copy at a time counts.
#include "bench/BenchSupport.h"

#include "platform/QtPrinter.h"
#include "shell/PrintPreview.h"

#include <QApplication>
#include <QFileInfo>
#include <fstream>
#include <string>

namespace {

// The process's resident memory in bytes, as the kernel counts it.
double ResidentBytes()
{
  std::ifstream Status("/proc/self/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind("VmRSS:", 0) == 0)
      return std::stod(Line.substr(6)) * 1024;
  return 0;
}

// Shown, with the window's events handled, so that its first page is on
// the screen.
void ShowPreview(TPrintPreview& Preview)
{
  Preview.show();
  QApplication::processEvents();
  if (Preview.Picture().isNull())
    throw std::runtime_error("the preview drew no page");
}

void OpenPreview(benchmark::State& State, const QString& Path, bool Wrap)
{
  TImageSourceList List;
  List.SetWrap(Wrap);
  List.Load(Path);
  const double FileBytes = static_cast<double>(QFileInfo(Path).size());
  double Resident = 0;
  int Pages = 0;
  for (auto _ : State) {
    TPrintPreview Preview(List, Printer());
    ShowPreview(Preview);
    State.PauseTiming();
    Resident = ResidentBytes();
    Pages = Preview.PageCount();
    State.ResumeTiming();
  }
  State.counters["pages"] = Pages;
  State.counters["resident_MB"] = Resident / (1 << 20);
  State.counters["resident_per_file"] = FileBytes > 0 ? Resident / FileBytes : 0;
}

void MiddlePage(benchmark::State& State, const QString& Path)
{
  TImageSourceList List;
  List.Load(Path);
  TPrintPreview Preview(List, Printer());
  ShowPreview(Preview);
  const int Middle = (Preview.PageCount() + 1) / 2;
  int Turn = 0;
  for (auto _ : State)
    Preview.SetPage(Middle + (Turn++ % 2));
  State.counters["page"] = Middle;
}

} // namespace

int main(int Argc, char** Argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const TBenchOptions Options = ParseBenchOptions(Argc, Argv);
  QApplication Application(Argc, Argv);
  const QString& Source = Options.Source;
  benchmark::RegisterBenchmark("PreviewOpen", OpenPreview, Source, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PreviewOpen/wrap", OpenPreview, Source, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PreviewPage/middle", MiddlePage, Source)->Unit(benchmark::kMillisecond);
  return RunBenchmarks(Argc, Argv);
}

// Painting pages onto an image as the screen does: layout, the first,
// a middle and the last page, opening a file, and a page with a long line;
// some with long lines wrapped.
#include "bench/BenchSupport.h"

#include <QApplication>
#include <QFile>

namespace {

enum class TWhich { First, Middle, Last };

int PageOf(const TImageSourceList& List, TWhich Which)
{
  switch (Which) {
  case TWhich::First:
    return 1;
  case TWhich::Middle:
    return (List.PageCount() + 1) / 2;
  case TWhich::Last:
    break;
  }
  return List.PageCount();
}

void UpdateLayout(benchmark::State& State, const QString& Path, bool Wrap)
{
  TImageSourceList List;
  List.SetWrap(Wrap);
  List.Load(Path);
  for (auto _ : State)
    List.UpdateLayout();
}

void PaintPage(benchmark::State& State, const QString& Path, TWhich Which, bool Wrap = false)
{
  TImageSourceList List;
  List.SetWrap(Wrap);
  List.Load(Path);
  const int Page = PageOf(List, Which);
  for (auto _ : State)
    List.PaintPage(Page);
  State.counters["page"] = Page;
}

std::string ReadAll(const QString& Path)
{
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + Path.toStdString());
  return File.readAll().toStdString();
}

// The source with a long line as its second line.
QString WithLongLine(const QString& Path, long long Bytes)
{
  std::string Text = ReadAll(Path);
  const std::size_t FirstBreak = Text.find('\n');
  Text.insert(FirstBreak == std::string::npos ? Text.size() : FirstBreak + 1, CodeLine(Bytes) + "\n");
  return WriteScratchFile(QStringLiteral("long-line.pas"), Text);
}

// A page that holds a long line, against the same file without it.
void LongLinePage(benchmark::State& State, const QString& Path, long long Bytes)
{
  PaintPage(State, WithLongLine(Path, Bytes), TWhich::First);
}

} // namespace

int main(int Argc, char** Argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const TBenchOptions Options = ParseBenchOptions(Argc, Argv);
  QApplication Application(Argc, Argv);
  const QString& Source = Options.Source;
  benchmark::RegisterBenchmark("UpdateLayout", UpdateLayout, Source, false)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("UpdateLayout/wrap", UpdateLayout, Source, true)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PaintPage/first", PaintPage, Source, TWhich::First, false)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PaintPage/middle", PaintPage, Source, TWhich::Middle, false)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PaintPage/last", PaintPage, Source, TWhich::Last, false)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PaintPage/middle-wrap", PaintPage, Source, TWhich::Middle, true)
    ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PaintPage/long-line", LongLinePage, Source, Options.LongLine)
    ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Open", OpenFile, Source, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Open/wrap", OpenFile, Source, true)->Unit(benchmark::kMillisecond);
  return RunBenchmarks(Argc, Argv);
}

// Loading a file: reading it, splitting it into lines, and the scan of the
// line-start states.
#include "bench/BenchSupport.h"

#include "platform/TextFile.h"

#include <QApplication>
#include <QFileInfo>
#include <cstring>

namespace {

TFileData Read(const QString& Path)
{
  return ReadRegularFile(Path, TSourceLines::MaxFileSize);
}

TFileData Copy(const TFileData& Data)
{
  TFileData Result{std::unique_ptr<char[]>(new char[Data.Size + 1]), Data.Size};
  std::memcpy(Result.Bytes.get(), Data.Bytes.get(), Data.Size);
  return Result;
}

void SetBytesProcessed(benchmark::State& State, const QString& Path)
{
  State.SetBytesProcessed(State.iterations() * QFileInfo(Path).size());
}

void ReadFile(benchmark::State& State, const QString& Path)
{
  for (auto _ : State) {
    const TFileData Data = Read(Path);
    benchmark::DoNotOptimize(Data.Bytes.get());
  }
  SetBytesProcessed(State, Path);
}

void SplitLines(benchmark::State& State, const QString& Path)
{
  const TFileData Data = Read(Path);
  for (auto _ : State) {
    State.PauseTiming();
    TFileData Bytes = Copy(Data);
    State.ResumeTiming();
    const TSourceLines Lines = TSourceLines::FromBytes(std::move(Bytes));
    // The split of a large text goes on on a thread: the last line waits
    // for its end.
    benchmark::DoNotOptimize(Lines.Line(Lines.Count() - 1).size());
  }
  SetBytesProcessed(State, Path);
}

void ScanLineStates(benchmark::State& State, const QString& Path)
{
  const TSourceLines Lines = TSourceLines::FromBytes(Read(Path));
  for (auto _ : State) {
    State.PauseTiming();
    TSourceLines Copy = Lines;
    State.ResumeTiming();
    const TSourceText Text(std::move(Copy));
    // The scan of a large text goes on on a thread: the last line waits
    // for its end.
    benchmark::DoNotOptimize(Text.LineStart(Text.Lines().Count() - 1));
  }
  SetBytesProcessed(State, Path);
}

// The whole load, up to where the first page can be drawn: the split into
// lines and the scan of the line states go on behind it. Its memory is measured on a whole process by
// scripts/bench-run.sh: freed memory that the allocator keeps would blur it
// here.
void LoadFile(benchmark::State& State, const QString& Path)
{
  TImageSourceList List;
  for (auto _ : State) {
    List.Clear();
    List.Load(Path);
  }
  SetBytesProcessed(State, Path);
}

} // namespace

int main(int Argc, char** Argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const TBenchOptions Options = ParseBenchOptions(Argc, Argv);
  QApplication Application(Argc, Argv);
  benchmark::RegisterBenchmark("ReadFile", ReadFile, Options.Source)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SplitLines", SplitLines, Options.Source)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
  benchmark::RegisterBenchmark("ScanLineStates", ScanLineStates, Options.Source)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
  benchmark::RegisterBenchmark("LoadFile", LoadFile, Options.Source)->Unit(benchmark::kMillisecond);
  return RunBenchmarks(Argc, Argv);
}

// Finding a word that only the last page holds, from the first page: the
// whole file is read, as a search that comes up empty reads it too.
#include "bench/BenchSupport.h"

#include "platform/TextFile.h"
#include "view/Find.h"

#include <QApplication>
#include <cstring>

namespace {

// The source with one more line at its end, holding the only match.
TSourceLines WithWordAtTheEnd(const QString& Path)
{
  const TFileData Data = ReadRegularFile(Path, TSourceLines::MaxFileSize);
  std::string Text(Data.Bytes.get(), Data.Size);
  Text += "\nResult := ZebraQuokka(Index);\n";
  return TSourceLines::FromText(Text);
}

void FindOnTheLastPage(benchmark::State& State, const QString& Path, bool MatchCase)
{
  const TSourceLines Lines = WithWordAtTheEnd(Path);
  const std::string_view Text = Lines.Text();
  for (auto _ : State) {
    const auto Found = FindInText(Text, MatchCase ? "ZebraQuokka" : "zebraquokka", 0, true, MatchCase);
    if (!Found || Lines.LineOfOffset(*Found) != Lines.Count() - 1)
      State.SkipWithError("the word was not found on the last line");
  }
  State.SetBytesProcessed(State.iterations() * static_cast<std::int64_t>(Text.size()));
}

} // namespace

int main(int Argc, char** Argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const TBenchOptions Options = ParseBenchOptions(Argc, Argv);
  QApplication Application(Argc, Argv);
  benchmark::RegisterBenchmark("Find/any-case", FindOnTheLastPage, Options.Source, false)
    ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Find/match-case", FindOnTheLastPage, Options.Source, true)
    ->Unit(benchmark::kMillisecond);
  return RunBenchmarks(Argc, Argv);
}

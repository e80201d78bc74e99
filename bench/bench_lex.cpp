// The lexer under each syntax, on one file: every line lexed to tokens as
// drawing lexes it, the silent scan of the line-start states, and the
// routines found through it.
#include "bench/BenchSupport.h"

#include "page/Lexer.h"
#include "page/LineStates.h"
#include "page/Routines.h"
#include "platform/TextFile.h"

#include <QFileInfo>
#include <memory>
#include <string>

namespace {

// The least a lexer can report to: it never stops a line early and keeps only a sum, so the time
// measured is the lexer's own and not that of drawing.
struct TCountingSink {
  static constexpr bool Silent = false;
  long long Tokens = 0;

  bool StopBefore(int, bool) const { return false; }
  // Adding the kind makes the result depend on it as well as on the number of tokens: a kind of
  // value 2 adds 3.
  void Token(int, int, TTokenKind Kind) { Tokens += 1 + static_cast<int>(Kind); }
  char32_t CharAfterLine() const { return 0; }
};

// Shared, because the line states take the lines as a shared pointer. The callers read the file
// before their timed loops.
std::shared_ptr<const TSourceLines> LinesOf(const QString& Path)
{
  return std::make_shared<const TSourceLines>(TSourceLines::FromBytes(ReadRegularFile(Path, TSourceLines::MaxFileSize)));
}

void SetBytesProcessed(benchmark::State& State, const QString& Path)
{
  State.SetBytesProcessed(State.iterations() * QFileInfo(Path).size());
}

void LexTokens(benchmark::State& State, const QString& Path, TSyntax Syntax)
{
  const auto Lines = LinesOf(Path);
  std::u32string Line;
  for (auto _ : State) {
    // Each pass starts at the top of the file with a fresh state.
    TLexState Lexed;
    TCountingSink Sink;
    for (int I = 0; I < Lines->Count(); ++I) {
      Lines->Decode(I, Line);
      LexLineIn(Syntax, Line.data(), static_cast<int>(Line.size()), Lexed, Sink);
      // What a line leaves open carries over to the next, so the lines have to be lexed in order.
      Lexed = Syntax == TSyntax::Modern ? NextLineState<TSyntax::Modern>(Lexed) : NextLineState(Lexed);
    }
    benchmark::DoNotOptimize(Sink.Tokens);
  }
  SetBytesProcessed(State, Path);
}

void ScanStates(benchmark::State& State, const QString& Path, TSyntax Syntax)
{
  const auto Lines = LinesOf(Path);
  for (auto _ : State) {
    const TLineStates States(Lines, Syntax);
    // Asking for the last line's state needs the scan to have reached the end of the file.
    benchmark::DoNotOptimize(States.At(Lines->Count() - 1));
  }
  SetBytesProcessed(State, Path);
}

void Routines(benchmark::State& State, const QString& Path, TSyntax Syntax)
{
  const auto Lines = LinesOf(Path);
  for (auto _ : State)
    benchmark::DoNotOptimize(FindRoutines(*Lines, Syntax).size());
  SetBytesProcessed(State, Path);
}

} // namespace

int main(int Argc, char** Argv)
{
  const TBenchOptions Options = ParseBenchOptions(Argc, Argv);
  // Three benchmarks for each of the two syntaxes, named for example "LexTokens/Modern".
  for (const auto& [Name, Syntax] : {std::pair{"Classic", TSyntax::Classic}, std::pair{"Modern", TSyntax::Modern}}) {
    benchmark::RegisterBenchmark((std::string("LexTokens/") + Name).c_str(), LexTokens, Options.Source, Syntax)
      ->Unit(benchmark::kMillisecond);
    // Measured by the clock: the CPU time of the main thread would leave out work done on another
    // one.
    benchmark::RegisterBenchmark((std::string("ScanStates/") + Name).c_str(), ScanStates, Options.Source, Syntax)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("Routines/") + Name).c_str(), Routines, Options.Source, Syntax)
      ->Unit(benchmark::kMillisecond);
  }
  return RunBenchmarks(Argc, Argv);
}

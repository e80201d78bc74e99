#pragma once

#include "platform/QtCanvas.h"
#include "view/SourceList.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>

// What the benchmark programs take besides Google Benchmark's own flags:
//   --source=FILE       the Pascal file to measure (default: the sample unit)
//   --long-line=BYTES   length of the generated long line (default 10 MB)
//   --pages=N           export pages 1 to N (default: all)
struct TBenchOptions {
  QString Source = QStringLiteral(PRENTALO_SOURCE_DIR "/examples/Sample.pas");
  long long LongLine = 10 * 1024 * 1024;
  int Pages = 0;
};

// Takes our flags out of the command line; the rest are Google Benchmark's.
// Flags not given keep the values of Defaults.
TBenchOptions ParseBenchOptions(int& Argc, char** Argv, TBenchOptions Defaults = {});

// A source list with the designed look that paints its pages onto an image
// through a Qt canvas, as the screen does.
class TImageSourceList : public TSourceList {
public:
  explicit TImageSourceList(int Width = 794, int Height = 1123);
  ~TImageSourceList() override;

  void Load(const QString& Path);
  void PaintPage(int Page);

  using TSourceList::UpdateLayout;

private:
  QImage FImage;
  QPainter FPainter;
  TQtCanvas FCanvas;
};

// Load plus the first page painted, into a list that is already on screen;
// with Wrap, the rows of every line are counted too.
void OpenFile(benchmark::State& State, const QString& Path, bool Wrap);

// A scratch folder for generated inputs and outputs.
QTemporaryDir& ScratchDir();

// Writes Bytes to a file in the scratch folder and gives its path.
QString WriteScratchFile(const QString& Name, const std::string& Bytes);

// A line of code that keeps the lexer busy, Bytes long or a little more:
// words, operators, a comment and a string every 60 bytes.
std::string CodeLine(long long Bytes);

// The pages of a PDF file written by the export.
int PdfPageCount(const QString& Path);

// Runs the registered benchmarks as Google Benchmark's flags say.
int RunBenchmarks(int Argc, char** Argv);

/*
 * Shared groundwork for the benchmark programs. A program's main first has its own flags taken out
 * of the command line, then registers its benchmarks, and RunBenchmarks hands what is left to
 * Google Benchmark. Page painting goes through a list whose canvas draws on an image in memory,
 * and generated files go to one scratch folder per process.
 */
#include "bench/BenchSupport.h"

#include "export/Run.h"
#include "shell/DesignedList.h"

#include <QFile>
#include <cstring>
#include <stdexcept>

namespace {

// Matches by prefix and gives the rest of the argument: "--pages=5" with Name "--pages=" sets
// Value to "5". Value stays untouched when the flag is another one.
bool TakeFlag(const char* Argument, const char* Name, QString& Value)
{
  const std::size_t Length = std::strlen(Name);
  if (std::strncmp(Argument, Name, Length) != 0)
    return false;
  Value = QString::fromLocal8Bit(Argument + Length);
  return true;
}

} // namespace

TBenchOptions ParseBenchOptions(int& Argc, char** Argv, TBenchOptions Defaults)
{
  TBenchOptions Options = std::move(Defaults);
  // Arguments that are not ours move down over the ones taken; slot 0, the program name, stays.
  int Kept = 1;
  for (int I = 1; I < Argc; ++I) {
    QString Value;
    if (TakeFlag(Argv[I], "--source=", Value))
      Options.Source = Value;
    else if (TakeFlag(Argv[I], "--long-line=", Value))
      Options.LongLine = Value.toLongLong();
    else if (TakeFlag(Argv[I], "--pages=", Value))
      Options.Pages = Value.toInt();
    else
      Argv[Kept++] = Argv[I];
  }
  Argc = Kept;
  return Options;
}

TImageSourceList::TImageSourceList(int Width, int Height)
  : FImage(Width, Height, QImage::Format_RGB32),
    FPainter(&FImage),
    FCanvas(&FImage, QStringLiteral("not drawing"))
{
  ApplySourceListDesign(*this);
  // The frame takes its width on both sides, so the area inside it matches the image.
  resize(Width + 2 * frameWidth(), Height + 2 * frameWidth());
  FCanvas.Brush.Style = TBrushStyle::bsClear;
  FCanvas.Attach(&FPainter);
  SetControlCanvas(&FCanvas);
}

TImageSourceList::~TImageSourceList()
{
  // Runs before the members are destroyed, so the painter still exists here.
  FCanvas.Detach();
}

void TImageSourceList::Load(const QString& Path)
{
  SetFileName(Path);
  LoadFile();
  UpdateLayout();
}

void TImageSourceList::PaintPage(int Page)
{
  FPainter.fillRect(FImage.rect(), Qt::white);
  DrawPage(Page);
  FCanvas.Flush();
}

QTemporaryDir& ScratchDir()
{
  static QTemporaryDir Dir;
  return Dir;
}

QString WriteScratchFile(const QString& Name, const std::string& Bytes)
{
  const QString Path = ScratchDir().filePath(Name);
  QFile File(Path);
  if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      File.write(Bytes.data(), static_cast<qint64>(Bytes.size())) != static_cast<qint64>(Bytes.size()))
    throw std::runtime_error("cannot write " + Path.toStdString());
  return Path;
}

std::string CodeLine(long long Bytes)
{
  const std::string Piece = "Total := Total + Table[Index] * 3; { step } Name := 'abc'; ";
  std::string Line;
  // Whole pieces overshoot by less than one piece: Bytes = 100 gives two pieces of 59, 118 bytes.
  Line.reserve(static_cast<std::size_t>(Bytes) + Piece.size());
  while (static_cast<long long>(Line.size()) < Bytes)
    Line += Piece;
  return Line;
}

int PdfPageCount(const QString& Path)
{
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly))
    return 0;
  const QByteArray Pdf = File.readAll();
  // The line break in the pattern keeps "/Type /Pages", the page tree, out of the count.
  return static_cast<int>(Pdf.count("/Type /Page\n"));
}

int RunBenchmarks(int Argc, char** Argv)
{
  benchmark::Initialize(&Argc, Argv);
  if (benchmark::ReportUnrecognizedArguments(Argc, Argv))
    return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

void OpenFile(benchmark::State& State, const QString& Path, bool Wrap)
{
  TImageSourceList List;
  List.SetWrap(Wrap);
  for (auto _ : State) {
    List.Clear();
    List.Load(Path);
    List.PaintPage(1);
  }
}

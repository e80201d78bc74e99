// Compressing the page streams of an export: zlib at level 1, which the
// PDF writer used before, against libdeflate at levels 1 to 6, on the
// streams the export of --source (a file or a folder) writes. Each reports the
// bytes in and out; the streams are compressed one after another with one
// compressor, as the writer thread does.
#include "bench/BenchSupport.h"

#include "export/PdfExport.h"

#include <QApplication>
#include <QFile>
#include <libdeflate.h>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace {

// Inflates one complete zlib stream whose unpacked size is not known beforehand, growing the
// output until zlib reports the end.
std::string Inflate(std::string_view Data)
{
  z_stream Stream{};
  if (inflateInit(&Stream) != Z_OK)
    throw std::runtime_error("inflateInit failed");
  Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  Stream.avail_in = static_cast<uInt>(Data.size());
  std::string Out;
  int Result = Z_OK;
  while (Result == Z_OK) {
    const std::size_t Done = Out.size();
    // Each round adds room for four times the input plus 4096 bytes: 1000 bytes of input get 8096
    // at first.
    Out.resize(Done + 4 * Data.size() + 4096);
    Stream.next_out = reinterpret_cast<Bytef*>(Out.data() + Done);
    Stream.avail_out = static_cast<uInt>(Out.size() - Done);
    Result = inflate(&Stream, Z_NO_FLUSH);
    // Cut back to what was written, so that the next round goes on right behind it and the final
    // size is exact.
    Out.resize(Out.size() - Stream.avail_out);
  }
  inflateEnd(&Stream);
  // The loop also ends on an error or when the input runs out early; only Z_STREAM_END means a
  // whole stream.
  if (Result != Z_STREAM_END)
    throw std::runtime_error("a stream does not inflate");
  return Out;
}

// The page content streams of a PDF the export wrote, inflated. Objects
// are read in order, so that no stream's bytes are taken for PDF syntax.
std::vector<std::string> PageStreams(const QString& Path)
{
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + Path.toStdString());
  const QByteArray Pdf = File.readAll();
  std::set<int> Contents;
  std::vector<std::pair<int, std::string>> Streams;
  for (qsizetype At = Pdf.indexOf(" 0 obj\n"); At >= 0; At = Pdf.indexOf(" 0 obj\n", At)) {
    // At is the space behind the object number, so the digits are collected backwards: "12 0 obj"
    // gives 12.
    qsizetype Start = At;
    while (Start > 0 && Pdf[Start - 1] >= '0' && Pdf[Start - 1] <= '9')
      --Start;
    const int Number = Pdf.mid(Start, At - Start).toInt();
    const qsizetype End = Pdf.indexOf("endobj", At);
    const qsizetype Data = Pdf.indexOf(">>\nstream\n", At);
    // A stream marker behind this object's endobj belongs to a later object. This one has no
    // stream, but it may be a page that names its content.
    if (Data < 0 || Data > End) {
      const qsizetype Reference = Pdf.indexOf("/Contents ", At);
      // Skips the 10 characters of "/Contents " and takes the number up to the next space:
      // "/Contents 7 0 R" gives 7.
      if (Reference >= 0 && Reference < End)
        Contents.insert(Pdf.mid(Reference + 10, 12).split(' ').front().toInt());
      At = End;
      continue;
    }
    // Searches backwards from the end of the dictionary, so the nearest /Length before the stream
    // is taken; 8 is the length of "/Length ".
    const qsizetype LengthAt = Pdf.lastIndexOf("/Length ", Data) + 8;
    const qsizetype Length = Pdf.mid(LengthAt, Data - LengthAt).trimmed().toLongLong();
    // The marker ">>\nstream\n" is 10 bytes long; the data begins right behind it.
    const qsizetype Body = Data + 10;
    Streams.emplace_back(Number, Inflate({Pdf.constData() + Body, static_cast<std::size_t>(Length)}));
    At = Body + Length;
  }
  std::vector<std::string> Pages;
  // Matched only after the whole file is read, so a page may stand before or after its content
  // stream. Streams that no page names, such as fonts, drop out here.
  for (auto& [Number, Stream] : Streams)
    if (Contents.count(Number))
      Pages.push_back(std::move(Stream));
  if (Pages.empty())
    throw std::runtime_error("no page streams in " + Path.toStdString());
  return Pages;
}

// Out is the compressed size of one pass over Pages, while the throughput counts the input of all
// iterations.
void Report(benchmark::State& State, const std::vector<std::string>& Pages, std::size_t Out)
{
  std::size_t In = 0;
  for (const std::string& Page : Pages)
    In += Page.size();
  State.SetBytesProcessed(static_cast<int64_t>(In) * State.iterations());
  State.counters["streams"] = static_cast<double>(Pages.size());
  State.counters["in"] = static_cast<double>(In);
  State.counters["out"] = static_cast<double>(Out);
  State.counters["out/in"] = static_cast<double>(Out) / static_cast<double>(In);
}

void Zlib(benchmark::State& State, const std::vector<std::string>* Pages, int Level)
{
  z_stream Stream{};
  if (deflateInit(&Stream, Level) != Z_OK)
    throw std::runtime_error("deflateInit failed");
  std::string Out;
  std::size_t Total = 0;
  for (auto _ : State) {
    // Starts again with each iteration, so that the total reported is that of one pass.
    Total = 0;
    for (const std::string& Page : *Pages) {
      // Starts a new stream with the memory and level kept, and sets total_out back to 0, which
      // the sum below relies on.
      deflateReset(&Stream);
      // With this much room a single deflate call with Z_FINISH can complete the stream. The
      // buffer only grows, so later iterations do not allocate it again.
      const std::size_t Bound = deflateBound(&Stream, static_cast<uLong>(Page.size()));
      if (Out.size() < Bound)
        Out.resize(Bound);
      Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Page.data()));
      Stream.avail_in = static_cast<uInt>(Page.size());
      Stream.next_out = reinterpret_cast<Bytef*>(Out.data());
      Stream.avail_out = static_cast<uInt>(Out.size());
      if (deflate(&Stream, Z_FINISH) != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
      Total += Stream.total_out;
    }
  }
  deflateEnd(&Stream);
  Report(State, *Pages, Total);
}

void Libdeflate(benchmark::State& State, const std::vector<std::string>* Pages, int Level)
{
  // The deleter frees the compressor on every way out, the exceptions included.
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> Compressor(
    libdeflate_alloc_compressor(Level), libdeflate_free_compressor);
  if (!Compressor)
    throw std::runtime_error("libdeflate_alloc_compressor failed");
  std::string Out;
  std::size_t Total = 0;
  for (auto _ : State) {
    Total = 0;
    for (const std::string& Page : *Pages) {
      const std::size_t Bound = libdeflate_zlib_compress_bound(Compressor.get(), Page.size());
      if (Out.size() < Bound)
        Out.resize(Bound);
      const std::size_t Size =
        libdeflate_zlib_compress(Compressor.get(), Page.data(), Page.size(), Out.data(), Out.size());
      // libdeflate returns 0 when the result does not fit, not an error code.
      if (Size == 0)
        throw std::runtime_error("libdeflate_zlib_compress failed");
      Total += Size;
    }
  }
  Report(State, *Pages, Total);
}

} // namespace

int main(int Argc, char** Argv)
{
  // Qt reads the platform when the application object is built, so this has to come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const TBenchOptions Options = ParseBenchOptions(Argc, Argv);
  QApplication Application(Argc, Argv);
  TPdfExportOptions Export;
  Export.Inputs = {Options.Source};
  Export.Output = ScratchDir().filePath(QStringLiteral("export.pdf"));
  if (Options.Pages > 0)
    Export.Pages = TPageRange{1, Options.Pages};
  // The export runs once, before any benchmark, and is not part of the times.
  ExportPdf(Export);
  const std::vector<std::string> Pages = PageStreams(Export.Output);
  // The benchmarks hold a pointer to Pages, which lives in main until RunBenchmarks has returned.
  benchmark::RegisterBenchmark("Deflate/zlib/1", Zlib, &Pages, Z_BEST_SPEED)->Unit(benchmark::kMillisecond);
  for (int Level = 1; Level <= 6; ++Level)
    benchmark::RegisterBenchmark(("Deflate/libdeflate/" + std::to_string(Level)).c_str(), Libdeflate, &Pages, Level)
      ->Unit(benchmark::kMillisecond);
  return RunBenchmarks(Argc, Argv);
}

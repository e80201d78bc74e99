#include "pdf/PdfDocument.h"

#include "platform/Exceptions.h"
#include "platform/FileName.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <cmath>
#include <new>
#include <string_view>
#include <libdeflate.h>

namespace {

// How much may wait for the writer thread: a few pages, so that memory
// stays bounded however long the document.
constexpr std::size_t MaxQueuedBytes = std::size_t{8} << 20;
constexpr std::size_t WakeWriterAt = std::size_t{256} << 10;
// The disk is asked to start writing every so often, so that a sync at the
// end waits for the last part only.
constexpr qint64 SendToDiskEvery = qint64{1} << 20;
// Written page buffers kept for the pages to come; a larger one, as a
// font's, is given back.
constexpr std::size_t SpareBuffersKept = 4;
constexpr std::size_t SpareBufferLimit = std::size_t{1} << 20;

// libdeflate's fastest level makes smaller page streams than zlib's fastest
// in about half the time (bench/bench_deflate.cpp).
constexpr int CompressionLevel = 1;

QString SystemReason()
{
  return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

TPdfDocument::TPdfDocument(const QString& FileName) : FFileName(FileName)
{
  FFd = ::open(PathToBytes(FileName).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (FFd < 0)
    Fail(SystemReason());
  FOwnsFd = true;
  Start();
}

TPdfDocument::TPdfDocument(int Fd, const QString& ShownName)
  : FFileName(ShownName), FFd(Fd)
{
  Start();
}

void TPdfDocument::Start()
{
  // The binary comment tells transfer programs that the file is not text.
  Write("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
  FCompressor.reset(libdeflate_alloc_compressor(CompressionLevel));
  if (!FCompressor)
    Fail(QStringLiteral("out of memory"));
  FWriter = std::thread([this] { WriteObjects(); });
}

TPdfDocument::~TPdfDocument()
{
  if (FWriter.joinable()) {
    {
      const std::lock_guard Lock(FLock);
      FQueue.clear();
      FStop = true;
    }
    FQueued.notify_all();
    FWriter.join();
  }
  if (FOwnsFd)
    ::close(FFd);
}

void TPdfDocument::TCompressorDeleter::operator()(libdeflate_compressor* Compressor) const
{
  libdeflate_free_compressor(Compressor);
}

void TPdfDocument::Fail(const QString& Reason) const
{
  throw EPrinter(QStringLiteral("Cannot write %1: %2").arg(FFileName, Reason));
}

int TPdfDocument::Reserve()
{
  return FObjects++;
}

void TPdfDocument::Queue(TObject Object)
{
  const std::size_t Size = static_cast<std::size_t>(Object.Head.size()) + Object.Stream.size();
  {
    std::unique_lock Lock(FLock);
    FTaken.wait(Lock, [&] {
      return !FError.isEmpty() || FQueuedBytes == 0 || FQueuedBytes + Size <= MaxQueuedBytes;
    });
    if (!FError.isEmpty())
      throw EPrinter(FError);
    FQueuedBytes += Size;
    FQueue.push_back(std::move(Object));
    // Woken for a batch rather than for each object: a wake costs more
    // than writing a small one.
    if (FQueuedBytes < WakeWriterAt)
      return;
  }
  FQueued.notify_one();
}

// The writer thread: takes the objects in order until told to stop and
// none are left, or a write fails. It takes every object queued at once:
// a hold of the lock for each would meet the caller's for the next.
void TPdfDocument::WriteObjects()
{
  std::deque<TObject> Taken;
  std::unique_lock Lock(FLock);
  for (;;) {
    FQueued.wait(Lock, [&] { return FStop || !FQueue.empty(); });
    if (FQueue.empty())
      return;
    Taken.swap(FQueue);
    Lock.unlock();
    QString Error;
    std::size_t Bytes = 0;
    std::vector<std::string> Spare;
    try {
      for (; !Taken.empty(); Taken.pop_front()) {
        TObject& Object = Taken.front();
        WriteOne(Object);
        Bytes += static_cast<std::size_t>(Object.Head.size()) + Object.Stream.size();
        if (Object.IsStream && Spare.size() < SpareBuffersKept && Object.Stream.capacity() <= SpareBufferLimit)
          Spare.push_back(std::move(Object.Stream));
      }
    } catch (const Exception& Failure) {
      Error = Failure.Message();
    } catch (const std::bad_alloc&) {
      Error = QStringLiteral("Cannot write %1: out of memory").arg(FFileName);
    }
    Taken.clear();
    Lock.lock();
    FQueuedBytes -= Bytes;
    for (std::string& Buffer : Spare)
      if (FSpare.size() < SpareBuffersKept)
        FSpare.push_back(std::move(Buffer));
    if (!Error.isEmpty()) {
      FError = Error;
      FQueue.clear();
      FQueuedBytes = 0;
    }
    FTaken.notify_all();
    if (!Error.isEmpty())
      return;
  }
}

void TPdfDocument::WriteOne(const TObject& Object)
{
  if (!Object.Ends.empty()) {
    qsizetype From = 0;
    int Number = Object.Number;
    for (const qsizetype End : Object.Ends) {
      WritePlain(Number++, Object.Head.constData() + From, End - From);
      From = End;
    }
    return;
  }
  if (!Object.IsStream) {
    WritePlain(Object.Number, Object.Head.constData(), Object.Head.size());
    return;
  }
  MarkOffset(Object.Number);
  const QByteArray Number = QByteArray::number(Object.Number);
  const auto Size = static_cast<qint64>(Object.Deflated ? Object.Stream.size() : Deflate(Object.Stream));
  Write(Number + " 0 obj\n<< " + Object.Head + " /Filter /FlateDecode /Length " + QByteArray::number(Size) +
        " >>\nstream\n");
  Write(Object.Deflated ? Object.Stream.data() : FDeflated.constData(), Size);
  Write("\nendstream\nendobj\n");
}

// The object Number starts where the file is now.
void TPdfDocument::MarkOffset(int Number)
{
  if (FOffsets.size() <= static_cast<std::size_t>(Number))
    FOffsets.resize(static_cast<std::size_t>(Number) + 1, -1);
  FOffsets[Number] = FOffset;
}

void TPdfDocument::WritePlain(int Number, const char* Body, qsizetype Size)
{
  MarkOffset(Number);
  char Digits[16];
  Write(Digits, std::to_chars(Digits, Digits + sizeof Digits, Number).ptr - Digits);
  Write(" 0 obj\n", 7);
  Write(Body, Size);
  Write("\nendobj\n", 8);
}

void TPdfDocument::Write(const QByteArray& Bytes)
{
  Write(Bytes.constData(), Bytes.size());
}

// Small objects gather in a buffer: a system call each would cost more
// than the object.
void TPdfDocument::Write(const char* Bytes, qint64 Size)
{
  constexpr std::size_t BufferSize = 64 * 1024;
  if (FBuffer.size() + static_cast<std::size_t>(Size) > BufferSize)
    Flush();
  if (static_cast<std::size_t>(Size) < BufferSize)
    FBuffer.append(Bytes, static_cast<std::size_t>(Size));
  else
    WriteOut(Bytes, Size);
  FOffset += Size;
}

void TPdfDocument::Flush()
{
  WriteOut(FBuffer.data(), static_cast<qint64>(FBuffer.size()));
  FBuffer.clear();
}

void TPdfDocument::WriteOut(const char* Bytes, qint64 Size)
{
  for (qint64 Done = 0; Done < Size;) {
    const ssize_t N = ::write(FFd, Bytes + Done, static_cast<std::size_t>(Size - Done));
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0)
      Fail(N < 0 ? SystemReason() : QStringLiteral("nothing could be written"));
    Done += N;
  }
  FUnsent += Size;
  if (FUnsent >= SendToDiskEvery) {
    FUnsent = 0;
    // Only a start: a pipe or a device that cannot is no error.
    ::sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
}

// With the zlib wrapper, as FlateDecode reads it.
std::size_t TPdfDocument::Deflate(std::string_view Data)
{
  const std::size_t Bound = libdeflate_zlib_compress_bound(FCompressor.get(), Data.size());
  if (static_cast<std::size_t>(FDeflated.size()) < Bound)
    FDeflated.resize(static_cast<qsizetype>(Bound));
  const std::size_t Size = libdeflate_zlib_compress(FCompressor.get(), Data.data(), Data.size(), FDeflated.data(),
                                                    static_cast<std::size_t>(FDeflated.size()));
  if (Size == 0)
    Fail(QStringLiteral("compression failed"));
  return Size;
}

void TPdfDocument::WriteObject(int Number, const QByteArray& Body)
{
  Queue({Number, Body, {}, false});
}

void TPdfDocument::WriteObjectRun(int First, QByteArray Bodies, std::vector<qsizetype> Ends)
{
  if (!Ends.empty())
    Queue({First, std::move(Bodies), {}, false, false, std::move(Ends)});
}

void TPdfDocument::WriteStream(int Number, const QByteArray& Dictionary, std::string_view Data)
{
  Queue({Number, Dictionary, std::string(Data), true});
}

void TPdfDocument::WriteStream(int Number, const QByteArray& Dictionary, std::string&& Data)
{
  Queue({Number, Dictionary, std::move(Data), true});
}

void TPdfDocument::WriteDeflated(int Number, const QByteArray& Dictionary, std::string&& Deflated)
{
  Queue({Number, Dictionary, std::move(Deflated), true, true});
}

// The result takes only its own size: it waits to be written with many
// others, and room for the bound would hold several times the data.
std::string DeflateStream(std::string_view Data)
{
  struct TCompressor {
    libdeflate_compressor* Compressor = libdeflate_alloc_compressor(CompressionLevel);
    std::string Out;
    ~TCompressor() { libdeflate_free_compressor(Compressor); }
  };
  thread_local TCompressor Kept;
  if (!Kept.Compressor)
    throw std::bad_alloc();
  Kept.Out.resize(libdeflate_zlib_compress_bound(Kept.Compressor, Data.size()));
  const std::size_t Size =
    libdeflate_zlib_compress(Kept.Compressor, Data.data(), Data.size(), Kept.Out.data(), Kept.Out.size());
  if (Size == 0)
    throw std::bad_alloc();
  return Kept.Out.substr(0, Size);
}

std::string TPdfDocument::SpareBuffer()
{
  const std::lock_guard Lock(FLock);
  if (FSpare.empty())
    return {};
  std::string Buffer = std::move(FSpare.back());
  FSpare.pop_back();
  Buffer.clear();
  return Buffer;
}

void TPdfDocument::Finish(int Root, int Info)
{
  {
    const std::lock_guard Lock(FLock);
    FStop = true;
  }
  FQueued.notify_all();
  FWriter.join();
  if (!FError.isEmpty())
    throw EPrinter(FError);
  FOffsets.resize(static_cast<std::size_t>(FObjects), -1);
  const qint64 XrefOffset = FOffset;
  QByteArray Xref = "xref\n0 " + QByteArray::number(FOffsets.size()) + "\n0000000000 65535 f \n";
  // An entry for every object, tens of thousands in a project's document:
  // each is written in place, ten digits and the rest.
  constexpr std::string_view Rest = " 00000 n \n";
  constexpr qsizetype EntrySize = 10 + Rest.size();
  constexpr qint64 Addressable = 10'000'000'000;
  const qsizetype Start = Xref.size();
  Xref.resize(Start + EntrySize * static_cast<qsizetype>(FOffsets.size() - 1));
  char* Entry = Xref.data() + Start;
  for (std::size_t I = 1; I < FOffsets.size(); ++I, Entry += EntrySize) {
    if (FOffsets[I] < 0)
      Fail(QStringLiteral("object %1 is missing").arg(I));
    if (FOffsets[I] >= Addressable)
      Fail(QStringLiteral("the document is larger than a PDF's table of objects can address"));
    qint64 Offset = FOffsets[I];
    for (int Digit = 9; Digit >= 0; --Digit, Offset /= 10)
      Entry[Digit] = static_cast<char>('0' + Offset % 10);
    std::memcpy(Entry + 10, Rest.data(), Rest.size());
  }
  Xref += "trailer\n<< /Size " + QByteArray::number(FOffsets.size()) + " /Root " + QByteArray::number(Root) +
          " 0 R /Info " + QByteArray::number(Info) + " 0 R >>\nstartxref\n" + QByteArray::number(XrefOffset) +
          "\n%%EOF\n";
  Write(Xref);
  Flush();
}

// A project's outline holds a title for each routine of every file: the
// digits are written in place, not formatted a character at a time.
QByteArray PdfText(const QString& Text)
{
  QByteArray Hex;
  AppendPdfText(Hex, Text);
  return Hex;
}

void AppendPdfText(QByteArray& Out, const QString& Text)
{
  // The two digits of every byte.
  static constexpr auto Pairs = [] {
    constexpr char Digits[] = "0123456789ABCDEF";
    std::array<char, 512> Table{};
    for (std::size_t Byte = 0; Byte < 256; ++Byte) {
      Table[2 * Byte] = Digits[Byte >> 4];
      Table[2 * Byte + 1] = Digits[Byte & 0xF];
    }
    return Table;
  }();
  const qsizetype From = Out.size();
  Out.resize(From + 6 + 4 * Text.size());
  char* To = Out.data() + From;
  for (const char Ch : std::string_view("<FEFF"))
    *To++ = Ch;
  for (const QChar Ch : Text) {
    const char16_t Unit = Ch.unicode();
    std::memcpy(To, &Pairs[2 * (Unit >> 8)], 2);
    std::memcpy(To + 2, &Pairs[2 * (Unit & 0xFF)], 2);
    To += 4;
  }
  *To = '>';
}

void AppendPdfNumber(std::string& Out, int Value)
{
  char Buffer[16];
  const auto End = std::to_chars(Buffer, Buffer + sizeof Buffer, Value).ptr;
  Out.append(Buffer, End - Buffer);
}

void AppendPdfNumber(std::string& Out, double Value)
{
  if (Value == std::trunc(Value) && std::abs(Value) < 1e9) {
    AppendPdfNumber(Out, static_cast<int>(Value));
    return;
  }
  const long long Scaled = std::llround(Value * 10000);
  if (Scaled % 10000 == 0) {
    AppendPdfNumber(Out, static_cast<int>(Scaled / 10000));
    return;
  }
  // The ten-thousandths as digits: formatting a double costs more.
  const unsigned long long Magnitude = Scaled < 0 ? 0ULL - static_cast<unsigned long long>(Scaled)
                                                  : static_cast<unsigned long long>(Scaled);
  char Buffer[32];
  char* Last = Buffer;
  if (Scaled < 0)
    *Last++ = '-';
  Last = std::to_chars(Last, Buffer + sizeof Buffer, Magnitude / 10000).ptr;
  *Last++ = '.';
  unsigned Fraction = static_cast<unsigned>(Magnitude % 10000);
  for (unsigned Unit = 1000; Fraction != 0; Unit /= 10) {
    *Last++ = static_cast<char>('0' + Fraction / Unit);
    Fraction %= Unit;
  }
  Out.append(Buffer, static_cast<std::size_t>(Last - Buffer));
}

QByteArray PdfNumber(double Value)
{
  std::string Out;
  AppendPdfNumber(Out, Value);
  return QByteArray::fromStdString(Out);
}

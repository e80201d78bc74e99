#include "page/SourceFile.h"

#include "page/BothAtOnce.h"
#include "page/LineSplit.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Read a huge page at a time, and scanned while it is still in the cache.
constexpr std::size_t Chunk = std::size_t{2} << 20;

// Reads the bytes [Begin, End) of a file of Size bytes into Text, scanning
// each chunk once the byte after its last whole block is there too; the
// blocks from the last one reached on stay for the caller. False when the
// file ended early.
bool ReadAndScan(const TRegularFile& File, char* Text, std::size_t Begin, std::size_t End, TTextScan& Scan,
                 std::size_t& Scanned)
{
  const std::size_t Size = File.Size();
  Scan = ScanStretch(Text, Begin, Begin, Size);
  Scanned = Begin;
  for (std::size_t Read = Begin; Read < End;) {
    const std::size_t Asked = std::min(Chunk, End - Read);
    if (File.ReadAt(Text + Read, Asked, Read) < Asked)
      return false;
    Read += Asked;
    const std::size_t Until = Read == Size ? Size : (Read - 1) / 64 * 64;
    if (Until > Scanned && Scan.Length == Scanned) {
      Scan = Joined(Scan, Scanned, ScanStretch(Text, Scanned, Until, Size));
      Scanned = Until;
    }
  }
  return true;
}

// A large file read in two halves at once, each scanned as it comes in: the
// kernel's copy and the zeroing of fresh pages then take both cores, and
// the scan finds the bytes in the cache. A file that changes size while it
// is read is read again as a whole.
TSourceLines ReadInHalves(const TRegularFile& File, const TLineLimits& Limits)
{
  const std::size_t Size = File.Size();
  const std::size_t Mid = Middle(Size);
  TFileData Data = File.Room(Size);
  char* Text = Data.Bytes.get();
  TTextScan Front;
  TTextScan Back;
  std::size_t FrontScanned = 0;
  std::size_t BackScanned = 0;
  bool FrontWhole = false;
  bool BackWhole = false;
  const std::exception_ptr BackRaised =
    BothAtOnce([&] { FrontWhole = ReadAndScan(File, Text, 0, Mid, Front, FrontScanned); },
               [&] { BackWhole = ReadAndScan(File, Text, Mid, Size, Back, BackScanned); });
  if (BackRaised)
    std::rethrow_exception(BackRaised);
  char Beyond = 0;
  if (!FrontWhole || !BackWhole || File.ReadAt(&Beyond, 1, Size) != 0)
    return TSourceLines::FromBytes(File.ReadAll(), Limits);
  if (Front.Length == FrontScanned)
    Front = Joined(Front, FrontScanned, ScanStretch(Text, FrontScanned, Mid, Size));
  Data.Size = Size;
  return TSourceLines::FromScannedBytes(std::move(Data), HalvesJoined(Front, Mid, Back), Limits);
}

} // namespace

TSourceLines ReadSourceFile(const QString& FileName, const TLineLimits& Limits)
{
  if (FileKind(FileName) == TFileKind::Special)
    throw EFOpenError(QStringLiteral("Cannot open file %1: not a regular file").arg(FileName));
  try {
    const TRegularFile File(FileName, TSourceLines::MaxFileSize);
    if (File.Size() < LargeTextFrom)
      return TSourceLines::FromBytes(File.ReadAll(), Limits);
    if (std::shared_ptr<const char[]> Mapped = File.Map())
      if (std::optional<TSourceLines> Lines = TSourceLines::FromMappedBytes(std::move(Mapped), File.Size(), Limits))
        return std::move(*Lines);
    return ReadInHalves(File, Limits);
  } catch (const ETextTooLarge& E) {
    throw EOutOfMemory(QStringLiteral("The file %1 is too large to load: %2").arg(FileName, E.Message()));
  }
}

TReadAhead::TReadAhead(const QString& FileName) : FFileName(FileName)
{
  FThread = StartAside([this] {
    try {
      FLines = ReadSourceFile(FFileName);
    } catch (...) {
      FRaised = std::current_exception();
    }
  });
}

TReadAhead::~TReadAhead()
{
  if (FThread.joinable())
    FThread.join();
}

TSourceLines TReadAhead::Take()
{
  if (FThread.joinable())
    FThread.join();
  if (FRaised)
    std::rethrow_exception(std::exchange(FRaised, nullptr));
  return std::move(FLines);
}

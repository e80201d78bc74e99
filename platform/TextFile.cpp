/*
 * Classifies paths, words the system's reasons for failed opens, and loads regular files whole
 * under a size limit. TRegularFile opens and checks the file once; ReadAt, Map and ReadAll then
 * work on that one descriptor, so a path renamed later does not change what is read. Failures
 * leave as exceptions, while the path queries return a kind or a text.
 */
#include "platform/TextFile.h"

#include "platform/Exceptions.h"
#include "platform/FileMap.h"
#include "platform/FileName.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString CannotOpen(const QString& Path)
{
  return QStringLiteral("Cannot open file %1").arg(Path);
}

EOutOfMemory TooLarge(const QString& Path)
{
  return EOutOfMemory(QStringLiteral("The file %1 is too large to load").arg(Path));
}

// Reads errno, so it must run before any other call that can change it.
QString SystemReason()
{
  return QString::fromLocal8Bit(std::strerror(errno));
}

std::unique_ptr<char[]> Allocate(std::size_t Size, const QString& Path)
{
  try {
    // The bytes are left uninitialised, and a size of zero still gets one byte. The advice comes
    // before the first write, when the pages are not yet in place.
    std::unique_ptr<char[]> Bytes(new char[Size ? Size : 1]);
    AdviseHugePages(Bytes.get(), Size);
    return Bytes;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory(QStringLiteral("Not enough memory to load %1").arg(Path));
  }
}

} // namespace

void AdviseHugePages(void* Data, std::size_t Size)
{
  constexpr std::uintptr_t HugePage = 2 * 1024 * 1024;
  const auto Address = reinterpret_cast<std::uintptr_t>(Data);
  // Begin rounds up and End down to 2 MB, which the mask can do because HugePage is a power of
  // two. A 6 MB buffer at 3 MB ends at 9 MB: the advice covers 4 to 8 MB. A small buffer leaves
  // End at or below Begin and is skipped.
  const std::uintptr_t Begin = (Address + HugePage - 1) & ~(HugePage - 1);
  const std::uintptr_t End = (Address + Size) & ~(HugePage - 1);
  if (End > Begin)
    ::madvise(reinterpret_cast<void*>(Begin), End - Begin, MADV_HUGEPAGE);
}

TFileKind FileKind(const QString& Path)
{
  struct stat St {};
  // Any failed lookup counts as Missing, a folder without search permission or a dangling link
  // included.
  if (Path.isEmpty() || ::stat(PathToBytes(Path).constData(), &St) != 0)
    return TFileKind::Missing;
  if (S_ISDIR(St.st_mode))
    return TFileKind::Directory;
  if (S_ISREG(St.st_mode))
    return TFileKind::Regular;
  return TFileKind::Special;
}

QString MissingReason(const QString& Path)
{
  struct stat St {};
  if (::stat(PathToBytes(Path).constData(), &St) != 0)
    return SystemReason();
  return S_ISDIR(St.st_mode) ? QString::fromLocal8Bit(std::strerror(EISDIR)) : QString();
}

QString UnwritableReason(const QString& File)
{
  // Read and write, as the settings open it; O_NONBLOCK keeps a pipe in
  // the file's place from blocking the open.
  const int Fd = ::open(PathToBytes(File).constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (Fd >= 0) {
    ::close(Fd);
    return QString();
  }
  // Only a file that is not there leads on to the folders; any other failure is already the
  // answer.
  if (errno != ENOENT)
    return SystemReason();
  QString Folder = QFileInfo(File).absolutePath();
  struct stat St {};
  // Climbs to the nearest folder that exists: for /a/b/c with only /a there, it tries /a/b, then
  // /a. The root ends the climb at the latest.
  while (::stat(PathToBytes(Folder).constData(), &St) != 0) {
    if (errno != ENOENT)
      return SystemReason();
    Folder = QFileInfo(Folder).absolutePath();
  }
  // Adding an entry to a folder needs both write and search permission.
  return ::access(PathToBytes(Folder).constData(), W_OK | X_OK) == 0 ? QString() : SystemReason();
}

TRegularFile::TRegularFile(const QString& Path, std::size_t MaxSize) : FPath(Path), FMaxSize(MaxSize)
{
  // O_NONBLOCK keeps a pipe put in the file's place from blocking the open.
  FFd = ::open(PathToBytes(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (FFd < 0)
    throw EFOpenError(QStringLiteral("%1: %2").arg(CannotOpen(Path), SystemReason()));
  struct stat St {};
  const bool Stated = ::fstat(FFd, &St) == 0;
  // Taken before the close below, which may change errno.
  const QString Reason = Stated ? QStringLiteral("not a regular file") : SystemReason();
  // A constructor that throws never runs its destructor, so each failure from here on closes the
  // descriptor itself.
  if (!Stated || !S_ISREG(St.st_mode)) {
    ::close(FFd);
    throw EFOpenError(QStringLiteral("%1: %2").arg(CannotOpen(Path), Reason));
  }
  FSize = static_cast<std::size_t>(St.st_size);
  if (FSize > MaxSize) {
    ::close(FFd);
    throw TooLarge(Path);
  }
}

TRegularFile::~TRegularFile()
{
  ::close(FFd);
}

// pread takes its own offset and leaves the descriptor's position alone, which is what lets
// threads share one object. Short reads are continued and interrupted ones repeated until Count
// bytes are in or the file ends.
std::size_t TRegularFile::ReadAt(char* Into, std::size_t Count, std::size_t Offset) const
{
  std::size_t Done = 0;
  while (Done < Count) {
    const ssize_t N = ::pread(FFd, Into + Done, Count - Done, static_cast<off_t>(Offset + Done));
    if (N < 0) {
      if (errno == EINTR)
        continue;
      throw EReadError(QStringLiteral("%1: %2").arg(CannotOpen(FPath), SystemReason()));
    }
    if (N == 0)
      break;
    Done += static_cast<std::size_t>(N);
  }
  return Done;
}

TFileData TRegularFile::Room(std::size_t Size) const
{
  // Size starts at 0 because it counts the bytes filled, not the room. The extra byte lets ReadAll
  // meet the end of an unchanged file without growing the buffer.
  return {Allocate(Size + 1, FPath), 0};
}

std::shared_ptr<const char[]> TRegularFile::Map() const
{
  return MapFile(FFd, FSize);
}

TFileData TRegularFile::ReadAll() const
{
  // Read until end of file: the file may grow or shrink while it is read.
  std::size_t Capacity = FSize + 1;
  TFileData Data = Room(FSize);
  for (;;) {
    if (Data.Size == Capacity) {
      if (Capacity > FMaxSize)
        throw TooLarge(FPath);
      // One byte past the limit is enough to prove a file too large, so growth stops there. With a
      // limit of 100 and 60 bytes at opening, the capacity goes 61, then 101; filling that raises
      // the error.
      const std::size_t Grown = std::min(FMaxSize + 1, Capacity * 2);
      auto Bigger = Allocate(Grown, FPath);
      std::memcpy(Bigger.get(), Data.Bytes.get(), Data.Size);
      Data.Bytes = std::move(Bigger);
      Capacity = Grown;
    }
    const std::size_t N = ReadAt(Data.Bytes.get() + Data.Size, Capacity - Data.Size, Data.Size);
    if (N == 0)
      break;
    Data.Size += N;
  }
  if (Data.Size > FMaxSize)
    throw TooLarge(FPath);
  return Data;
}

TFileData ReadRegularFile(const QString& Path, std::size_t MaxSize)
{
  return TRegularFile(Path, MaxSize).ReadAll();
}

#include "platform/TextFile.h"

#include "platform/Exceptions.h"
#include "platform/FileName.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TFd {
public:
  explicit TFd(int Fd) : FFd(Fd) {}
  ~TFd()
  {
    if (FFd >= 0)
      ::close(FFd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }

private:
  int FFd;
};

QString CannotOpen(const QString& Path)
{
  return QStringLiteral("Cannot open file %1").arg(Path);
}

QString SystemReason()
{
  return QString::fromLocal8Bit(std::strerror(errno));
}

std::unique_ptr<char[]> Allocate(std::size_t Size, const QString& Path)
{
  try {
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
  const std::uintptr_t Begin = (Address + HugePage - 1) & ~(HugePage - 1);
  const std::uintptr_t End = (Address + Size) & ~(HugePage - 1);
  if (End > Begin)
    ::madvise(reinterpret_cast<void*>(Begin), End - Begin, MADV_HUGEPAGE);
}

TFileKind FileKind(const QString& Path)
{
  struct stat St {};
  if (Path.isEmpty() || ::stat(PathToBytes(Path).constData(), &St) != 0)
    return TFileKind::Missing;
  if (S_ISDIR(St.st_mode))
    return TFileKind::Directory;
  if (S_ISREG(St.st_mode))
    return TFileKind::Regular;
  return TFileKind::Special;
}

TFileData ReadRegularFile(const QString& Path, std::size_t MaxSize)
{
  // O_NONBLOCK keeps a pipe put in the file's place from blocking the open.
  TFd Fd(::open(PathToBytes(Path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (Fd.Get() < 0)
    throw EFOpenError(QStringLiteral("%1: %2").arg(CannotOpen(Path), SystemReason()));
  struct stat St {};
  if (::fstat(Fd.Get(), &St) != 0)
    throw EFOpenError(QStringLiteral("%1: %2").arg(CannotOpen(Path), SystemReason()));
  if (!S_ISREG(St.st_mode))
    throw EFOpenError(QStringLiteral("%1: not a regular file").arg(CannotOpen(Path)));
  const auto TooLarge = [&] {
    return EOutOfMemory(QStringLiteral("The file %1 is too large to load").arg(Path));
  };
  if (static_cast<std::size_t>(St.st_size) > MaxSize)
    throw TooLarge();

  // Read until end of file: the file may grow or shrink while it is read.
  std::size_t Capacity = static_cast<std::size_t>(St.st_size) + 1;
  TFileData Data{Allocate(Capacity, Path), 0};
  for (;;) {
    if (Data.Size == Capacity) {
      if (Capacity > MaxSize)
        throw TooLarge();
      const std::size_t Grown = std::min(MaxSize + 1, Capacity * 2);
      auto Bigger = Allocate(Grown, Path);
      std::memcpy(Bigger.get(), Data.Bytes.get(), Data.Size);
      Data.Bytes = std::move(Bigger);
      Capacity = Grown;
    }
    const ssize_t N = ::read(Fd.Get(), Data.Bytes.get() + Data.Size, Capacity - Data.Size);
    if (N < 0) {
      if (errno == EINTR)
        continue;
      throw EReadError(QStringLiteral("%1: %2").arg(CannotOpen(Path), SystemReason()));
    }
    if (N == 0)
      break;
    Data.Size += static_cast<std::size_t>(N);
  }
  if (Data.Size > MaxSize)
    throw TooLarge();
  return Data;
}

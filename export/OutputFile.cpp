#include "export/OutputFile.h"

#include "platform/Exceptions.h"
#include "platform/FileName.h"
#include "platform/ScopeExit.h"
#include "export/Run.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int Error)
{
  return QString::fromLocal8Bit(std::strerror(Error));
}

bool IsInput(const struct stat& St, const std::vector<TFileId>& Inputs)
{
  return std::find(Inputs.begin(), Inputs.end(), TFileId{St.st_dev, St.st_ino}) != Inputs.end();
}

// Whether the file starts as every PDF does. An existing file that does not
// is most likely a source named by mistake: it is never replaced.
bool StartsAsPdf(const QByteArray& Path, int& Error)
{
  const int Fd = ::open(Path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) {
    Error = errno;
    return false;
  }
  char Head[5] = {};
  const ssize_t N = ::read(Fd, Head, sizeof Head);
  Error = N < 0 ? errno : 0;
  ::close(Fd);
  return N == sizeof Head && std::memcmp(Head, "%PDF-", sizeof Head) == 0;
}

QByteArray FolderOf(const QByteArray& Path)
{
  const qsizetype Slash = Path.lastIndexOf('/');
  if (Slash < 0)
    return ".";
  return Slash == 0 ? QByteArray("/") : Path.left(Slash);
}

mode_t NewFileMode()
{
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  return 0666 & ~Mask;
}

} // namespace

TOutputFile::TOutputFile(const QString& Out, const std::vector<TFileId>& Inputs)
  : FShownName(Out == QStringLiteral("-") ? QStringLiteral("standard output") : Out)
{
  if (Out == QStringLiteral("-")) {
    struct stat St {};
    if (::isatty(STDOUT_FILENO))
      throw ERefused(QStringLiteral("Will not write a PDF to a terminal: give OUT, or redirect standard output"));
    const int Flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (Flags < 0 || (Flags & O_ACCMODE) == O_RDONLY)
      throw EFOpenError(QStringLiteral("Cannot write standard output: it is closed or read-only"));
    if (::fstat(STDOUT_FILENO, &St) == 0 && IsInput(St, Inputs))
      throw ERefused(QStringLiteral("Standard output is one of the files to export"));
    return;
  }
  FTarget = PathToBytes(Out);
  struct stat Link {};
  if (::lstat(FTarget.constData(), &Link) == 0 && S_ISLNK(Link.st_mode)) {
    char Resolved[PATH_MAX];
    if (!::realpath(FTarget.constData(), Resolved)) {
      struct stat Target {};
      // /dev/stdout and its kind lead through the kernel to a pipe or a
      // socket, which has no path but is there.
      if (errno == ENOENT && ::stat(FTarget.constData(), &Target) == 0)
        throw ERefused(QStringLiteral("Will not write %1: it is not a regular file (- writes to standard output)")
                         .arg(Out));
      if (errno == ENOENT)
        throw ERefused(QStringLiteral("Will not write %1 through a dangling symbolic link").arg(Out));
      throw EFOpenError(QStringLiteral("Cannot write %1: %2").arg(Out, Reason(errno)));
    }
    FTarget = Resolved;
  }
  CheckExisting(Inputs);
  FTemporary = std::make_unique<TTemporaryFile>(FolderOf(FTarget), Out);
  if (::fchmod(FTemporary->Fd(), FExists ? FMode : NewFileMode()) != 0)
    throw EFOpenError(QStringLiteral("Cannot write %1: %2").arg(Out, Reason(errno)));
  // Root may keep a replaced file's owner; anyone else keeps their own.
  if (FExists && ::geteuid() == 0 && ::fchown(FTemporary->Fd(), FOwner, FGroup) != 0)
    throw EFOpenError(QStringLiteral("Cannot write %1: %2").arg(Out, Reason(errno)));
  if (FExists && !FHardLinked)
    ForgetCachedTarget();
}

TOutputFile::~TOutputFile()
{
  JoinForget();
}

// The file to be replaced leaves the system's cache while the document is
// drawn: the rename that replaces it frees what is cached of it, and for a
// document of a hundred megabytes that took as long as the last pages.
// Only a hint: the file's content is not touched, and a failure changes
// nothing.
void TOutputFile::ForgetCachedTarget()
{
  FForget = std::thread([Target = FTarget] {
    const int Fd = ::open(Target.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0)
      return;
    ::posix_fadvise(Fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(Fd);
  });
}

void TOutputFile::JoinForget()
{
  if (FForget.joinable())
    FForget.join();
}

void TOutputFile::CheckExisting(const std::vector<TFileId>& Inputs)
{
  struct stat St {};
  if (::stat(FTarget.constData(), &St) != 0) {
    if (errno == ENOENT)
      return;
    throw EFOpenError(QStringLiteral("Cannot write %1: %2").arg(FShownName, Reason(errno)));
  }
  if (S_ISDIR(St.st_mode))
    throw ERefused(QStringLiteral("Cannot write %1: %2").arg(FShownName, Reason(EISDIR)));
  if (!S_ISREG(St.st_mode))
    throw ERefused(QStringLiteral("Will not write %1: it is not a regular file").arg(FShownName));
  if (IsInput(St, Inputs))
    throw ERefused(QStringLiteral("Will not write %1: it is one of the files to export").arg(FShownName));
  // An empty file holds nothing to lose.
  int Error = 0;
  if (St.st_size > 0 && !StartsAsPdf(FTarget, Error)) {
    if (Error != 0)
      throw EFOpenError(QStringLiteral("Cannot write %1: %2").arg(FShownName, Reason(Error)));
    throw ERefused(QStringLiteral("Will not replace %1: it exists and is not a PDF (remove it first to replace it)")
                     .arg(FShownName));
  }
  // A file its owner made read-only stays as it is, even for root; a file
  // system mounted read-only is a failure to write, and says so.
  const int Writable = ::access(FTarget.constData(), W_OK) == 0 ? 0 : errno;
  if (Writable == EACCES || (Writable == 0 && (St.st_mode & 0222) == 0))
    throw ERefused(QStringLiteral("Will not replace %1: it is read-only (%2)").arg(FShownName, Reason(EACCES)));
  if (Writable != 0)
    throw EFOpenError(QStringLiteral("Cannot write %1: %2").arg(FShownName, Reason(Writable)));
  FExists = true;
  FHardLinked = St.st_nlink > 1;
  FMode = St.st_mode & 07777;
  FOwner = St.st_uid;
  FGroup = St.st_gid;
}

int TOutputFile::Fd() const
{
  return FTemporary ? FTemporary->Fd() : STDOUT_FILENO;
}

void TOutputFile::Commit()
{
  if (!FTemporary)
    return;
  JoinForget();
  // What replaces a file is on the disk before the old one goes.
  if (FExists && ::fdatasync(FTemporary->Fd()) != 0)
    throw EFOpenError(QStringLiteral("Cannot write %1: %2").arg(FShownName, Reason(errno)));
  if (FHardLinked)
    CopyInPlace();
  else
    FTemporary->RenameTo(FTarget);
  FTemporary.reset();
}

namespace {

// The file's lock, for the time of a rewrite in place: a second export to
// the same file waits its turn rather than writing between the first's
// writes. The wait is bounded, in case another program holds the lock.
bool LockForRewrite(int Fd, const QString& Shown)
{
  for (int Try = 0; Try < 300; ++Try) {
    if (::flock(Fd, LOCK_EX | LOCK_NB) == 0)
      return true;
    if (errno != EWOULDBLOCK && errno != EINTR)
      return false;
    if (Try == 10)
      Warn(QStringLiteral("%1: waiting for another program that is writing it").arg(Shown));
    ::usleep(100'000);
  }
  errno = EWOULDBLOCK;
  return false;
}

// Writes Size bytes of In over the start of Out; gives 0 or the error.
int CopyBytes(int In, int Out, off_t Size)
{
  char Buffer[1 << 16];
  for (off_t At = 0; At < Size;) {
    const ssize_t N = ::pread(In, Buffer, static_cast<std::size_t>(std::min<off_t>(sizeof Buffer, Size - At)), At);
    if (N < 0 && errno == EINTR)
      continue;
    if (N <= 0)
      return N < 0 ? errno : EIO;
    for (ssize_t Done = 0; Done < N;) {
      const ssize_t W = ::pwrite(Out, Buffer + Done, static_cast<std::size_t>(N - Done), At + Done);
      if (W < 0 && errno == EINTR)
        continue;
      if (W <= 0)
        return W < 0 ? errno : ENOSPC;
      Done += W;
    }
    At += N;
  }
  return 0;
}

} // namespace

// A file with other names keeps them: the finished document is copied
// into it rather than renamed over one name. The room for it is taken
// before the first byte of the old document is overwritten, so that a full
// disk leaves the old one whole.
void TOutputFile::CopyInPlace()
{
  const auto Fail = [&](int Error) {
    return EFOpenError(QStringLiteral("Cannot write %1: %2").arg(FShownName, Reason(Error)));
  };
  const int Out = ::open(FTarget.constData(), O_WRONLY | O_CLOEXEC);
  if (Out < 0)
    throw Fail(errno);
  const TScopeExit Close([&] { ::close(Out); });
  if (!LockForRewrite(Out, FShownName))
    throw errno == EWOULDBLOCK
      ? EFOpenError(QStringLiteral("Cannot write %1: another program is writing it").arg(FShownName))
      : Fail(errno);
  struct stat New {};
  if (::fstat(FTemporary->Fd(), &New) != 0)
    throw Fail(errno);
  if (const int Error = ::posix_fallocate(Out, 0, New.st_size))
    throw Fail(Error);
  // A signal waits until the copy is whole: a half-copied file is lost.
  sigset_t Stop = EndingSignals();
  sigset_t Before;
  ::pthread_sigmask(SIG_BLOCK, &Stop, &Before);
  const TScopeExit Unblock([&] { ::pthread_sigmask(SIG_SETMASK, &Before, nullptr); });
  if (const int Error = CopyBytes(FTemporary->Fd(), Out, New.st_size))
    throw Fail(Error);
  if (::ftruncate(Out, New.st_size) != 0 || ::fdatasync(Out) != 0)
    throw Fail(errno);
}

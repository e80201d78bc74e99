#include "platform/TemporaryFile.h"

#include "platform/Exceptions.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// The paths a signal removes. Fixed storage, since a signal handler may
// neither allocate nor take a lock.
struct TSlot {
  std::atomic<bool> Taken{false};
  std::atomic<bool> Armed{false};
  char Path[PATH_MAX];
};
std::array<TSlot, 16> Slots;

int Arm(const QByteArray& Path)
{
  if (Path.size() >= PATH_MAX)
    return -1;
  for (std::size_t I = 0; I < Slots.size(); ++I) {
    bool Free = false;
    if (!Slots[I].Taken.compare_exchange_strong(Free, true))
      continue;
    std::memcpy(Slots[I].Path, Path.constData(), static_cast<std::size_t>(Path.size()) + 1);
    Slots[I].Armed = true;
    return static_cast<int>(I);
  }
  return -1;
}

void Disarm(int Slot)
{
  if (Slot < 0)
    return;
  Slots[static_cast<std::size_t>(Slot)].Armed = false;
  Slots[static_cast<std::size_t>(Slot)].Taken = false;
}

void RemoveAndDie(int Signal)
{
  for (TSlot& Slot : Slots)
    if (Slot.Armed)
      ::unlink(Slot.Path);
  std::signal(Signal, SIG_DFL);
  std::raise(Signal);
}

QString Reason(int Error)
{
  return QString::fromLocal8Bit(std::strerror(Error));
}

// Every signal whose default action ends the process, but SIGKILL and
// SIGPIPE.
constexpr int Ending[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
                          SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM, SIGTERM,   SIGSTKFLT, SIGXCPU, SIGXFSZ,
                          SIGVTALRM, SIGPROF, SIGIO, SIGPWR,  SIGSYS};

} // namespace


sigset_t EndingSignals()
{
  sigset_t Set;
  sigemptyset(&Set);
  for (const int Signal : Ending)
    sigaddset(&Set, Signal);
  return Set;
}

void InstallSignalCleanup()
{
  std::signal(SIGPIPE, SIG_IGN);
  for (const int Signal : Ending) {
    struct sigaction Old {};
    if (::sigaction(Signal, nullptr, &Old) != 0 || (Old.sa_flags & SA_SIGINFO) != 0 || Old.sa_handler != SIG_DFL)
      continue;
    struct sigaction Action {};
    Action.sa_handler = RemoveAndDie;
    // One removal at a time; the signal itself comes again once its
    // default is back.
    Action.sa_mask = EndingSignals();
    ::sigaction(Signal, &Action, nullptr);
  }
}

TTemporaryFile::TTemporaryFile(const QByteArray& Folder, const QString& ShownTarget) : FShownTarget(ShownTarget)
{
  // Short, so that a target name of any legal length has room beside it.
  QByteArray Template = Folder + "/.prentalo-XXXXXX";
  // Block the signals between making the file and arming its removal.
  sigset_t All;
  sigset_t Before;
  sigfillset(&All);
  ::pthread_sigmask(SIG_BLOCK, &All, &Before);
  FFd = ::mkostemp(Template.data(), O_CLOEXEC);
  const int Error = errno;
  if (FFd >= 0)
    FSlot = Arm(Template);
  ::pthread_sigmask(SIG_SETMASK, &Before, nullptr);
  if (FFd < 0)
    throw EFOpenError(QStringLiteral("Cannot write %1: %2").arg(ShownTarget, Reason(Error)));
  FPath = Template;
}

TTemporaryFile::~TTemporaryFile()
{
  if (FFd >= 0)
    ::close(FFd);
  if (!FPath.isEmpty())
    ::unlink(FPath.constData());
  Disarm(FSlot);
}

void TTemporaryFile::Empty()
{
  if (::ftruncate(FFd, 0) != 0 || ::lseek(FFd, 0, SEEK_SET) != 0)
    throw EFOpenError(QStringLiteral("Cannot write %1: %2").arg(FShownTarget, Reason(errno)));
}

void TTemporaryFile::RenameTo(const QByteArray& Target)
{
  if (FFd >= 0 && ::close(FFd) != 0) {
    FFd = -1;
    throw EFOpenError(QStringLiteral("Cannot write %1: %2").arg(FShownTarget, Reason(errno)));
  }
  FFd = -1;
  if (::rename(FPath.constData(), Target.constData()) != 0)
    throw EFOpenError(QStringLiteral("Cannot write %1: %2").arg(FShownTarget, Reason(errno)));
  Forget();
}

void TTemporaryFile::Forget()
{
  Disarm(FSlot);
  FSlot = -1;
  FPath.clear();
}

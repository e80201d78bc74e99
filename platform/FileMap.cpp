#include "platform/FileMap.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A mapping a fault may hit. Begin is 0 while the slot is free and 1 while
// it is being taken or given back; the signal handler reads the slots, so
// they are plain atomics rather than a container behind a lock.
struct TMapping {
  std::atomic<std::uintptr_t> Begin{0};
  std::atomic<std::uintptr_t> End{0};
};

constexpr std::uintptr_t Busy = 1;
constexpr int MaxMappings = 64;
TMapping Mappings[MaxMappings];
struct sigaction Previous {};

std::uintptr_t PageSize()
{
  static const auto Size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  return Size;
}

// Zeros from the faulting page to the end of its mapping: a file that
// shrank lost them all.
bool ZeroRestOfMapping(std::uintptr_t Address)
{
  for (const TMapping& Mapping : Mappings) {
    const std::uintptr_t Begin = Mapping.Begin.load(std::memory_order_acquire);
    const std::uintptr_t End = Mapping.End.load(std::memory_order_acquire);
    if (Begin <= Busy || Address < Begin || Address >= End)
      continue;
    const std::uintptr_t Page = Address & ~(PageSize() - 1);
    return ::mmap(reinterpret_cast<void*>(Page), End - Page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                  0) != MAP_FAILED;
  }
  return false;
}

void OnBusError(int Signal, siginfo_t* Info, void* Context)
{
  if (Info->si_code == BUS_ADRERR && ZeroRestOfMapping(reinterpret_cast<std::uintptr_t>(Info->si_addr)))
    return;
  // Not a page of a file mapped here: as if this handler were not there.
  if ((Previous.sa_flags & SA_SIGINFO) != 0) {
    Previous.sa_sigaction(Signal, Info, Context);
    return;
  }
  if (Previous.sa_handler != SIG_DFL && Previous.sa_handler != SIG_IGN) {
    Previous.sa_handler(Signal);
    return;
  }
  // The access runs again on return, and the signal then ends the program.
  ::signal(SIGBUS, SIG_DFL);
}

void HandleBusErrors()
{
  static std::once_flag Once;
  std::call_once(Once, [] {
    struct sigaction Action {};
    Action.sa_sigaction = OnBusError;
    Action.sa_flags = SA_SIGINFO;
    sigemptyset(&Action.sa_mask);
    ::sigaction(SIGBUS, &Action, &Previous);
  });
}

TMapping* TakeSlot()
{
  for (TMapping& Mapping : Mappings) {
    std::uintptr_t Free = 0;
    if (Mapping.Begin.compare_exchange_strong(Free, Busy, std::memory_order_acq_rel))
      return &Mapping;
  }
  return nullptr;
}

} // namespace

std::shared_ptr<const char[]> MapFile(int Fd, std::size_t Size)
{
  if (Size == 0)
    return nullptr;
  HandleBusErrors();
  TMapping* Slot = TakeSlot();
  if (!Slot)
    return nullptr;
  void* Data = ::mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, 0);
  if (Data == MAP_FAILED) {
    Slot->Begin.store(0, std::memory_order_release);
    return nullptr;
  }
  ::madvise(Data, Size, MADV_WILLNEED);
  const auto Begin = reinterpret_cast<std::uintptr_t>(Data);
  Slot->End.store(Begin + Size, std::memory_order_release);
  Slot->Begin.store(Begin, std::memory_order_release);
  return std::shared_ptr<const char[]>(static_cast<const char*>(Data), [Slot, Size](const char* Bytes) {
    Slot->Begin.store(Busy, std::memory_order_release);
    Slot->End.store(0, std::memory_order_release);
    ::munmap(const_cast<char*>(Bytes), Size);
    Slot->Begin.store(0, std::memory_order_release);
  });
}

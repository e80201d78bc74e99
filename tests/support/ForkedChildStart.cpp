// Linked into the tests only under ThreadSanitizer. Qt starts a child
// process with clone() in the manner of vfork: the child runs in the
// parent's memory until it calls exec, so the sanitizer's bookkeeping for
// the new process, done in the child, lands in the parent's own state.
// With GCC 12 the parent thread then goes unwatched: its locks are no
// longer seen and every later handover through them is reported as a race;
// with clang 14 the sanitizer aborts. Such a clone is made a fork, which
// the sanitizer follows; every other clone goes on as it was.
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" __attribute__((visibility("default"))) int clone(int (*Start)(void*), void* Stack, int Flags, void* Arg,
                                                            ...)
{
  va_list Rest;
  va_start(Rest, Arg);
  auto* ParentTid = va_arg(Rest, pid_t*);
  void* Tls = va_arg(Rest, void*);
  auto* ChildTid = va_arg(Rest, pid_t*);
  va_end(Rest);
  constexpr int SharedStart = CLONE_VM | CLONE_VFORK;
  if ((Flags & SharedStart) != SharedStart || (Flags & CLONE_THREAD) != 0) {
    using TClone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto Next = reinterpret_cast<TClone>(dlsym(RTLD_NEXT, "clone"));
    return Next(Start, Stack, Flags, Arg, ParentTid, Tls, ChildTid);
  }
  const pid_t Child = fork();
  if (Child == 0)
    _exit(Start(Arg));
  // Qt waits for the child through the descriptor that clone would give.
  if (Child > 0 && (Flags & CLONE_PIDFD) != 0)
    *ParentTid = static_cast<pid_t>(syscall(SYS_pidfd_open, Child, 0));
  return Child;
}

// The prentalo executable: a launcher that links no Qt. Mapping and
// relocating Qt and the fifty libraries under it is most of what a start
// costs, so --help and --version alone are answered here; everything else
// goes to the program proper with the arguments as given. A command line
// with an option goes first to libprentalo-headless.so, which runs every
// command without a window; the window is libprentalo-app.so, which also
// maps Qt Widgets and Qt Print Support. The process stays this executable,
// so Qt's application path, and with it the program's name, is still
// prentalo.
#include "Entry.h"
#include "HelpText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace {

// Standard input, output and error closed by the caller would be the
// first descriptors the program opens: its temporary PDF would become
// standard error, and a warning would land inside the document. They are
// taken before anything else opens a file, by /dev/null opened for reading
// only, so that a write to them still fails as it would have.
void TakeClosedStandardStreams()
{
  for (int Fd = STDIN_FILENO; Fd <= STDERR_FILENO; ++Fd)
    if (::fcntl(Fd, F_GETFD) < 0 && errno == EBADF && ::open("/dev/null", O_RDONLY) != Fd)
      ::_exit(1);
}

// An answer that could not be written (a full disk, a closed pipe) is a
// failure.
template <std::size_t Size>
int Answer(const char (&Text)[Size])
{
  if (std::fwrite(Text, 1, Size - 1, stdout) == Size - 1 && std::fflush(stdout) == 0)
    return 0;
  std::fprintf(stderr, "prentalo: Cannot write standard output: %s\n", std::strerror(errno));
  return 1;
}

// Calls Entry of the program's Library with the arguments. A library is
// found from where this executable is, never through the environment, the
// current folder or argv[0], which others can change: in a build it lies
// beside the executable; installed, in PRENTALO_LIBRARY_DIR under the
// prefix that holds bin.
template <std::size_t Size>
int Run(const char (&Library)[Size], const char* Entry, int Argc, char** Argv)
{
  char Folder[PATH_MAX];
  const ssize_t Length = ::readlink("/proc/self/exe", Folder, sizeof Folder);
  if (Length < 0 || Length >= ssize_t(sizeof Folder)) {
    std::fprintf(stderr, "prentalo: cannot find the program's folder: /proc/self/exe: %s\n",
                 std::strerror(Length < 0 ? errno : ENAMETOOLONG));
    return 1;
  }
  Folder[Length] = '\0';
  *std::strrchr(Folder, '/') = '\0';
  const char* const Up = std::strrchr(Folder, '/');
  char Beside[PATH_MAX + Size];
  char Installed[PATH_MAX + sizeof "/" PRENTALO_LIBRARY_DIR "/" + Size];
  std::snprintf(Beside, sizeof Beside, "%s/%s", Folder, Library);
  std::snprintf(Installed, sizeof Installed, "%.*s/" PRENTALO_LIBRARY_DIR "/%s", int(Up ? Up - Folder : 0), Folder,
                Library);
  const char* const Path = ::access(Beside, F_OK) == 0 ? Beside : Installed;

  // Bound lazily, as when the program was linked into the executable.
  void* const Handle = ::dlopen(Path, RTLD_LAZY | RTLD_LOCAL);
  using TMain = int (*)(int, char**);
  const auto Main = Handle ? reinterpret_cast<TMain>(::dlsym(Handle, Entry)) : nullptr;
  if (!Main) {
    std::fprintf(stderr, "prentalo: cannot load the program: %s\n", ::dlerror());
    return 1;
  }
  return Main(Argc, Argv);
}

} // namespace

int main(int Argc, char** Argv)
{
  TakeClosedStandardStreams();
  if (Argc == 2) {
    const std::string_view Argument = Argv[1];
    if (Argument == "-h" || Argument == "--help")
      return Answer(HelpText);
    if (Argument == "-v" || Argument == "--version")
      return Answer(VersionText);
  }

  // Only an option asks for a command without a window; without one the
  // window's library, which runs every command as well, is loaded at once.
  const bool Options = std::any_of(Argv + 1, Argv + Argc, [](const char* Argument) { return Argument[0] == '-'; });
  const int Status = Options ? Run("libprentalo-headless.so", "PrentaloHeadless", Argc, Argv) : WindowWanted;
  return Status == WindowWanted ? Run("libprentalo-app.so", "PrentaloMain", Argc, Argv) : Status;
}

#include "export/InputWalk.h"

#include "platform/FileName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int Error)
{
  return QString::fromLocal8Bit(std::strerror(Error));
}

bool IsUnitName(const QByteArray& Name)
{
  static const char* const Suffixes[] = {".pas", ".pp", ".lpr", ".dpr", ".inc"};
  const QByteArray Lower = Name.toLower();
  return std::any_of(std::begin(Suffixes), std::end(Suffixes),
                     [&](const char* Suffix) { return Lower.endsWith(Suffix) && Lower.size() > static_cast<qsizetype>(qstrlen(Suffix)); });
}

// Collects the inputs and the problems met on the way.
class TInputWalk {
public:
  explicit TInputWalk(const std::atomic<bool>* Stop) : FStop(Stop) {}

  std::vector<TInput> Inputs;
  QStringList Problems;

  bool Stopped() const { return FStop && FStop->load(std::memory_order_relaxed); }

  // A file named on the command line or found in a folder: it must open
  // for reading as a regular file.
  void AddFile(const QByteArray& Path)
  {
    if (Path.isEmpty()) {
      Problems << QStringLiteral("File not found: the name is empty");
      return;
    }
    const int Fd = ::open(Path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat St {};
    if (Fd < 0 || ::fstat(Fd, &St) != 0) {
      const int Error = errno;
      if (Fd >= 0)
        ::close(Fd);
      struct stat Link {};
      if (Error == ENOENT && ::lstat(Path.constData(), &Link) == 0)
        Problems << QStringLiteral("Cannot open file %1: it is a link to a missing file").arg(Shown(Path));
      else if (Error == ENOENT)
        Problems << QStringLiteral("File not found: %1").arg(Shown(Path));
      else
        Problems << QStringLiteral("Cannot open file %1: %2").arg(Shown(Path), Reason(Error));
      return;
    }
    ::close(Fd);
    if (S_ISDIR(St.st_mode))
      Problems << QStringLiteral("Cannot open file %1: it is a folder").arg(Shown(Path));
    else if (!S_ISREG(St.st_mode))
      Problems << QStringLiteral("Cannot open file %1: not a regular file").arg(Shown(Path));
    else
      Inputs.push_back({PathFromBytes(Path), {St.st_dev, St.st_ino}, St.st_size});
  }

  // The units under a folder, sorted by path.
  void AddFolder(const QByteArray& Folder)
  {
    std::vector<QByteArray> Units;
    const qsizetype ProblemsBefore = Problems.size();
    struct stat St {};
    if (::stat(Folder.constData(), &St) == 0)
      FWalked.push_back({St.st_dev, St.st_ino});
    Walk(Folder, Units);
    if (Units.empty() && Problems.size() == ProblemsBefore) {
      Problems << QStringLiteral("No Pascal units in folder %1").arg(Shown(Folder));
      return;
    }
    std::sort(Units.begin(), Units.end());
    for (const QByteArray& Unit : Units) {
      if (Stopped())
        return;
      AddFile(Unit);
    }
  }

private:
  static QString Shown(const QByteArray& Path) { return PathFromBytes(Path); }

  // The names in a folder, in order, so that a folder reached by two paths
  // is always walked under the same one.
  std::vector<QByteArray> Entries(const QByteArray& Folder)
  {
    std::vector<QByteArray> Names;
    DIR* Dir = ::opendir(Folder.constData());
    if (!Dir) {
      Problems << QStringLiteral("Cannot read folder %1: %2").arg(Shown(Folder), Reason(errno));
      return Names;
    }
    errno = 0;
    while (const dirent* Entry = ::readdir(Dir)) {
      const QByteArray Name(Entry->d_name);
      if (Name != "." && Name != "..")
        Names.push_back(Name);
      errno = 0;
    }
    if (errno != 0)
      Problems << QStringLiteral("Cannot read folder %1: %2").arg(Shown(Folder), Reason(errno));
    ::closedir(Dir);
    std::sort(Names.begin(), Names.end());
    return Names;
  }

  // Links to folders are followed; each real folder is walked once, so a
  // link back up the tree ends the walk there instead of looping.
  void Walk(const QByteArray& Folder, std::vector<QByteArray>& Units)
  {
    const QByteArray Prefix = Folder.endsWith('/') ? Folder : Folder + '/';
    for (const QByteArray& Name : Entries(Folder)) {
      if (Stopped())
        return;
      const QByteArray Path = Prefix + Name;
      struct stat St {};
      if (::lstat(Path.constData(), &St) != 0) {
        Problems << QStringLiteral("Cannot read %1: %2").arg(Shown(Path), Reason(errno));
        continue;
      }
      struct stat Target = St;
      if (S_ISLNK(St.st_mode) && ::stat(Path.constData(), &Target) != 0) {
        // A broken link with a unit's name is named when it is opened.
        if (IsUnitName(Name))
          Units.push_back(Path);
        continue;
      }
      if (S_ISDIR(Target.st_mode)) {
        const TFileId Id{Target.st_dev, Target.st_ino};
        if (std::find(FWalked.begin(), FWalked.end(), Id) != FWalked.end())
          continue;
        FWalked.push_back(Id);
        Walk(Path, Units);
      } else if (IsUnitName(Name)) {
        Units.push_back(Path);
      }
    }
  }

  const std::atomic<bool>* FStop;
  std::vector<TFileId> FWalked;
};

} // namespace

TWalkedInputs WalkInputs(const QStringList& Arguments, const std::atomic<bool>* Stop)
{
  TInputWalk Walk(Stop);
  for (const QString& Argument : Arguments) {
    if (Walk.Stopped())
      break;
    const QByteArray Path = PathToBytes(Argument);
    struct stat St {};
    if (::stat(Path.constData(), &St) == 0 && S_ISDIR(St.st_mode))
      Walk.AddFolder(Path);
    else
      Walk.AddFile(Path);
  }
  return {std::move(Walk.Inputs), std::move(Walk.Problems)};
}

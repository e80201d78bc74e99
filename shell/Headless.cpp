/*
 * Turns command-line arguments into a list of files that can be read, loads their text, and words
 * the messages for standard error. ExpandInputs gives each argument to one TInputWalk, which
 * gathers inputs and problems side by side, so the decision to stop or go on falls only after the
 * whole walk. The KeepGoing flag decides there, and again in ReadOrSkip, whether a problem is
 * raised or reported and passed over. ProgressShown is shared by the last output functions: it
 * tells them that the cursor stands at the end of an unfinished line.
 */
#include "shell/Headless.h"

#include "page/SourceFile.h"
#include "platform/Exceptions.h"
#include "platform/FileName.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ProgressShown = false;

QString Reason(int Error)
{
  return QString::fromLocal8Bit(std::strerror(Error));
}

// The size test asks for at least one character before the suffix: "A.PAS" is a unit, a file
// called just ".pas" is not.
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
  std::vector<TInput> Inputs;
  QStringList Problems;

  // A file named on the command line or found in a folder: it must open
  // for reading as a regular file.
  void AddFile(const QByteArray& Path)
  {
    if (Path.isEmpty()) {
      Problems << QStringLiteral("File not found: the name is empty");
      return;
    }
    // Without O_NONBLOCK, opening a named pipe that has no writer would hang here, before the type
    // could be checked.
    const int Fd = ::open(Path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat St {};
    if (Fd < 0 || ::fstat(Fd, &St) != 0) {
      // Kept at once, since close and lstat below may overwrite errno.
      const int Error = errno;
      if (Fd >= 0)
        ::close(Fd);
      // lstat looks at the link itself: when it succeeds although open gave ENOENT, the name
      // exists and its target does not.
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
    // A folder opens for reading without an error, so only its mode tells it apart.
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
    // An unreadable folder has already added its own problem; the count keeps it from being
    // reported as empty as well.
    const qsizetype ProblemsBefore = Problems.size();
    // The starting folder is recorded before the walk, so a link to it from below is not entered.
    struct stat St {};
    if (::stat(Folder.constData(), &St) == 0)
      FWalked.push_back({St.st_dev, St.st_ino});
    Walk(Folder, Units);
    if (Units.empty() && Problems.size() == ProblemsBefore) {
      Problems << QStringLiteral("No Pascal units in folder %1").arg(Shown(Folder));
      return;
    }
    // Whole paths sort differently from the walk, which goes name by name: it meets folder "a"
    // before "a.pas", but "a.pas" sorts before "a/x.pas" because '.' comes before '/'.
    std::sort(Units.begin(), Units.end());
    for (const QByteArray& Unit : Units)
      AddFile(Unit);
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
    // readdir returns null both at the end and on failure; only an errno cleared before the call
    // tells which. Names read before a failure are still returned.
    errno = 0;
    while (const dirent* Entry = ::readdir(Dir)) {
      const QByteArray Name(Entry->d_name);
      if (Name != "." && Name != "..")
        Names.push_back(Name);
      // Storing the name may have changed errno.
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
      const QByteArray Path = Prefix + Name;
      struct stat St {};
      if (::lstat(Path.constData(), &St) != 0) {
        Problems << QStringLiteral("Cannot read %1: %2").arg(Shown(Path), Reason(errno));
        continue;
      }
      // For a link, the stat below replaces this with what the link leads to; anything else keeps
      // its own data.
      struct stat Target = St;
      if (S_ISLNK(St.st_mode) && ::stat(Path.constData(), &Target) != 0) {
        // A broken link with a unit's name is named when it is opened.
        if (IsUnitName(Name))
          Units.push_back(Path);
        // A broken link with another name is passed over without a problem.
        continue;
      }
      if (S_ISDIR(Target.st_mode)) {
        // An inode number is unique only within its device, so both are compared.
        const TFileId Id{Target.st_dev, Target.st_ino};
        if (std::find(FWalked.begin(), FWalked.end(), Id) != FWalked.end())
          continue;
        // Recorded before going down, or a link inside the folder back to it would recurse without
        // end.
        FWalked.push_back(Id);
        Walk(Path, Units);
      } else if (IsUnitName(Name)) {
        // The file type is not checked here: AddFile does that and words the problem.
        Units.push_back(Path);
      }
    }
  }

  // Kept across all the arguments of one walk, so a subfolder already walked for one argument is
  // not entered again for the next.
  std::vector<TFileId> FWalked;
};

} // namespace

std::vector<TInput> ExpandInputs(const QStringList& Arguments, bool KeepGoing)
{
  TInputWalk Walk;
  for (const QString& Argument : Arguments) {
    const QByteArray Path = PathToBytes(Argument);
    struct stat St {};
    // stat follows links, so a link to a folder is walked too. When stat fails, AddFile finds and
    // words the reason.
    if (::stat(Path.constData(), &St) == 0 && S_ISDIR(St.st_mode))
      Walk.AddFolder(Path);
    else
      Walk.AddFile(Path);
  }
  // Without KeepGoing, a single problem is raised in its own words. Three problems give three
  // warnings, then one error that counts them. With KeepGoing the result may be empty.
  if (!Walk.Problems.isEmpty() && !KeepGoing && Walk.Problems.size() == 1)
    throw Exception(Walk.Problems[0]);
  for (const QString& Problem : Walk.Problems)
    Warn(KeepGoing ? QStringLiteral("skipped: ") + Problem : Problem);
  if (!Walk.Problems.isEmpty() && !KeepGoing)
    throw Exception(QStringLiteral("Nothing was written: %1 of the inputs cannot be read "
                                   "(--keep-going skips them)")
                      .arg(Walk.Problems.size()));
  return Walk.Inputs;
}

// The path is compared as well, because a folder holding one unit also gives one input: "src"
// becomes "src/a.pas", which was not named itself.
bool NamedAlone(const QStringList& Arguments, const std::vector<TInput>& Inputs)
{
  return Arguments.size() == 1 && Inputs.size() == 1 && Inputs[0].Path == Arguments[0];
}

std::vector<TFileId> InputIds(const std::vector<TInput>& Inputs)
{
  std::vector<TFileId> Ids;
  Ids.reserve(Inputs.size());
  for (const TInput& Input : Inputs)
    Ids.push_back(Input.Id);
  return Ids;
}

QString NulNotice(int LinesShown, const QString& LeftOut)
{
  if (LinesShown == 0)
    return QStringLiteral("no text is %1: it starts with a NUL byte").arg(LeftOut);
  return QStringLiteral("text after line %1 is not %2: it holds a NUL byte").arg(LinesShown).arg(LeftOut);
}

QString NulSentence(int LinesShown, const QString& LeftOut)
{
  const QString Notice = NulNotice(LinesShown, LeftOut);
  return Notice.left(1).toUpper() + Notice.mid(1) + u'.';
}

// An empty result means the file was skipped, which happens only with KeepGoing. Text cut at a NUL
// byte is no failure: it is reported through Say and the lines before it are returned.
std::optional<TSourceLines> ReadOrSkip(const QString& Path, bool KeepGoing, const TSay& Say)
{
  try {
    const TFileKind Kind = FileKind(Path);
    if (Kind == TFileKind::Missing || Kind == TFileKind::Directory)
      throw EFOpenError(QStringLiteral("File not found: %1").arg(Path));
    TSourceLines Lines = ReadSourceFile(Path);
    if (Lines.CutAtNul())
      Say(Path + QStringLiteral(": ") + NulNotice(Lines.Count(), QStringLiteral("shown")));
    return Lines;
  } catch (const Exception& E) {
    if (!KeepGoing)
      throw;
    Say(QStringLiteral("skipped: ") + E.Message());
    return std::nullopt;
  }
}

std::optional<TSourceText> LoadOrSkip(const QString& Path, bool KeepGoing, const TSay& Say)
{
  std::optional<TSourceLines> Lines = ReadOrSkip(Path, KeepGoing, Say);
  if (!Lines)
    return std::nullopt;
  return TSourceText(std::move(*Lines));
}

// To be called after drawing a progress line that has no newline yet; otherwise the next warning
// would run on from it.
void ProgressLineDrawn()
{
  ProgressShown = true;
}

// A second call in a row prints nothing, as the first clears the flag.
void EndProgressLine()
{
  if (ProgressShown)
    std::fputc('\n', stderr);
  ProgressShown = false;
}

void Warn(const QString& Message)
{
  // The newline that ends an open progress line goes out in the same write as the message.
  const QString Line = (ProgressShown ? QStringLiteral("\n") : QString()) + QStringLiteral("prentalo: ") +
                       VisibleText(Message) + u'\n';
  ProgressShown = false;
  std::fputs(Line.toLocal8Bit().constData(), stderr);
}

// The range can be checked only once the page count is known, so the check waits inside the
// returned function, which holds its own copy of the range. For 10 pages, no range gives 1-10,
// 10-10 passes and 8-12 raises the error.
TPrintChooser FixedPages(std::optional<TPageRange> Pages)
{
  return [Pages](int PageCount) -> std::optional<TPageRange> {
    if (!Pages)
      return TPageRange{1, PageCount};
    if (Pages->First < 1 || Pages->First > Pages->Last || Pages->Last > PageCount)
      throw Exception(QStringLiteral("Page range %1-%2 is outside the document (pages 1-%3)")
                        .arg(Pages->First)
                        .arg(Pages->Last)
                        .arg(PageCount));
    return Pages;
  };
}

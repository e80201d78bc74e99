// The headless commands as a user runs them: the built program, real files,
// the exit status, what standard error says, and what must stay as it was.
#include "cli/CommandLine.h"
#include "tests/support/PdfText.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The test's own environment, NAME=VALUE strings ended by a null pointer. Start copies from it
// what a case neither replaces nor removes.
extern char** environ;

namespace {

const QByteArray Unit = "program Small;\n{ a comment }\nbegin\n  WriteLn('hello');\nend.\n";

// A file's bytes, whatever its name.
QByteArray ReadBytes(const QByteArray& Path)
{
  QByteArray Bytes;
  // Opening a FIFO for reading waits for a writer unless O_NONBLOCK is given. With it the open
  // returns at once and the read finds no data.
  const int Fd = ::open(Path.constData(), O_RDONLY | O_NONBLOCK);
  char Buffer[65536];
  // The descriptor is tested in the loop's condition, so a file that cannot be opened gives empty
  // bytes, the same as an empty file. Use State to tell the two apart.
  for (ssize_t N; Fd >= 0 && (N = ::read(Fd, Buffer, sizeof Buffer)) > 0;)
    Bytes.append(Buffer, N);
  if (Fd >= 0)
    ::close(Fd);
  return Bytes;
}

// A folder of inputs and outputs, named by bytes: some names are not UTF-8.
class TPlace {
public:
  TPlace()
  {
    // The program may run as another user for the permission cases.
    ::chmod(FDir.path().toLocal8Bit().constData(), 0755);
  }
  // Path("") ends in a slash. This is what replaces "{D}/" in arguments, variables and expected
  // messages, so the marker must be written with its slash.
  QByteArray Path(const QByteArray& Name) const { return FDir.path().toLocal8Bit() + "/" + Name; }
  // The mode given to open is narrowed by the umask and ignored for a file that exists, so chmod
  // sets it again at the end. A mode of 0444 works too, since a descriptor opened on creation
  // stays writable. A failed assertion leaves only this helper, not the test that called it.
  void Write(const QByteArray& Name, const QByteArray& Content, mode_t Mode = 0644) const
  {
    const QByteArray File = Path(Name);
    const int Fd = ::open(File.constData(), O_WRONLY | O_CREAT | O_TRUNC, Mode);
    ASSERT_GE(Fd, 0) << File.constData();
    ASSERT_EQ(::write(Fd, Content.constData(), Content.size()), Content.size());
    ::close(Fd);
    ::chmod(File.constData(), Mode);
  }
  // The result of mkdir is not looked at: a folder that is already there just gets the new mode.
  void Folder(const QByteArray& Name, mode_t Mode = 0755) const
  {
    ::mkdir(Path(Name).constData(), 0755);
    ::chmod(Path(Name).constData(), Mode);
  }
  // Target is stored as given, so a relative one counts from the folder that holds the link:
  // "../c" in src/common means c beside src.
  void Link(const QByteArray& Target, const QByteArray& Name) const
  {
    ASSERT_EQ(::symlink(Target.constData(), Path(Name).constData()), 0);
  }
  void HardLink(const QByteArray& Existing, const QByteArray& Name) const
  {
    ASSERT_EQ(::link(Path(Existing).constData(), Path(Name).constData()), 0);
  }
  QByteArray Read(const QByteArray& Name) const { return ReadBytes(Path(Name)); }
  // Bytes, type, mode, links and inode of a file, to tell it is untouched.
  QByteArray State(const QByteArray& Name) const
  {
    // lstat describes a link itself, so a dangling link has a state too and is not "missing".
    struct stat St {};
    if (::lstat(Path(Name).constData(), &St) != 0)
      return "missing";
    // Only regular files are read. For a FIFO, a link or a folder the hash is that of no bytes,
    // and mode, link count and inode tell whether it was replaced.
    const QByteArray Bytes = S_ISREG(St.st_mode) ? Read(Name) : QByteArray();
    return QByteArray::number(St.st_mode, 8) + " " + QByteArray::number(St.st_nlink) + " " +
           QByteArray::number(static_cast<qulonglong>(St.st_ino)) + " " +
           QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex();
  }
  // The names an export gives its temporary files. Only the place's top folder is searched, so a
  // leftover in a subfolder such as out or real does not show up here.
  QStringList Hidden() const { return QDir(FDir.path()).entryList({".prentalo-*"}, QDir::Files | QDir::Hidden); }

private:
  // Removes the folder and its contents when the place goes out of scope, so a run must have ended
  // by then.
  QTemporaryDir FDir;
};

// Wait sets one of the first two: Status after a normal exit, Signal after a death by signal, when
// Status stays -1. Status 127 is what Start's child returns if the program could not be executed.
struct TRun {
  int Status = -1;
  int Signal = 0;
  QByteArray Out;
  QByteArray Err;
};

// Runs the program with Arguments (bytes, "{D}/" standing for the place).
class TProgram {
public:
  // Replaces or adds variables; "{D}/" in a value becomes the place. These are appended after the
  // inherited ones are filtered, so a name that is also in Unset is still passed on.
  std::map<QByteArray, QByteArray> Environment;
  std::vector<QByteArray> Unset;
  // Runs the program through setpriv with user and group 65534 and no further groups. The caller
  // must be root for this to work.
  bool AsNobody = false;
  QByteArray StandardOutput; // a file for standard output, else captured
  // Standard streams closed before the program starts: 0, 1 or 2.
  std::vector<int> Closed;
  // A case may put another program here, such as a shell or a link in the place. A name without a
  // slash is looked up in PATH.
  QByteArray Binary = PRENTALO_BINARY;

  // Starts the program and returns without waiting, so that a test can send it signals or run two
  // at once. Each Start needs a Wait with the returned process number: it reaps the child and
  // collects what it wrote.
  pid_t Start(const TPlace& Place, const std::vector<QByteArray>& Arguments)
  {
    std::vector<QByteArray> Argv;
    if (AsNobody)
      Argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    Argv.push_back(QByteArray(Binary).replace("{D}/", Place.Path("")));
    for (QByteArray Argument : Arguments)
      Argv.push_back(Argument.replace("{D}/", Place.Path("")));
    std::vector<QByteArray> Env;
    // An inherited variable must be left out if the case sets it, or its name would stand twice in
    // the new environment and which value counts would depend on the reader.
    for (char** E = environ; *E; ++E) {
      const QByteArray Entry(*E);
      const QByteArray Name = Entry.left(Entry.indexOf('='));
      if (!Environment.count(Name) && std::find(Unset.begin(), Unset.end(), Name) == Unset.end())
        Env.push_back(Entry);
    }
    for (const auto& [Name, Value] : Environment)
      Env.push_back(Name + "=" + QByteArray(Value).replace("{D}/", Place.Path("")));
    // Kept in members because Wait, which is not given the place, reads and removes these files.
    FOut = Place.Path(".out"), FErr = Place.Path(".err");
    const pid_t Pid = ::fork();
    if (Pid == 0) {
      // The arrays hold pointers into Argv and Env, which live on in the child until exec replaces
      // it. Both need the closing null pointer, as exec takes no length.
      std::vector<char*> A, E;
      for (QByteArray& S : Argv)
        A.push_back(S.data());
      A.push_back(nullptr);
      for (QByteArray& S : Env)
        E.push_back(S.data());
      E.push_back(nullptr);
      const QByteArray Out = StandardOutput.isEmpty() ? FOut : StandardOutput;
      // The child opens the files while it still has the test's rights. With AsNobody the user
      // changes only later, in setpriv, so output is captured even where that user may create
      // nothing.
      const int OutFd = ::open(Out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int ErrFd = ::open(FErr.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int NullFd = ::open("/dev/null", O_RDONLY);
      ::dup2(NullFd, 0);
      ::dup2(OutFd, 1);
      ::dup2(ErrFd, 2);
      // Closing comes after dup2, which would open the streams again. An open call takes the
      // lowest free number: with 0 and 2 closed, a careless program gets 0 for its first file and
      // 2 for its second, and then writes its warnings into that one.
      for (const int Fd : Closed)
        ::close(Fd);
      ::execvpe(A[0], A.data(), E.data());
      ::_exit(127);
    }
    return Pid;
  }

  TRun Wait(pid_t Pid)
  {
    TRun Run;
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    if (WIFEXITED(Status))
      Run.Status = WEXITSTATUS(Status);
    if (WIFSIGNALED(Status))
      Run.Signal = WTERMSIG(Status);
    // With StandardOutput set, the child never made the .out file, so Out is empty and the unlink
    // below has nothing to remove.
    Run.Out = ReadBytes(FOut);
    Run.Err = ReadBytes(FErr);
    ::unlink(FOut.constData());
    ::unlink(FErr.constData());
    return Run;
  }

  TRun Run(const TPlace& Place, const std::vector<QByteArray>& Arguments) { return Wait(Start(Place, Arguments)); }

private:
  QByteArray FOut;
  QByteArray FErr;
};

// The files every case starts with.
void MakeFixture(const TPlace& Place)
{
  // The units are small but valid, so a run on them is quick, and second.pas differs from
  // first.pas in its bytes. notes.txt has content that is no PDF, which is what makes it unfit as
  // OUT.
  Place.Write("first.pas", Unit);
  Place.Write("second.pas", Unit + "// second\n");
  Place.Write("notes.txt", "not a PDF\n");
  Place.Folder("dir");
  Place.Write("dir/u.pas", Unit);
  Place.Write("dir/v.pp", Unit);
}

// One row of the table. A row may leave out its last fields, which then stay empty; an empty
// function is not called.
struct TCase {
  const char* Name;
  std::vector<QByteArray> Arguments;
  // In the table 2 stands for a command line or an OUT that is refused, 1 for a run that failed,
  // and 0 for a finished one, even if --keep-going skipped something.
  int Status;
  // A fragment of standard error; an empty one asks for no output there.
  QByteArray Message;
  // Files whose bytes, mode, links and inode must be as before.
  std::vector<QByteArray> Unchanged;
  // Runs after the common files are made and before the states of Unchanged are taken, so a file
  // made here can be listed there.
  std::function<void(const TPlace&)> Setup = {};
  // Looks at what the run left. It is called last, after the common checks, so it may rename files
  // or start the program again.
  std::function<void(const TPlace&, const TRun&)> Check = {};
  // Changes how the program is started: its environment, streams or binary.
  std::function<void(TProgram&)> Configure = {};
};

bool IsPdf(const QByteArray& Bytes)
{
  // Looks at both ends only and allows white space after the end mark. The short "old" documents
  // of the cases pass as well, so this alone does not tell a new document from the old one.
  return Bytes.startsWith("%PDF-") && Bytes.trimmed().endsWith("%%EOF");
}

bool IsRoot()
{
  return ::geteuid() == 0;
}

// A PDF's title, as a reader shows it.
QString PdfTitle(const QByteArray& Path)
{
  // Needs the pdfinfo tool. If it is absent, or the document has no title, the match fails and the
  // result is an empty string.
  QProcess Info;
  Info.start(QStringLiteral("pdfinfo"), {QString::fromLocal8Bit(Path)});
  Info.waitForFinished();
  const QString Text = QString::fromUtf8(Info.readAllStandardOutput());
  // Multiline mode lets ^ and $ match at the ends of the Title line. A line break inside a title
  // would cut it off here, so the case with control characters depends on their being escaped.
  return QRegularExpression(QStringLiteral("^Title: *(.*)$"), QRegularExpression::MultilineOption)
    .match(Text)
    .captured(1);
}

// A fontconfig file that finds no font, as in a bare container.
const QByteArray NoFonts = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                           "<fontconfig><cachedir>/nonexistent</cachedir></fontconfig>";

// A document to a pipe through its name in /dev, as a script might write
// it; the shell gives the program's status.
const QByteArray ThroughDevStdout = "set -o pipefail; \"$0\" --pdf /dev/stdout \"$1\" | cat >/dev/null";

// Values go by position: name, arguments, status, message, unchanged files, then the functions for
// set-up, check and configuration, with {} for one that is skipped. MakeFixture's files exist in
// every row. Many refusals list the files they must not touch under Unchanged, since a right
// message is worth little if the file is already gone.
const TCase Cases[] = {
  // A slip of the keyboard never costs a source.
  {"forgotten OUT", {"--pdf", "{D}/first.pas", "{D}/second.pas"}, 2, "first.pas: it exists and is not a PDF",
   {"first.pas", "second.pas"}},
  {"OUT is an input", {"--pdf", "{D}/first.pas", "{D}/first.pas"}, 2, "it is one of the files to export",
   {"first.pas"}},
  {"OUT is a unit of a folder given", {"--pdf", "{D}/dir/u.pas", "{D}/dir"}, 2, "one of the files to export",
   {"dir/u.pas", "dir/v.pp"}},
  {"OUT is a hard link to an input", {"--pdf", "{D}/again.pdf", "{D}/first.pas"}, 2, "one of the files to export",
   {"first.pas"}, [](const TPlace& P) { P.HardLink("first.pas", "again.pdf"); }},
  {"OUT is some other file", {"--pdf", "{D}/notes.txt", "{D}/first.pas"}, 2, "remove it first", {"notes.txt"}},
  // Only regular files are written, and only as their owner allows.
  {"OUT is a device", {"--pdf", "/dev/null", "{D}/first.pas"}, 2, "/dev/null: it is not a regular file", {},
   {}, [](const TPlace&, const TRun&) {
     // A program run as root that put a finished file in OUT's place would turn the device into a
     // regular file for the whole system.
     struct stat St {};
     ASSERT_EQ(::stat("/dev/null", &St), 0);
     EXPECT_TRUE(S_ISCHR(St.st_mode));
   }},
  {"OUT is a FIFO", {"--pdf", "{D}/fifo", "{D}/first.pas"}, 2, "not a regular file", {"fifo"},
   [](const TPlace& P) { ASSERT_EQ(::mkfifo(P.Path("fifo").constData(), 0644), 0); }},
  {"OUT is a folder", {"--pdf", "{D}/dir", "{D}/first.pas"}, 2, "dir: Is a directory", {"dir/u.pas"}},
  {"OUT is read-only", {"--pdf", "{D}/locked.pdf", "{D}/first.pas"}, 2, "locked.pdf: it is read-only",
   {"locked.pdf"}, [](const TPlace& P) { P.Write("locked.pdf", "%PDF-1.4 old\n%%EOF\n", 0444); }},
  {"OUT is /dev/stdout into a pipe", {"-c", ThroughDevStdout, PRENTALO_BINARY, "{D}/first.pas"}, 2,
   "/dev/stdout: it is not a regular file (- writes to standard output)", {}, {}, {},
   [](TProgram& Program) { Program.Binary = "/bin/bash"; }},
  {"OUT is a dangling link", {"--pdf", "{D}/dangling.pdf", "{D}/first.pas"}, 2, "dangling symbolic link",
   {"dangling.pdf"}, [](const TPlace& P) { P.Link("nowhere.pdf", "dangling.pdf"); }},
  {"OUT's folder is missing", {"--pdf", "{D}/none/out.pdf", "{D}/first.pas"}, 1,
   "none/out.pdf: No such file or directory", {}},
  // What is written, is written where and as the user expects.
  {"an earlier PDF is replaced and keeps its mode", {"--pdf", "{D}/old.pdf", "{D}/first.pas"}, 0, "", {"first.pas"},
   [](const TPlace& P) { P.Write("old.pdf", "%PDF-1.4 old\n%%EOF\n", 0640); },
   [](const TPlace& P, const TRun&) {
     EXPECT_TRUE(IsPdf(P.Read("old.pdf")));
     struct stat St {};
     ::stat(P.Path("old.pdf").constData(), &St);
     // The mask drops the file type and keeps the permission bits. 0640 was chosen by the set-up
     // and differs from the 0644 a new file gets under the common umask of 022, so a replacement
     // that forgot the old mode would be noticed.
     EXPECT_EQ(St.st_mode & 07777, 0640u);
   }},
  {"an empty file is no loss", {"--pdf", "{D}/empty.pdf", "{D}/first.pas"}, 0, "", {},
   [](const TPlace& P) { P.Write("empty.pdf", ""); },
   [](const TPlace& P, const TRun&) { EXPECT_TRUE(IsPdf(P.Read("empty.pdf"))); }},
  {"a link OUT writes its target", {"--pdf", "{D}/link.pdf", "{D}/first.pas"}, 0, "", {},
   [](const TPlace& P) {
     P.Folder("real");
     P.Write("real/target.pdf", "%PDF-1.4 old\n%%EOF\n");
     P.Link("real/target.pdf", "link.pdf");
   },
   [](const TPlace& P, const TRun&) {
     // lstat, because stat would follow the link and report on its target. A link overwritten by a
     // regular file then shows.
     struct stat St {};
     ::lstat(P.Path("link.pdf").constData(), &St);
     EXPECT_TRUE(S_ISLNK(St.st_mode));
     EXPECT_TRUE(IsPdf(P.Read("real/target.pdf")));
   }},
  {"a hard-linked OUT keeps its links", {"--pdf", "{D}/a.pdf", "{D}/first.pas"}, 0, "", {},
   [](const TPlace& P) {
     P.Write("a.pdf", "%PDF-1.4 old\n%%EOF\n");
     P.HardLink("a.pdf", "b.pdf");
   },
   [](const TPlace& P, const TRun&) {
     EXPECT_TRUE(IsPdf(P.Read("b.pdf")));
     // Had OUT been replaced by a new file, b.pdf would still hold the old document, which passes
     // IsPdf as well. It is this comparison that finds the two names parted.
     EXPECT_EQ(P.Read("a.pdf"), P.Read("b.pdf"));
   }},
  {"- writes to standard output", {"--pdf", "-", "{D}/first.pas"}, 0, "", {"first.pas"}, {},
   [](const TPlace&, const TRun& Run) { EXPECT_TRUE(IsPdf(Run.Out)); }},
  {"a full disk names OUT and the reason", {"--pdf", "-", "{D}/first.pas"}, 1,
   "Cannot write standard output: No space left on device", {}, {}, {},
   [](TProgram& Program) { Program.StandardOutput = "/dev/full"; }},
  {"--help into a full disk", {"--help"}, 1, "Cannot write standard output: No space left on device", {}, {}, {},
   [](TProgram& Program) { Program.StandardOutput = "/dev/full"; }},
  {"--version into a full disk", {"--version"}, 1, "Cannot write standard output: No space left on device", {}, {},
   {}, [](TProgram& Program) { Program.StandardOutput = "/dev/full"; }},
  {"--help with more into a full disk", {"--help", "--wrap"}, 1,
   "Cannot write standard output: No space left on device", {}, {}, {},
   [](TProgram& Program) { Program.StandardOutput = "/dev/full"; }},
  // Closed standard streams are never taken by the files the program opens.
  {"closed input and error keep warnings out of the PDF",
   {"--pdf", "{D}/out.pdf", "--font", "No Such Face", "{D}/first.pas"}, 0, "", {}, {},
   [](const TPlace& P, const TRun&) {
     EXPECT_TRUE(IsPdf(P.Read("out.pdf")));
     // Messages start with "prentalo:", and the unknown font gives the program something to say.
     // If the PDF had been opened as descriptor 2, that text would now be inside it.
     EXPECT_FALSE(P.Read("out.pdf").contains("prentalo:"));
     // The second run has its streams open. It ends with 0 only if the first left a file at OUT
     // that is still accepted for replacement.
     EXPECT_EQ(TProgram().Run(P, {"--pdf", "{D}/out.pdf", "{D}/first.pas"}).Status, 0) << "replaced again";
   },
   [](TProgram& Program) { Program.Closed = {0, 2}; }},
  {"closed output and error", {"--pdf", "{D}/out.pdf", "--font", "No Such Face", "{D}/first.pas"}, 0, "", {}, {},
   [](const TPlace& P, const TRun&) {
     EXPECT_TRUE(IsPdf(P.Read("out.pdf")));
     EXPECT_FALSE(P.Read("out.pdf").contains("prentalo:"));
   },
   [](TProgram& Program) { Program.Closed = {1, 2}; }},
  {"- into a closed standard output", {"--pdf", "-", "{D}/first.pas"}, 1,
   "Cannot write standard output: it is closed or read-only", {}, {}, {},
   [](TProgram& Program) { Program.Closed = {1}; }},
  {"a name of 255 bytes", {"--pdf", "{D}/" + QByteArray(251, 'n') + ".pdf", "{D}/first.pas"}, 0, "", {}, {},
   [](const TPlace& P, const TRun&) { EXPECT_TRUE(IsPdf(P.Read(QByteArray(251, 'n') + ".pdf"))); }},
  {"names that are not UTF-8", {"--pdf", "{D}/o\xfe.pdf", "{D}/n\xff.pas", "{D}/odd"}, 0, "", {},
   [](const TPlace& P) {
     P.Write("n\xff.pas", Unit);
     P.Folder("odd");
     P.Write("odd/z\xfe.pas", Unit);
   },
   [](const TPlace& P, const TRun&) {
     ASSERT_TRUE(IsPdf(P.Read("o\xfe.pdf")));
     // ReadPdf takes a QString, which cannot carry the byte 0xFE in a name, so the document gets a
     // plain name first.
     ASSERT_EQ(::rename(P.Path("o\xfe.pdf").constData(), P.Path("o.pdf").constData()), 0);
     const TPdfText Pdf = ReadPdf(QString::fromLocal8Bit(P.Path("o.pdf")));
     ASSERT_EQ(Pdf.Outline.size(), 2u);
     // A byte that is not UTF-8 is shown as U+FFFD, while the file itself was found and read by
     // its true bytes.
     EXPECT_TRUE(Pdf.Outline[0].second.endsWith(QStringLiteral("n\uFFFD.pas")));
     EXPECT_TRUE(Pdf.Outline[1].second.endsWith(QStringLiteral("z\uFFFD.pas")));
   }},
  // Every input is checked, and named, before a page is drawn.
  {"a missing file named last", {"--pdf", "{D}/out.pdf", "{D}/dir", "{D}/first.pas", "{D}/missing.pas"}, 1,
   "File not found: ", {}, {},
   [](const TPlace& P, const TRun&) { EXPECT_EQ(P.State("out.pdf"), "missing"); }},
  {"a broken link among the units", {"--pdf", "{D}/out.pdf", "{D}/dir"}, 1, "dir/broken.pas: it is a link to a missing file", {},
   [](const TPlace& P) { P.Link("gone.pas", "dir/broken.pas"); }},
  {"a broken link skipped", {"--pdf", "{D}/out.pdf", "--keep-going", "{D}/dir"}, 0,
   "skipped: Cannot open file " + QByteArray("{D}/dir/broken.pas"), {},
   [](const TPlace& P) { P.Link("gone.pas", "dir/broken.pas"); },
   [](const TPlace& P, const TRun&) { EXPECT_TRUE(IsPdf(P.Read("out.pdf"))); }},
  {"the inputs' problems all named", {"--pdf", "{D}/out.pdf", "{D}/gone1.pas", "{D}/gone2.pas"}, 1,
   "gone1.pas\nprentalo: File not found: ", {}},
  {"an empty name", {"--pdf", "{D}/out.pdf", ""}, 1, "File not found: the name is empty", {}},
  {"control characters in a name are shown as escapes", {"--pdf", "{D}/out.pdf", "{D}/gone\n\x1b[31m\a.pas"}, 1,
   "File not found: {D}/gone\\n\\x1b[31m\\x07.pas\n", {}},
  {"control characters in titles and contents", {"--pdf", "{D}/out.pdf", "--toc", "{D}/bel\a\n.pas", "{D}/first.pas"},
   0, "", {}, [](const TPlace& P) { P.Write("bel\a\n.pas", Unit); },
   [](const TPlace& P, const TRun&) {
     const TPdfText Pdf = ReadPdf(QString::fromLocal8Bit(P.Path("out.pdf")));
     // With --toc the outline has one entry before the two files, so the first file is entry 1.
     // The links on the contents page are counted from 0, one for each file.
     ASSERT_EQ(Pdf.Outline.size(), 3u);
     EXPECT_TRUE(Pdf.Outline[1].second.endsWith("bel\\x07\\n.pas")) << Pdf.Outline[1].second.toStdString();
     ASSERT_EQ(Pdf.Links.size(), 2u);
     EXPECT_TRUE(Pdf.Links[0].Text.startsWith("bel\\x07\\n.pas ")) << Pdf.Links[0].Text.toStdString();
     // The title names the first file and counts the others, with the same escapes as the outline:
     // \a becomes \x07 and the line break becomes \n.
     EXPECT_EQ(PdfTitle(P.Path("out.pdf")), "bel\\x07\\n.pas and 1 more file");
   }},
  {"links to folders are followed, each real folder once", {"--pdf", "{D}/out.pdf", "{D}/src"}, 0, "", {},
   [](const TPlace& P) {
     // The folder c can be reached from src by two links, common and x.pas, the second of which is
     // named like a unit. The link loop leads back to src itself, so a search that did not
     // remember real folders would go round in it.
     P.Folder("c");
     P.Write("c/w.pas", Unit);
     P.Folder("src");
     P.Write("src/a.pas", Unit);
     P.Link("../c", "src/common");
     P.Link(".", "src/loop");
     P.Link("../c", "src/x.pas");
   },
   [](const TPlace& P, const TRun&) {
     const TPdfText Pdf = ReadPdf(QString::fromLocal8Bit(P.Path("out.pdf")));
     QStringList Files;
     // Level 1 holds the files; entries on other levels are passed over. w.pas must appear once,
     // under the first of its two links.
     for (std::size_t I = 0; I < Pdf.Outline.size(); ++I)
       if (Pdf.OutlineLevels[I] == 1)
         Files << QFileInfo(Pdf.Outline[I].second).fileName();
     EXPECT_EQ(Files, QStringList({"a.pas", "w.pas"}));
     EXPECT_TRUE(Pdf.Outline.back().second.endsWith("src/common/w.pas")) << Pdf.Outline.back().second.toStdString();
   }},
  {"no usable fonts", {"--pdf", "{D}/out.pdf", "{D}/first.pas"}, 1, "No fonts are installed", {},
   [](const TPlace& P) { P.Write("nofonts.conf", NoFonts); },
   [](const TPlace& P, const TRun&) { EXPECT_EQ(P.State("out.pdf"), "missing"); },
   [](TProgram& Program) { Program.Environment["FONTCONFIG_FILE"] = "{D}/nofonts.conf"; }},
  {"the window without a display", {"{D}/first.pas"}, 1, "the window needs a display", {}, {},
   [](const TPlace&, const TRun& Run) {
     EXPECT_TRUE(Run.Err.contains("prentalo --pdf OUT.pdf FILE exports")) << Run.Err.constData();
     // Qt's own message about a platform plug-in that fails to load advises reinstalling. It would
     // mislead here, where only a display is missing, so the program has to speak before Qt does.
     EXPECT_FALSE(Run.Err.contains("Reinstalling")) << Run.Err.constData();
   },
   [](TProgram& Program) { Program.Unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}; }},
  {"a NUL byte is said", {"--pdf", "{D}/out.pdf", "{D}/nul.pas"}, 0,
   "nul.pas: text after line 2 is not shown: it holds a NUL byte", {},
   [](const TPlace& P) { P.Write("nul.pas", QByteArray("begin\nx := 1;") + '\0' + " hidden\nend.\n"); }},
  {"a NUL byte first", {"--pdf", "{D}/out.pdf", "{D}/nul.pas"}, 0, "nul.pas: no text is shown: it starts with a NUL byte",
   {}, [](const TPlace& P) { P.Write("nul.pas", QByteArray(1, '\0') + "begin end.\n"); }},
  // With contents, what the files' reading says still comes in the files'
  // order, once each.
  {"with contents, warnings in the files' order",
   {"--pdf", "{D}/out.pdf", "--toc", "{D}/nul1.pas", "{D}/first.pas", "{D}/nul2.pas", "{D}/nul3.pas"}, 0,
   "nul1.pas: text after line 2 is not shown", {},
   [](const TPlace& P) {
     for (const char* Name : {"nul1.pas", "nul2.pas", "nul3.pas"})
       P.Write(Name, QByteArray("begin\nx := 1;") + '\0' + " hidden\nend.\n");
   },
   [](const TPlace& P, const TRun& Run) {
     EXPECT_TRUE(IsPdf(P.Read("out.pdf")));
     const qsizetype First = Run.Err.indexOf("nul1.pas:");
     const qsizetype Second = Run.Err.indexOf("nul2.pas:");
     const qsizetype Third = Run.Err.indexOf("nul3.pas:");
     // indexOf gives -1 for a name that is absent. First must be 0 or more and the others larger,
     // so the chain also proves that all three are there.
     EXPECT_TRUE(First >= 0 && First < Second && Second < Third) << Run.Err.constData();
     EXPECT_EQ(Run.Err.count("NUL byte"), 3) << Run.Err.constData();
   }},
  // Usage errors: status 2, a short message and a pointer to the help.
  {"unknown paper", {"--pdf", "{D}/out.pdf", "--paper", "B5", "{D}/first.pas"}, 2,
   "prentalo: --paper takes A4 or Letter.\nTry 'prentalo --help' for more information.\n", {}},
  {"empty paper", {"--pdf", "{D}/out.pdf", "--paper", "", "{D}/first.pas"}, 2, "--paper takes", {}},
  {"page 0", {"--pdf", "{D}/out.pdf", "--pages", "0-3", "{D}/first.pas"}, 2, "--pages takes FROM-TO", {}},
  {"pages backwards", {"--pdf", "{D}/out.pdf", "--pages", "5-2", "{D}/first.pas"}, 2, "--pages takes FROM-TO", {}},
  {"empty OUT", {"--pdf", "", "{D}/first.pas"}, 2, "--pdf takes OUT", {}},
  {"OUT given twice", {"--pdf", "{D}/a.pdf", "--pdf", "{D}/b.pdf", "{D}/first.pas"}, 2, "Give --pdf once", {}},
  {"copies for an export", {"--pdf", "{D}/out.pdf", "--copies", "2", "{D}/first.pas"}, 2,
   "--copies applies to --print only", {}},
  {"a printer for an export", {"--pdf", "{D}/out.pdf", "--printer", "x", "{D}/first.pas"}, 2,
   "--printer applies to --print only", {}},
  {"an empty printer name", {"--print", "--printer", "", "{D}/first.pas"}, 2,
   "--printer takes the name of a print queue", {}},
  {"export options without a command", {"--wrap", "{D}/first.pas"}, 2, "--wrap applies to --pdf and --print", {}},
  {"a syntax without a command", {"--syntax", "modern", "{D}/first.pas"}, 2,
   "--syntax applies to --pdf and --print", {}},
  {"a syntax we do not know", {"--pdf", "{D}/out.pdf", "--syntax", "delphi", "{D}/first.pas"}, 2,
   "--syntax takes classic or modern", {}},
  {"the modern syntax", {"--pdf", "{D}/out.pdf", "--syntax", "modern", "{D}/first.pas"}, 0, "", {}, {},
   [](const TPlace& P, const TRun&) { EXPECT_TRUE(IsPdf(P.Read("out.pdf"))); }},
  // The environment and Qt's own options change nothing.
  {"a display platform named without a display", {"--pdf", "{D}/out.pdf", "{D}/first.pas"}, 0, "", {}, {},
   [](const TPlace& P, const TRun&) { EXPECT_TRUE(IsPdf(P.Read("out.pdf"))); },
   [](TProgram& Program) {
     // Names a platform that needs a display and removes the display. An export that obeyed the
     // variable would fail to start.
     Program.Environment["QT_QPA_PLATFORM"] = "xcb";
     Program.Unset = {"DISPLAY", "WAYLAND_DISPLAY"};
   }},
  {"after -- every argument is a file", {"--pdf", "{D}/out.pdf", "--", "-platform", "xcb"}, 1,
   "File not found: -platform", {}},
  // The executable finds the program from where it is, as the kernel says.
  {"started through a link", {"--pdf", "{D}/out.pdf", "{D}/first.pas"}, 0, "", {},
   [](const TPlace& P) { P.Link(PRENTALO_BINARY, "link"); },
   [](const TPlace& P, const TRun&) { EXPECT_TRUE(IsPdf(P.Read("out.pdf"))); },
   [](TProgram& Program) { Program.Binary = "{D}/link"; }},
  {"the program's library missing: an export", {"--pdf", "{D}/out.pdf", "{D}/first.pas"}, 1,
   "prentalo: cannot load the program: " + QByteArray("{D}/lib/"), {},
   [](const TPlace& P) {
     // Only the executable is copied. It looks for its library in lib beside its own bin folder, a
     // folder that does not exist in the place.
     P.Folder("bin");
     P.Write("bin/prentalo", ReadBytes(PRENTALO_BINARY), 0755);
   },
   [](const TPlace& P, const TRun& Run) {
     EXPECT_TRUE(Run.Err.contains("/libprentalo-headless.so: cannot open shared object file")) << Run.Err.constData();
     EXPECT_EQ(P.State("out.pdf"), "missing");
   },
   [](TProgram& Program) {
     Program.Binary = "{D}/bin/prentalo";
     // The real executable's folder is on the loader's search path, and the run must still fail
     // and name the path under the place.
     Program.Environment["LD_LIBRARY_PATH"] = QFileInfo(PRENTALO_BINARY).path().toLocal8Bit();
   }},
  {"the program's library missing: the window", {"{D}/first.pas"}, 1,
   "prentalo: cannot load the program: " + QByteArray("{D}/lib/"), {},
   [](const TPlace& P) {
     P.Folder("bin");
     P.Write("bin/prentalo", ReadBytes(PRENTALO_BINARY), 0755);
   },
   [](const TPlace&, const TRun& Run) {
     // The window and the exports load different libraries, so each needs a case for its own
     // message.
     EXPECT_TRUE(Run.Err.contains("/libprentalo-app.so: cannot open shared object file")) << Run.Err.constData();
   },
   [](TProgram& Program) {
     Program.Binary = "{D}/bin/prentalo";
     Program.Environment["LD_LIBRARY_PATH"] = QFileInfo(PRENTALO_BINARY).path().toLocal8Bit();
   }},
  {"no runtime folder, no noise", {"--pdf", "{D}/out.pdf", "{D}/script.pas"}, 0, "", {},
   [](const TPlace& P) {
     // The text goes well beyond ASCII, so that drawing it needs more than plain Latin letters.
     // The expected message is empty, and any warning on standard error fails the case.
     P.Write("script.pas", "s := '\xe0\xb4\xae\xe0\xb4\xb2\xe0\xb4\xaf\xe0\xb4\xbe\xe0\xb4\xb3\xe0\xb4\x82 "
                           "\xe4\xb8\xad\xe6\x96\x87 \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a \xf0\x9f\x98\x80';\n");
   },
   {}, [](TProgram& Program) { Program.Unset = {"XDG_RUNTIME_DIR"}; }},
};

// GoogleTest finds this function through the type's namespace and uses it to show a parameter.
// Without it a failing case would be described by the raw bytes of the struct.
void PrintTo(const TCase& Case, std::ostream* Out)
{
  *Out << Case.Name;
}

class CommandLine : public ::testing::TestWithParam<TCase> {};

// Order matters: set-up, states before, run, common checks, then the row's own. Each row gets a
// new place, so rows cannot affect one another and may run in any order.
TEST_P(CommandLine, KeepsEveryFileAndSaysWhatHappened)
{
  const TCase& Case = GetParam();
  TPlace Place;
  MakeFixture(Place);
  if (Case.Setup)
    Case.Setup(Place);
  std::vector<QByteArray> Before;
  for (const QByteArray& Name : Case.Unchanged)
    Before.push_back(Place.State(Name));
  TProgram Program;
  if (Case.Configure)
    Case.Configure(Program);
  const TRun Run = Program.Run(Place, Case.Arguments);

  // The program's standard error is printed with a wrong status, as it usually says why.
  EXPECT_EQ(Run.Status, Case.Status) << Run.Err.constData();
  if (Case.Message.isEmpty())
    EXPECT_EQ(Run.Err, QByteArray());
  else
    EXPECT_TRUE(Run.Err.contains(QByteArray(Case.Message).replace("{D}/", Place.Path("")))) << Run.Err.constData();
  // Compares inode and mode as well as content, so a file rewritten with the same bytes under a
  // new inode counts as changed.
  for (std::size_t I = 0; I < Case.Unchanged.size(); ++I)
    EXPECT_EQ(Place.State(Case.Unchanged[I]), Before[I]) << Case.Unchanged[I].constData();
  EXPECT_EQ(Place.Hidden(), QStringList()) << "a temporary file is left";
  if (Case.Check)
    Case.Check(Place, Run);
}

// GoogleTest accepts only letters, digits and underscores in these names: "OUT is a FIFO" becomes
// OUT_is_a_FIFO. Two rows whose names differ only in other characters would collide, which it
// refuses.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, ::testing::ValuesIn(Cases), [](const auto& Info) {
  QByteArray Name;
  // isalnum is undefined for negative values, which a plain char can have, hence the cast.
  for (const char Ch : QByteArray(Info.param.Name))
    Name += std::isalnum(static_cast<unsigned char>(Ch)) ? Ch : '_';
  return Name.toStdString();
});

// --help and --version print the same, answered by the executable alone or,
// with other arguments, by the program.
TEST(CommandLineAnswers, SameWhoeverAnswers)
{
  // The expected text comes from the parser linked into this test, so a change of the help needs
  // no change here. The two checks below catch an empty or wrong text, with which the comparisons
  // could agree by accident.
  const QByteArray Help = OutputLine(ParseCommandLine({"prentalo", "--help"}).Message);
  const QByteArray Version = OutputLine(ParseCommandLine({"prentalo", "--version"}).Message);
  ASSERT_TRUE(Help.startsWith("Usage: prentalo ")) << Help.constData();
  ASSERT_TRUE(Version.startsWith("prentalo ")) << Version.constData();
  const std::pair<std::vector<QByteArray>, QByteArray> Answers[] = {
    {{"-h"}, Help},
    {{"--help"}, Help},
    {{"--help", "--wrap"}, Help},
    {{"-v"}, Version},
    {{"--version"}, Version},
    {{"--version", "{D}/first.pas"}, Version},
  };
  TPlace Place;
  MakeFixture(Place);
  for (const auto& [Arguments, Expected] : Answers) {
    const TRun Run = TProgram().Run(Place, Arguments);
    EXPECT_EQ(Run.Status, 0) << Arguments.back().constData();
    EXPECT_EQ(Run.Out, Expected) << Arguments.back().constData();
    EXPECT_EQ(Run.Err, QByteArray()) << Arguments.back().constData();
  }
}

// Permission problems, seen as a user who is not root.
TEST(CommandLineAsUser, UnreadableEntriesAreNamed)
{
  // Root may read everything, so the refusals can be seen only after a change of user, and only
  // root can make that change.
  if (!IsRoot() || ::access("/usr/bin/setpriv", X_OK) != 0)
    GTEST_SKIP() << "needs root and setpriv to run as another user";
  TPlace Place;
  MakeFixture(Place);
  // Root owns these folders and mode 0700 shuts everyone else out. The out folder is open to all,
  // so that a failure comes from the inputs and not from OUT.
  Place.Folder("dir/secret", 0700);
  Place.Write("dir/secret/s.pas", Unit);
  Place.Folder("closed", 0700);
  Place.Folder("out", 0777);
  TProgram Program;
  Program.AsNobody = true;
  // Leak checking traces the process, which another user may not do here.
  Program.Environment["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";

  TRun Run = Program.Run(Place, {"--pdf", "{D}/out/a.pdf", "{D}/dir"});
  EXPECT_EQ(Run.Status, 1);
  EXPECT_TRUE(Run.Err.contains("Cannot read folder " + Place.Path("dir/secret") + ": Permission denied"))
    << Run.Err.constData();
  // The unreadable folder is found before OUT is created, so no partial document is left.
  EXPECT_EQ(Place.State("out/a.pdf"), "missing");

  Run = Program.Run(Place, {"--pdf", "{D}/out/a.pdf", "--keep-going", "{D}/dir"});
  EXPECT_EQ(Run.Status, 0) << Run.Err.constData();
  EXPECT_TRUE(Run.Err.contains("skipped: Cannot read folder")) << Run.Err.constData();
  EXPECT_TRUE(IsPdf(Place.Read("out/a.pdf")));

  Run = Program.Run(Place, {"--pdf", "{D}/out/b.pdf", "{D}/closed"});
  EXPECT_EQ(Run.Status, 1);
  EXPECT_TRUE(Run.Err.contains("Cannot read folder " + Place.Path("closed") + ": Permission denied"))
    << Run.Err.constData();

  // The file exists but its folder may not be entered. The message must give that reason and not
  // claim that the file was not found.
  Run = Program.Run(Place, {"--pdf", "{D}/out/c.pdf", "{D}/dir/secret/s.pas"});
  EXPECT_EQ(Run.Status, 1);
  EXPECT_TRUE(Run.Err.contains("s.pas: Permission denied")) << Run.Err.constData();
}

// A file big enough that a run takes a few seconds.
void MakeLongUnit(const TPlace& Place, const QByteArray& Name)
{
  // About 24 million bytes, as each of the 600000 lines has some 41. The signal test needs the
  // time this takes to send its signal before the export ends.
  QByteArray Text;
  for (int I = 0; I < 600000; ++I)
    Text += "  x := Compute(" + QByteArray::number(I) + ", 'text'); { note }\n";
  Place.Write(Name, Text);
}

// Interrupted runs leave nothing behind, and end as the signal says.
TEST(CommandLineSignals, RemoveTheTemporaryFileAndKeepOut)
{
  TPlace Place;
  MakeLongUnit(Place, "long.pas");
  Place.Write("out.pdf", "%PDF-1.4 old\n%%EOF\n");
  // Taken once for all signals: OUT must still be the same file, with the same inode, after the
  // last of them.
  const QByteArray Old = Place.State("out.pdf");
  // The rounds share one place. A temporary file left by one round would end the next round's
  // waiting at once, so each round checks that none remains.
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    TProgram Program;
    const pid_t Pid = Program.Start(Place, {"--pdf", "{D}/out.pdf", "{D}/long.pas"});
    // Sent once the document is being written.
    for (int I = 0; I < 600 && Place.Hidden().isEmpty(); ++I)
      QThread::msleep(10);
    ASSERT_FALSE(Place.Hidden().isEmpty()) << "the export did not start";
    ::kill(Pid, Signal);
    const TRun Run = Program.Wait(Pid);
    // The process must die by the signal itself, as the parent sees it. A handler that tidied up
    // and then called exit would leave Signal at 0.
    EXPECT_EQ(Run.Signal, Signal);
    EXPECT_EQ(Place.Hidden(), QStringList()) << Signal;
    EXPECT_EQ(Place.State("out.pdf"), Old) << Signal;
  }
}

// Units enough for a document of some hundred kilobytes.
std::vector<QByteArray> MakeUnits(const TPlace& Place, int Count, int Lines)
{
  std::vector<QByteArray> Paths;
  for (int Unit = 0; Unit < Count; ++Unit) {
    QByteArray Text;
    // The multiplier spreads the numbers: 0, 7919, 15838, and at 13 the remainder 2944. The
    // product is an int, so Lines must stay below about 271000. The unit's number in each line
    // makes the documents of two units differ.
    for (int I = 0; I < Lines; ++I)
      Text += "  x" + QByteArray::number(Unit) + " := Compute(" + QByteArray::number(I * 7919 % 100003) +
              ", 'text'); { note " + QByteArray::number(I) + " }\n";
    const QByteArray Name = "unit" + QByteArray::number(Unit) + ".pas";
    Place.Write(Name, Text);
    Paths.push_back(Place.Path(Name));
  }
  return Paths;
}

// Runs Script in bash in a mount namespace of its own, with a folder for a
// file system as $1, the program as $2 and Arguments after them.
TRun RunWithDisk(const TPlace& Place, const QByteArray& Script, const std::vector<QByteArray>& Arguments)
{
  // Mounts made by the script are private to its namespace and vanish with its last process, so
  // nothing has to be unmounted. The word "bash" after the script fills $0, which makes the disk
  // $1. Arguments must be full paths, and the caller must be root and have made the folder.
  TProgram Program;
  Program.Binary = "/usr/bin/unshare";
  std::vector<QByteArray> All = {"-m", "--propagation", "private", "/bin/bash", "-c", Script, "bash",
                                 Place.Path("disk"), PRENTALO_BINARY};
  All.insert(All.end(), Arguments.begin(), Arguments.end());
  return Program.Run(Place, All);
}

// On a file system mounted read-only the message says so.
TEST(CommandLineReadOnlyDisk, SaysSo)
{
  if (!IsRoot() || ::access("/usr/bin/unshare", X_OK) != 0)
    GTEST_SKIP() << "needs root and unshare to mount a file system";
  TPlace Place;
  Place.Folder("disk");
  Place.Write("first.pas", Unit);
  // The old PDF is written while the disk is still writable, so that its being read-only is the
  // only obstacle. printf turns each %% into one %. The program comes last, which makes its status
  // the script's; set -e ends the script earlier if a mount fails.
  const QByteArray Script = R"(
    set -e
    disk=$1 program=$2; shift 2
    mount -t tmpfs -o size=1m tmpfs "$disk"
    printf '%%PDF-1.4 old\n%%%%EOF\n' >"$disk/a.pdf"
    mount -o remount,ro "$disk"
    "$program" --pdf "$disk/a.pdf" "$@"
  )";
  const TRun Run = RunWithDisk(Place, Script, {Place.Path("first.pas")});
  EXPECT_EQ(Run.Status, 1);
  EXPECT_TRUE(Run.Err.contains("a.pdf: Read-only file system")) << Run.Err.constData();
}

// A hard-linked OUT is rewritten in place; on a disk too full for the new
// document beside the old one, every name keeps the old document. The disk
// is a small file system mounted in a mount namespace of the run's own.
TEST(CommandLineHardLinkedOut, FullDiskKeepsTheOldDocument)
{
  if (!IsRoot() || ::access("/usr/bin/unshare", X_OK) != 0)
    GTEST_SKIP() << "needs root and unshare to mount a small file system";
  TPlace Place;
  Place.Folder("disk");
  const std::vector<QByteArray> Units = MakeUnits(Place, 10, 1500);
  // The first export measures the document. With a size of 400000 and 2600000 free, the filler
  // takes 2000000 and leaves 600000: enough for one copy, too little for two. From set +e on, a
  // failure is expected and the script must go on to compare and list. The status is saved at
  // once, as the next command would overwrite it. The file old is a real copy, not a third link,
  // so it cannot change along with OUT.
  const QByteArray Script = R"(
    set -e
    disk=$1 program=$2; shift 2
    mount -t tmpfs -o size=3m tmpfs "$disk"
    printf '%%PDF-1.4 old\n%%%%EOF\n' >"$disk/a.pdf"
    cp "$disk/a.pdf" "$disk/old"
    ln "$disk/a.pdf" "$disk/b.pdf"
    "$program" --pdf "$disk/new.pdf" "$@"
    size=$(stat -c %s "$disk/new.pdf")
    rm "$disk/new.pdf"
    free=$(df --output=avail -B1 "$disk" | tail -1)
    # Room for the new document once, not twice.
    head -c $((free - size * 3 / 2)) /dev/zero >"$disk/filler"
    set +e
    "$program" --pdf "$disk/a.pdf" "$@"
    status=$?
    cmp -s "$disk/a.pdf" "$disk/old" && cmp -s "$disk/b.pdf" "$disk/old" && echo "both names keep the old document"
    ls -A "$disk"
    exit $status
  )";
  const TRun Run = RunWithDisk(Place, Script, Units);
  EXPECT_EQ(Run.Status, 1) << Run.Err.constData();
  EXPECT_TRUE(Run.Err.contains("a.pdf: No space left on device")) << Run.Err.constData();
  EXPECT_TRUE(Run.Out.contains("both names keep the old document")) << Run.Out.constData();
  // The test cannot see into the mounted disk, so the script lists the files there and the listing
  // is searched in place of Hidden.
  EXPECT_FALSE(Run.Out.contains(".prentalo-")) << Run.Out.constData();
}

// Whether a PDF is whole: one header, one end, and the cross-reference
// table where the trailer says it is.
bool IsWholePdf(const QByteArray& Document)
{
  const qsizetype StartXref = Document.lastIndexOf("startxref\n");
  // Stricter than IsPdf: a second header or end mark would mean that parts of two documents are
  // mixed in one file.
  if (!IsPdf(Document) || Document.count("%PDF-") != 1 || Document.count("%%EOF") != 1 || StartXref < 0)
    return false;
  // The number after "startxref" and its line break, 10 characters, is the table's offset. If it
  // is no number the result is 0, where the header stands and not "xref", so the check below fails
  // as it should.
  const qsizetype Table = Document.mid(StartXref + 10).split('\n').front().toLongLong();
  return Document.mid(Table, 5) == "xref\n";
}

// Two exports to one hard-linked OUT at once leave one whole document,
// whichever comes last; neither ends with 0 over a damaged one. The two
// take the same time, so that their rewrites meet.
TEST(CommandLineHardLinkedOut, ExportsAtOnceLeaveOneWholeDocument)
{
  TPlace Place;
  const std::vector<QByteArray> Units = MakeUnits(Place, 2, 15000);
  Place.Write("a.pdf", "%PDF-1.4 old\n%%EOF\n");
  Place.HardLink("a.pdf", "b.pdf");
  // Whether the two rewrites overlap is a matter of chance, so many tries are made. Each starts
  // from the document the one before it left.
  for (int Try = 0; Try < 30; ++Try) {
    // Adds the number of the try to any failure message below.
    SCOPED_TRACE(Try);
    TProgram First;
    TProgram Second;
    // The two exports use different names for one inode, so comparing paths would not tell them
    // that they share a file.
    const pid_t One = First.Start(Place, {"--pdf", "{D}/a.pdf", Units[0]});
    const pid_t Two = Second.Start(Place, {"--pdf", "{D}/b.pdf", Units[1]});
    const TRun RunOne = First.Wait(One);
    const TRun RunTwo = Second.Wait(Two);
    EXPECT_EQ(RunOne.Status, 0) << RunOne.Err.constData();
    EXPECT_EQ(RunTwo.Status, 0) << RunTwo.Err.constData();
    const QByteArray Document = Place.Read("a.pdf");
    EXPECT_EQ(Document, Place.Read("b.pdf"));
    EXPECT_TRUE(IsWholePdf(Document)) << Document.size() << " bytes";
  }
}

// A closed standard error loses the messages, not the document.
TEST(CommandLineSignals, ClosedStandardErrorIsNoFailure)
{
  TPlace Place;
  MakeFixture(Place);
  // The reading end is closed before the fork, so no reader exists and a write to the other end
  // raises SIGPIPE or fails. TProgram offers only files and closed streams, hence the fork by
  // hand.
  int Pipe[2];
  ASSERT_EQ(::pipe(Pipe), 0);
  ::close(Pipe[0]);
  const pid_t Pid = ::fork();
  if (Pid == 0) {
    ::dup2(Pipe[1], 2);
    ::execl(PRENTALO_BINARY, PRENTALO_BINARY, "--pdf", Place.Path("out.pdf").constData(), "--keep-going",
            Place.Path("first.pas").constData(), Place.Path("missing.pas").constData(), nullptr);
    ::_exit(127);
  }
  ::close(Pipe[1]);
  int Status = 0;
  ::waitpid(Pid, &Status, 0);
  // Killed by SIGPIPE, the program would not have exited normally. The missing file under
  // --keep-going makes sure that there is a message to write.
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  EXPECT_TRUE(IsPdf(Place.Read("out.pdf")));
}

// On a terminal a long run shows how far it has come, even for one file.
// The document goes to a pipe that is read only after two seconds, so that
// the run outlasts the first second however fast the machine.
TEST(CommandLineProgress, ShownOnATerminalForOneLargeFile)
{
  if (::access("/usr/bin/script", X_OK) != 0)
    GTEST_SKIP() << "script(1) gives the program a terminal";
  TPlace Place;
  MakeLongUnit(Place, "long.pas");
  // Only standard output goes into the pipe; standard error stays on the terminal, where progress
  // is shown. While nobody reads, the pipe fills up and the program has to wait. pipefail passes
  // on the program's status, which cat's would otherwise hide.
  const QByteArray Command = "/bin/bash -o pipefail -c '" + QByteArray(PRENTALO_BINARY) + " --pdf - " +
                             Place.Path("long.pas") + " | { sleep 2; cat > " + Place.Path("out.pdf") + "; }'";
  const pid_t Pid = ::fork();
  if (Pid == 0) {
    const QByteArray Log = Place.Path("typescript");
    // script itself gets no terminal and prints nowhere; what appears on the terminal it provides
    // is recorded in the file typescript. Its -e option makes it return the command's status.
    const int Null = ::open("/dev/null", O_RDWR);
    ::dup2(Null, 0);
    ::dup2(Null, 1);
    ::execl("/usr/bin/script", "script", "-qec", Command.constData(), Log.constData(), nullptr);
    ::_exit(127);
  }
  int Status = 0;
  ::waitpid(Pid, &Status, 0);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
  const QByteArray Screen = Place.Read("typescript");
  // The carriage return takes the cursor back to the start of the line, so each report overwrites
  // the one before.
  EXPECT_TRUE(Screen.contains("\rprentalo: page ")) << Screen.constData();
  EXPECT_TRUE(Screen.contains("pages/s")) << Screen.constData();
  // Spaces may follow the last report to cover the rest of a longer one, and a terminal turns a
  // line feed into a carriage return and a line feed. The pattern allows for both.
  EXPECT_TRUE(QString::fromLocal8Bit(Screen).contains(QRegularExpression("\rprentalo: done: \\d+ pages in [0-9.]+ s *\r?\n")))
    << Screen.constData();
  // The progress text must not have got into the document, although both came from one run.
  EXPECT_TRUE(IsPdf(Place.Read("out.pdf")));
}

} // namespace

// Whatever a user points the program at ends in a clear message or a sound
// result: no crash, no hang, nothing half-changed.
#include "platform/Exceptions.h"
#include "export/PdfExport.h"
#include "shell/ReposApp.h"
#include "tests/support/SettingsDir.h"
#include "tests/support/TestSourceList.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes raw bytes the whole way of a user's file: written to disk, loaded, laid out and drawn on
// the recording canvas. The tests then check the line count and the texts of page 1.
class BadFiles : public ::testing::Test {
protected:
  void SetUp() override
  {
    List.Canvas.CharWidth = [](const TFont&) { return 8; };
    List.Canvas.CharHeight = [](const TFont&) { return 12; };
  }
  // Loads Content and draws every page; returns the text calls of page 1.
  QStringList LoadAndDraw(const QByteArray& Content)
  {
    List.SetFileName(Dir.Write("input.pas", Content));
    List.LoadFile();
    List.LayOut(600, 400);
    // Drawing stops at page 50 to bound the time on huge input. Page 1 comes last because
    // PageTexts clears the log on each call.
    for (int Page = 2; Page <= std::min(List.PageCount(), 50); ++Page)
      List.PageTexts(Page);
    return List.PageTexts(1);
  }

  TTempDir Dir;
  TTestSourceList List;
};

TEST_F(BadFiles, BinaryDataLoadsUpToItsFirstNul)
{
  QByteArray Binary(64 * 1024, '\0');
  QRandomGenerator Random(7);
  // The range is 1 to 255, so the first load meets no NUL; the fixed seed gives the same bytes on
  // every run.
  for (char& Byte : Binary)
    Byte = static_cast<char>(Random.bounded(1, 256));
  LoadAndDraw(Binary);
  EXPECT_GT(List.LineCount(), 0);
  // Only 100 bytes now precede the first NUL. Each line uses up at least one byte, so there can be
  // no more than 100 lines.
  Binary[100] = '\0';
  LoadAndDraw(Binary);
  EXPECT_LE(List.LineCount(), 100);
}

TEST_F(BadFiles, TenMegabyteLineDrawsOnlyWhatFitsThePage)
{
  QByteArray Line = "x := '";
  // At 8 units a character, a 600 wide page has room for at most 75 columns of this literal.
  Line += QByteArray(10 * 1024 * 1024, 'a');
  Line += "'; { open\nnext }\n  begin";
  const QStringList Texts = LoadAndDraw(Line);
  EXPECT_EQ(List.LineCount(), 3);
  ASSERT_LT(Texts.size(), 20) << "only tokens that start on the page are sent";
  const QString All = Texts.join('\n');
  // The brace opens behind the literal, far off the page, so "next }" gets the comment's look only
  // if the lexer went through all ten megabytes.
  EXPECT_TRUE(All.contains("\"next }\" #808080 italic")) << "the lexer still read the whole line";
  EXPECT_TRUE(All.contains("\"begin\" #000000 bold"));
}

// The line index counts in ints; the test lowers its limits to reach them.
TEST_F(BadFiles, MoreLinesOrALongerLineThanTheIndexTakesIsRefused)
{
  const QString Kept = Dir.Write("kept.pas", "begin\nend.\n");
  const struct {
    QByteArray Content;
    const char* Reason; // empty: loads
  } Cases[] = {
    {"a\nb\nc\nd", ""},
    {"a\r\nb\r\nc\r\nd\r\n", ""},
    {"a\nb\nc\nd\ne", "it has more than 4 lines"},
    {"\n\n\n\n\n", "it has more than 4 lines"},
    {"12345678\n\n", ""},
    {"1\n123456789\n", "line 2 is longer than 8 bytes"},
    {"1\r\n2\r123456789", "line 3 is longer than 8 bytes"},
    {"1234567\r\n12345678\r", ""},
    {"\xEF\xBB\xBF" "12345678\n", ""},
    {"a\n" + QByteArray(70, 'x') + "\nb", "line 2 is longer than 8 bytes"},
    {"123456789\na\nb\nc\nd\ne", "line 1 is longer than 8 bytes"},
    {"a\nb\nc\nd\n123456789\nf", "it has more than 4 lines"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Content.toStdString());
    // Goes back to the default limits so that every case starts from the same loaded two-line
    // file.
    List.FLineLimits = {};
    List.SetFileName(Kept);
    List.LoadFile();
    List.FLineLimits = TLineLimits{4, 8};
    List.SetFileName(Dir.Write("big.pas", Case.Content));
    if (*Case.Reason == 0) {
      List.LoadFile();
      EXPECT_EQ(List.Header().Text(), List.FileName());
      continue;
    }
    try {
      List.LoadFile();
      ADD_FAILURE() << "loaded";
    } catch (const EOutOfMemory& E) {
      // The message names the file that was asked for, while the header below still names the one
      // on show.
      EXPECT_EQ(E.Message(), QStringLiteral("The file %1 is too large to load: %2").arg(List.FileName(), Case.Reason));
    }
    EXPECT_EQ(List.Header().Text(), Kept) << "the view keeps the file it showed";
    EXPECT_EQ(List.LineCount(), 2);
  }
}

TEST_F(BadFiles, OnlyLineBreaks)
{
  LoadAndDraw(QByteArray(5000, '\n'));
  EXPECT_EQ(List.LineCount(), 5000);
  // A lone CR ends a line just as LF does.
  LoadAndDraw(QByteArray(5000, '\r'));
  EXPECT_EQ(List.LineCount(), 5000);
}

// A file whose size the system does not know beforehand, as for one that
// grows while it is read.
TEST_F(BadFiles, FileLargerThanItsStatedSizeIsReadWhole)
{
  // The proc file system states a size of 0 for this file, so a reader relying on that size would
  // come back with no lines.
  List.SetFileName("/proc/self/status");
  List.LoadFile();
  EXPECT_GT(List.LineCount(), 5);
}

TEST_F(BadFiles, UnreadableFileIsRefused)
{
  if (::geteuid() == 0)
    GTEST_SKIP() << "root reads every file; run the tests as another user to cover this";
  const QString Locked = Dir.Write("locked.pas", "x");
  ::chmod(QFile::encodeName(Locked).constData(), 0);
  List.SetFileName(Locked);
  try {
    List.LoadFile();
    ADD_FAILURE() << "read a file without permission";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Cannot open file " + Locked + ": Permission denied");
  }
  // Nothing was loaded before in this test, so the refused file must leave the list empty.
  EXPECT_EQ(List.LineCount(), 0);
}

// Store writes the raw settings file that RePos reads for Form. A form still at Start after
// loading shows that nothing unusable in the file was applied.
class BadSettings : public ::testing::Test {
protected:
  void SetUp() override
  {
    Form.setObjectName("MainForm");
    Form.setGeometry(Start);
  }
  void Store(const QByteArray& Content)
  {
    QFile File(Settings.File("bad"));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Content);
  }

  // The order of these members matters: Settings redirects QSettings to the temporary folder
  // before RePos is built, and RePos takes the address of Form.
  const QRect Start{40, 50, 300, 200};
  TSettingsDir Settings;
  QWidget Form;
  TRePosApp RePos{&Form, "bad"};
};

TEST_F(BadSettings, CorruptOrBinaryFilesGiveTheDefaults)
{
  // Mixes an unclosed section header, a key without a value and a width that is not a number.
  Store("[MainForm\nLeft=\nTop\n===\n[MainForm]\nWidth=abc\n\xff\xfe\x00garbage\n");
  RePos.LoadAppPosition();
  EXPECT_EQ(Form.geometry(), Start);

  QByteArray Binary(4096, '\0');
  QRandomGenerator Random(11);
  // Unlike the binary source file above, this one may contain NUL bytes, as the range starts at 0.
  for (char& Byte : Binary)
    Byte = static_cast<char>(Random.bounded(256));
  Store(Binary);
  RePos.LoadAppPosition();
  EXPECT_EQ(Form.geometry(), Start);
}

TEST_F(BadSettings, NegativeAndHugeSizesStayOnTheScreen)
{
  const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Left and Top are the lowest and highest 32-bit int, where adding a size or an offset can
  // overflow. Some part of the form must still be on the screen, at least 1 by 1 in size.
  Store("[MainForm]\nLeft=-2147483648\nTop=2147483647\nWidth=-50\nHeight=0\n");
  RePos.LoadAppPosition();
  EXPECT_TRUE(Screen.intersects(Form.geometry()));
  EXPECT_GE(Form.width(), 1);
  EXPECT_GE(Form.height(), 1);

  // These sizes are valid ints, so reading them succeeds and only a limit taken from the screen
  // can bring them down.
  Store("[MainForm]\nLeft=10\nTop=10\nWidth=2000000000\nHeight=2000000000\n");
  RePos.LoadAppPosition();
  EXPECT_LE(Form.width(), Screen.width());
  EXPECT_LE(Form.height(), Screen.height());
}

TEST_F(BadSettings, SettingsFileThatIsAFolder)
{
  // With a folder in place of the file, loading falls back to the form's present geometry, but
  // saving has to throw, or the user's position would be lost without a word.
  ASSERT_TRUE(QDir().mkpath(Settings.File("bad")));
  RePos.LoadAppPosition();
  EXPECT_EQ(Form.geometry(), Start);
  EXPECT_THROW(RePos.SaveAppPosition(), Exception);
}

TEST(BadPrinting, PrintServerDownIsReported)
{
  TTempDir Dir;
  QProcess Program;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  // CUPS takes a value starting with a slash as a socket path. As none exists there, the
  // connection fails even on a machine with a running print server. Only the child process sees
  // the variable.
  Environment.insert("CUPS_SERVER", "/nonexistent/cups.sock");
  Program.setProcessEnvironment(Environment);
  Program.start(QStringLiteral(PRENTALO_BINARY), {"--print", Dir.Write("a.pas", "begin end.\n")});
  // A program that hangs, or never starts, fails here after at most 60 seconds.
  ASSERT_TRUE(Program.waitForFinished(60000));
  EXPECT_EQ(Program.exitCode(), 1);
  EXPECT_TRUE(Program.readAllStandardError().contains("The print server is not running (/nonexistent/cups.sock)"));
}

TEST(BadExport, OutputBesideARegularFileIsRefused)
{
  TTempDir Dir;
  TPdfExportOptions Options;
  Options.Inputs = {Dir.Write("a.pas", "begin end.\n")};
  // The parent of out.pdf is a regular file, so the path cannot be created, not even by root, for
  // whom a permission test would prove nothing.
  Options.Output = Dir.Write("not-a-folder", "x") + "/out.pdf";
  EXPECT_THROW(ExportPdf(Options), Exception);
  EXPECT_FALSE(QFile::exists(Options.Output));
}

} // namespace

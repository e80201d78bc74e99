/*
 * Checks a source list control from the outside: files are written to a temporary directory,
 * loaded, and the resulting page numbers, line counts and band texts compared. The fixture fixes
 * the text height, so page counts follow from arithmetic and not from the fonts installed.
 * Painting is checked through a running counter, which means something only once pending events
 * have been processed before and after the step under test. Failed loads are checked by comparing
 * a snapshot of the control from before with one from after.
 */
#include "page/SourceFile.h"
#include "platform/Exceptions.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSourceList.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Numbering starts at 1 and the last line ends in a newline too; that newline adds no line, so
// LinesOf(30) loads as 30 lines.
QByteArray LinesOf(int Count)
{
  QByteArray Text;
  for (int I = 1; I <= Count; ++I)
    Text += "line " + QByteArray::number(I) + "\n";
  return Text;
}

// A shown control with recorded drawing: every text 10 high, bands 15.
class Control : public ::testing::Test {
protected:
  void SetUp() override
  {
    List.Canvas.CharHeight = [](const TFont&) { return 10; };
    // The two bands take 30 of the 230, and the 200 left hold 20 rows of 10.
    List.resize(300, 232); // a 230-high page: 20 rows of text
    List.show();
    Settle();
  }

  // Qt queues repaints, so List.Paints does not move until the events are processed. Call this
  // before taking a count, or a paint left over from setup is counted as well.
  void Settle() { QApplication::processEvents(); }

  // Loads the file named, itself or from what was read ahead of it, as
  // the window does for the file it was started with.
  void LoadFile(bool Ahead)
  {
    if (!Ahead)
      return List.LoadFile();
    // Reads whatever name the control holds now, so SetFileName has to come first.
    TReadAhead Read(List.FileName());
    List.LoadFile(Read);
  }

  QString Load(const QString& Name, const QByteArray& Text)
  {
    const QString Path = Dir.Write(Name, Text);
    List.SetFileName(Path);
    List.LoadFile();
    Settle();
    return Path;
  }

  // What a failed load has to leave alone. The file name is not in it, because the tests change
  // that themselves before loading.
  struct TState {
    int Lines, Page, PageCount;
    QString HeaderText;
    bool LayoutValid;
    bool operator==(const TState&) const = default;
  };
  TState State() const
  {
    // Filled by position: Page and PageCount are both int, so swapping them would still compile.
    return {List.LineCount(), List.Page(), List.PageCount(), List.Header().Text(), List.FLayoutValid};
  }

  // Declared before List and so destroyed after it: the directory outlasts the control.
  TTempDir Dir;
  TTestSourceList List;
};

TEST_F(Control, NewControlShowsOnePageWithBandsAndNoText)
{
  EXPECT_EQ(List.PageCount(), 1);
  EXPECT_EQ(List.Page(), 1);
  const QStringList Texts = List.PageTexts(1);
  // An assertion that stops the test, since the lines below index into the list.
  ASSERT_EQ(Texts.size(), 3) << Texts.join('\n').toStdString();
  EXPECT_TRUE(Texts[1].contains("\"Page 1/1\""));
  EXPECT_TRUE(Texts[2].contains("\"Printed "));
}

TEST_F(Control, LoadingPaintsTheFileAndKeepsThePageInRange)
{
  const QString Path = Load("long.pas", LinesOf(150));
  EXPECT_GT(List.Paints, 0);
  EXPECT_EQ(List.Header().Text(), Path);
  const int Pages = List.PageCount();
  ASSERT_GE(Pages, 7);
  List.SetPage(7);
  // 150 lines at 20 a page make 8 pages, so page 7 exists; 25 lines make 2, and page 7 has to fall
  // back to page 2.
  Load("short.pas", LinesOf(25));
  EXPECT_LT(List.PageCount(), 7);
  EXPECT_EQ(List.Page(), List.PageCount()) << "the shorter file shows its last page";
}

TEST_F(Control, ReloadingTheSameFileReadsItAgain)
{
  const QString Path = Load("same.pas", LinesOf(3));
  // The name stays the same and only the content changes, so a load skipped for an unchanged name
  // would still show 3 lines.
  Dir.Write("same.pas", LinesOf(30));
  const int Before = List.Paints;
  List.LoadFile();
  Settle();
  EXPECT_EQ(List.LineCount(), 30);
  EXPECT_GT(List.Paints, Before);
}

TEST_F(Control, ShrinkingTheWindowClampsThePage)
{
  Load("long.pas", LinesOf(100));
  List.SetPage(List.PageCount());
  // From 5 pages to one: at this height well over 100 rows fit, and page 5 no longer exists.
  List.resize(300, 2000);
  Settle();
  EXPECT_EQ(List.PageCount(), 1);
  EXPECT_EQ(List.Page(), 1);
}

TEST_F(Control, LineNumberToggleRepaintsOnlyOnChangeAndKeepsTheLayout)
{
  Load("long.pas", LinesOf(100));
  List.SetPage(3);
  Settle();
  const auto Layout = std::tuple(List.PageCount(), List.FLinesPerPage, List.Page());
  const bool Shown = List.ShowLineNumbers();

  int Before = List.Paints;
  // Sets the value it already has, which must not cost a paint.
  List.SetShowLineNumbers(Shown);
  Settle();
  EXPECT_EQ(List.Paints, Before);

  List.SetShowLineNumbers(!Shown);
  Settle();
  EXPECT_GT(List.Paints, Before);
  List.SetShowLineNumbers(Shown);
  Settle();
  EXPECT_EQ(std::tuple(List.PageCount(), List.FLinesPerPage, List.Page()), Layout);
}

TEST_F(Control, BandPropertiesRepaintOnlyWhenTheyChange)
{
  Settle();
  int Before = List.Paints;
  List.Header().SetText(List.Header().Text());
  List.Footer().SetColor(List.Footer().Color());
  Settle();
  EXPECT_EQ(List.Paints, Before);
  List.Header().SetText(QStringLiteral("other"));
  Settle();
  EXPECT_GT(List.Paints, Before);
  // Counted afresh, or the header's repaint above would satisfy the next check.
  Before = List.Paints;
  List.Footer().SetFont(List.Footer().Font());
  Settle();
  EXPECT_GT(List.Paints, Before) << "assigning a font always repaints";
}

TEST_F(Control, FontChangeLaysOutAtOnce)
{
  Load("long.pas", LinesOf(100));
  const int Pages = List.PageCount();
  List.Canvas.CharHeight = [](const TFont& F) { return F.Size == 14 ? 20 : 10; };
  TFont Font = List.Font();
  Font.Size = 14;
  List.SetFont(Font);
  // No Settle before this: the new layout must be there when SetFont returns, not after the next
  // event.
  EXPECT_EQ(List.FLineHeight, 20);
  EXPECT_GT(List.PageCount(), Pages);
}

TEST_F(Control, WheelAndKeysPageThroughTheScrollBar)
{
  Load("long.pas", LinesOf(100));
  const auto Key = [&](Qt::Key Code) {
    QKeyEvent Press(QEvent::KeyPress, Code, Qt::NoModifier);
    // sendEvent delivers before it returns, so the page can be checked straight away.
    QApplication::sendEvent(&List, &Press);
  };
  Key(Qt::Key_End);
  EXPECT_EQ(List.Page(), List.PageCount());
  Key(Qt::Key_PageUp);
  EXPECT_EQ(List.Page(), List.PageCount() - 1);
  Key(Qt::Key_Home);
  EXPECT_EQ(List.Page(), 1);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(List.Page(), 2);
  // An angle delta of -120 is one wheel notch down, expected to turn one page.
  QWheelEvent Down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(&List, &Down);
  EXPECT_EQ(List.Page(), 3);
}

TEST_F(Control, MissingFileOrDirectoryShowsTheBoxAndChangesNothing)
{
  Load("kept.pas", LinesOf(40));
  List.SetPage(2);
  const TState Before = State();
  for (const bool Ahead : {false, true})
    for (const auto& [Name, Said] :
         {std::pair{Dir.Path("missing.pas"),
                    "File not found.\n" + Dir.Path("missing.pas") + ": No such file or directory"},
          std::pair{QString(), QStringLiteral("File not found.")},
          std::pair{Dir.Path("."), "File not found.\n" + Dir.Path(".") + ": Is a directory"}}) {
      // Setting the name alone must not touch the header or the page, as the comparison with
      // Before also covers this step.
      List.SetFileName(Name);
      const std::optional<TSeenBox> Box = AnswerMessageBox([&] { LoadFile(Ahead); });
      ASSERT_TRUE(Box) << Name.toStdString() << (Ahead ? " read ahead" : "");
      EXPECT_EQ(Box->Title, "Error");
      EXPECT_EQ(Box->Text, Said);
      EXPECT_EQ(Box->Icon, QMessageBox::Critical);
      EXPECT_EQ(Box->ButtonCount, 1);
      EXPECT_EQ(State(), Before);
    }
}

TEST_F(Control, UnreadableAndSpecialFilesFailWithoutChangingAnything)
{
  Load("kept.pas", LinesOf(40));
  List.SetPage(2);
  const TState Before = State();

  const QString Fifo = Dir.Path("pipe");
  // A plain open of a FIFO for reading waits for a writer. None comes here, so a load that tried
  // it would hang the test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  struct TCase {
    QString Path;
    QString Message;
  };
  std::vector<TCase> Cases = {
    {Fifo, "Cannot open file " + Fifo + ": not a regular file"},
    {"/dev/zero", "Cannot open file /dev/zero: not a regular file"},
    // A regular file whose read fails.
    {"/proc/self/mem", "Cannot open file /proc/self/mem: Input/output error"},
  };
  // Root may read a file whatever its mode, so the case would load instead of failing.
  if (::geteuid() != 0) {
    const QString Locked = Dir.Write("locked.pas", "x");
    ::chmod(QFile::encodeName(Locked).constData(), 0);
    Cases.push_back({Locked, "Cannot open file " + Locked + ": Permission denied"});
  }
  for (const bool Ahead : {false, true})
    for (const TCase& Case : Cases) {
      SCOPED_TRACE(Case.Path.toStdString() + (Ahead ? " read ahead" : ""));
      List.SetFileName(Case.Path);
      try {
        LoadFile(Ahead);
        // Reached only when nothing was thrown. These failures arrive as exceptions, where a
        // missing file gives a message box.
        ADD_FAILURE() << "loaded";
      } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), Case.Message);
      }
      EXPECT_EQ(State(), Before);
    }
}

// What was read ahead is shown only for the file it was read from.
TEST_F(Control, ReadAheadOfTheFileToLoad)
{
  const QString First = Dir.Write("first.pas", LinesOf(40));
  const QString Second = Dir.Write("second.pas", LinesOf(3));
  TReadAhead Read(First);
  List.SetFileName(Second);
  // Read holds the 40 lines of the first file while the control is set to the second; 3 lines show
  // that the mismatch was noticed.
  List.LoadFile(Read);
  EXPECT_EQ(List.ShownFileName(), Second);
  EXPECT_EQ(List.LineCount(), 3);
  List.SetFileName(First);
  // The same object again, now with its own file: the mismatched use before must not have spoiled
  // it.
  List.LoadFile(Read);
  EXPECT_EQ(List.ShownFileName(), First);
  EXPECT_EQ(List.LineCount(), 40);
}

} // namespace

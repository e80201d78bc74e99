/*
 * Drives the main window through opening, browsing and exporting a project of several files, and
 * checks the file list, the file on view and the side panel. Each test of the fixture starts with
 * one file open, so that a change, or the lack of one, can be seen against it. Opening a project
 * starts a walk that runs apart from the window; its results and message boxes arrive only once
 * the event loop turns, so tests call AwaitWalk before they look. Dialogs are replaced by
 * functions or answered by helpers set up beforehand, since a modal dialog would hold up the test.
 */
#include "shell/ExportDialog.h"
#include "shell/MainForm.h"
#include "shell/ProjectPanel.h"
#include "shell/ProjectTree.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/SettingsDir.h"
#include "view/SourceList.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// A copy of what a message box said, as the box itself is gone by the time the test checks it.
struct TBoxSeen {
  QString Text;
  QString Details;
  QMessageBox::Icon Icon;
};

class ProjectWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    Form.show();
    QApplication::processEvents();
    // The file that is open before each test. Tests compare with it to see that nothing was
    // replaced, and its lack of routines serves the panel's empty case.
    Kept = Settings.Write("kept.pas", "begin\nend.\n");
    Form.OpenDialog1 = [this] { return QStringList{Kept}; };
    Form.SpeedButton1Click();
  }

  // A folder under the test's own, with Files written in it.
  QString Folder(const QString& Name, const QStringList& Files)
  {
    const QString Path = Settings.Path(Name);
    EXPECT_TRUE(QDir().mkpath(Path));
    for (const QString& File : Files) {
      // A file such as "sub/c.pp" needs its own folder made first.
      EXPECT_TRUE(QDir().mkpath(QFileInfo(Path + u'/' + File).path()));
      Settings.Write(Name + u'/' + File, "unit " + QFileInfo(File).baseName().toUtf8() + ";\nend.\n");
    }
    return Path;
  }

  // Waits for the walk, answering each message box it brings.
  std::vector<TBoxSeen> AwaitWalk()
  {
    std::vector<TBoxSeen> Boxes;
    // In place before the event loop turns: a box opens inside the wait below and holds it up
    // until its button is clicked.
    const TModalAnswerer<QMessageBox> Answerer([&](QMessageBox& Box) {
      Boxes.push_back({Box.text(), Box.detailedText(), Box.icon()});
      Box.button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form.OpeningProject(); }, 10000));
    // Lets events still queued at the end of the walk take effect before the caller looks at the
    // window.
    QApplication::processEvents();
    return Boxes;
  }

  // The header over the text carries the full path of the file on view, so it serves to tell which
  // one that is.
  QString Shown() const { return Form.SourceList1->Header().Text(); }

  // Members are destroyed in reverse order, so the form goes before the folder it works with.
  TSettingsDir Settings;
  QString Kept;
  TMainForm Form{nullptr, "project-window-test"};
};

// The walk is the command line's: units in path order, other files left
// out, and what cannot be read named in one message however many there
// are; the window shows the first unit, and the panel.
TEST_F(ProjectWindow, OpensAFolderAsTheCommandLineWalksIt)
{
  // InText is how many reasons the message itself lists. It stops at 8, so 12 broken links show 8
  // in the text, while the details hold all 12.
  const struct {
    const char* Name;
    QStringList Units;
    int BrokenLinks;
    QStringList Order;
    QString Said;
    int InText;
  } Cases[] = {
    {"units in folders", {"b.pas", "a.pas", "sub/c.pp", "sub/deeper/d.inc", "z.dpr"}, 0,
     {"a.pas", "b.pas", "sub/c.pp", "sub/deeper/d.inc", "z.dpr"}, "", 0},
    {"two broken links", {"a.pas", "b.lpr"}, 2, {"a.pas", "b.lpr"},
     "2 of the entries cannot be read; the project opens without them.", 2},
    {"many broken links", {"a.pas"}, 12, {"a.pas"}, "12 of the entries cannot be read", 8},
  };
  for (const auto& [Name, Units, BrokenLinks, Order, Said, InText] : Cases) {
    SCOPED_TRACE(Name);
    const QString Path = Folder(QString::fromLatin1(Name), Units);
    Settings.Write(QString::fromLatin1(Name) + "/notes.txt", "not a unit");
    // The links point to a file that is never made. Two-digit numbers, broken00 to broken11, keep
    // their names in counting order when sorted.
    for (int Link = 0; Link < BrokenLinks; ++Link)
      ASSERT_TRUE(QFile::link(Path + "/missing", Path + QStringLiteral("/broken%1.pas").arg(QString::number(Link).rightJustified(2, u'0'))));
    // The result of the walk can arrive only through the event loop, which does not turn between
    // here and AwaitWalk. The old file must therefore still be on view after OpenProject returns.
    const QString Before = Shown();
    Form.OpenProject({Path});
    EXPECT_TRUE(Form.OpeningProject());
    EXPECT_EQ(Shown(), Before) << "the walk runs apart: the window goes on meanwhile";
    EXPECT_FALSE(Form.ProjectPanel1->isHidden()) << "the panel says what is being read";
    const std::vector<TBoxSeen> Boxes = AwaitWalk();

    QStringList Expected;
    for (const QString& Unit : Order)
      Expected << Path + u'/' + Unit;
    EXPECT_EQ(Form.ProjectFiles->Files(), Expected);
    EXPECT_EQ(Shown(), Expected[0]);
    EXPECT_EQ(Form.ProjectFiles->Shown(), 0);
    EXPECT_FALSE(Form.ProjectPanel1->isHidden());
    if (Said.isEmpty()) {
      EXPECT_TRUE(Boxes.empty());
      continue;
    }
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Warning);
    EXPECT_TRUE(Boxes[0].Text.startsWith(Said)) << Boxes[0].Text.toStdString();
    EXPECT_EQ(Boxes[0].Text.count("it is a link to a missing file"), InText) << Boxes[0].Text.toStdString();
    if (BrokenLinks > InText) {
      // Twelve lines are parted by eleven line breaks.
      EXPECT_EQ(Boxes[0].Details.count(u'\n'), BrokenLinks - 1) << "every one in the details";
    }
  }
}

// A walk that finds nothing to show says why and changes nothing.
TEST_F(ProjectWindow, NothingToOpenChangesNothing)
{
  const QString Empty = Folder("empty", {});
  Settings.Write("empty/readme.txt", "no units");
  const QString Missing = Settings.Path("missing");
  // With a missing path and an empty folder together, the message must begin with the missing
  // path, the first thing that went wrong.
  for (const auto& [Arguments, Said] :
       {std::pair{QStringList{Empty}, "Nothing was opened.\nNo Pascal units in folder " + Empty},
        std::pair{QStringList{Missing, Empty}, "Nothing was opened.\nFile not found: " + Missing}}) {
    Form.OpenProject(Arguments);
    const std::vector<TBoxSeen> Boxes = AwaitWalk();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(Boxes[0].Text.startsWith(Said)) << Boxes[0].Text.toStdString();
    EXPECT_EQ(Boxes[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(Shown(), Kept);
    EXPECT_EQ(Form.ProjectFiles->Files(), QStringList{Kept});
    EXPECT_TRUE(Form.ProjectPanel1->isHidden()) << "the panel as it was";
  }
}

// Ctrl+PgDn and Ctrl+PgUp show the next and previous file of the panel's
// list, and stop at either end.
TEST_F(ProjectWindow, ControlPageKeysShowTheNextAndPreviousFile)
{
  const QString Path = Folder("keys", {"a.pas", "b.pas", "sub/c.pas"});
  Form.OpenProject({Path});
  AwaitWalk();
  Form.activateWindow();
  // Shortcuts work only in the active window, and the key press is sent to the text view, so both
  // are set up before the first key.
  QApplication::setActiveWindow(&Form);
  Form.SourceList1->setFocus();
  // Starts from a.pas, the file shown after the walk. The repeated press at each end must leave
  // the file as it is and not wrap round to the other end.
  const struct {
    Qt::Key Key;
    const char* Shown;
  } Steps[] = {{Qt::Key_PageDown, "b.pas"}, {Qt::Key_PageDown, "sub/c.pas"}, {Qt::Key_PageDown, "sub/c.pas"},
               {Qt::Key_PageUp, "b.pas"},   {Qt::Key_PageUp, "a.pas"},       {Qt::Key_PageUp, "a.pas"}};
  for (const auto& [Key, File] : Steps) {
    QTest::keyClick(Form.SourceList1, Key, Qt::ControlModifier);
    EXPECT_EQ(Shown(), Path + u'/' + QString::fromLatin1(File));
    // The list's mark has to move along with the file on view.
    EXPECT_EQ(Form.ProjectFiles->Files()[Form.ProjectFiles->Shown()], Shown());
  }
  EXPECT_EQ(Form.NextFileAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+PgDown")));
  EXPECT_EQ(Form.OpenFolderAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));
}

// Open Folder, the open dialog with several files and a dropped folder
// each open a project.
TEST_F(ProjectWindow, EveryWayInOpensAProject)
{
  const QString Path = Folder("ways", {"a.pas", "b.pas", "sub/c.pas"});
  const QStringList All{Path + "/a.pas", Path + "/b.pas", Path + "/sub/c.pas"};
  const struct {
    const char* Name;
    std::function<void()> Open;
    QStringList Files;
  } Ways[] = {
    {"Open Folder",
     [&] {
       Form.FolderDialog = [&] { return std::optional<QString>(Path); };
       Form.OpenFolderAction->trigger();
     },
     All},
    {"Open with two files",
     [&] {
       Form.OpenDialog1 = [&] { return QStringList{All[2], All[0]}; };
       Form.OpenAction->trigger();
     },
     {All[2], All[0]}},
    {"a dropped folder",
     [&] {
       QMimeData Data;
       Data.setUrls({QUrl::fromLocalFile(Path)});
       // The enter event has to come first, as Qt hands a drop to the widget that took the drag.
       QDragEnterEvent Enter(QPoint(20, 100), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
       QApplication::sendEvent(&Form, &Enter);
       QDropEvent Drop(QPointF(20, 100), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
       QApplication::sendEvent(&Form, &Drop);
     },
     All},
  };
  for (const auto& [Name, Open, Files] : Ways) {
    SCOPED_TRACE(Name);
    // Goes back to one file and a hidden panel before each way, so that what the previous way
    // opened cannot pass for the result of this one.
    Form.OpenDialog1 = [this] { return QStringList{Kept}; };
    Form.SpeedButton1Click();
    Form.ProjectPanel1->hide();
    Open();
    AwaitWalk();
    EXPECT_EQ(Form.ProjectFiles->Files(), Files);
    EXPECT_EQ(Shown(), Files[0]);
    EXPECT_FALSE(Form.ProjectPanel1->isHidden());
  }
  // An empty optional is how the folder dialog says that it was cancelled.
  Form.FolderDialog = [] { return std::optional<QString>(); };
  Form.OpenFolderAction->trigger();
  EXPECT_FALSE(Form.OpeningProject()) << "cancelled: nothing to walk";
}

// Export PDF offers the whole project, as the command line names it, once
// a folder is open; a file opened alone is the file again.
TEST_F(ProjectWindow, ExportOffersTheProjectOpen)
{
  const QString Path = Folder("export", {"a.pas", "sub/b.pas"});
  std::vector<std::pair<bool, QStringList>> Offered;
  // Notes what the export dialog would export and cancels it, so no file is written.
  const TModalAnswerer<TExportDialog> Answerer([&](TExportDialog& Dialog) {
    Offered.emplace_back(Dialog.WholeProject(), Dialog.Choices().Inputs);
    Dialog.reject();
  });
  Form.OpenProject({Path});
  AwaitWalk();
  Form.ExportAction->trigger();
  Form.SpeedButton1Click();
  Form.ExportAction->trigger();
  ASSERT_EQ(Offered.size(), 2u);
  EXPECT_TRUE(Offered[0].first);
  // The input is the folder itself and not the two files found in it.
  EXPECT_EQ(Offered[0].second, QStringList{Path});
  EXPECT_FALSE(Offered[1].first);
  EXPECT_EQ(Offered[1].second, QStringList{Kept});
}

// A file opened while a project is walked stays: the walk's files do not
// replace it.
TEST_F(ProjectWindow, AFileOpenedDuringTheWalkStays)
{
  const QString Path = Folder("late", {"a.pas", "b.pas"});
  Form.OpenProject({Path});
  // No event is handled between the two calls, so the walk cannot have delivered its files yet
  // when the single file is opened.
  Form.SpeedButton1Click();
  EXPECT_FALSE(Form.OpeningProject());
  // Gives a late result of the walk time to arrive. Checking at once would pass even if it
  // replaced the file afterwards.
  QTest::qWait(100);
  EXPECT_EQ(Shown(), Kept);
  EXPECT_EQ(Form.ProjectFiles->Files(), QStringList{Kept});
}

// Clicking a file shows it; clicking a routine shows its page and marks
// its heading; the routines nest as they do in the file.
TEST_F(ProjectWindow, PanelClicksShowFilesAndRoutines)
{
  const QString Path = Folder("clicks", {"a.pas"});
  ASSERT_TRUE(QFile::copy(PRENTALO_TESTS_DIR "/data/Routines.pas", Path + "/routines.pas"));
  Form.OpenProject({Path});
  AwaitWalk();
  TProjectPanel& Panel = *Form.ProjectPanel1;
  // The copied file sorts after a.pas and so has number 1.
  const QModelIndex Second = Form.ProjectFiles->IndexOfFile(1);
  // The view must have scrolled to the item before its rectangle is used, or the click might land
  // outside the visible part.
  Panel.FileView->scrollTo(Second);
  QTest::mouseClick(Panel.FileView->viewport(), Qt::LeftButton, {}, Panel.FileView->visualRect(Second).center());
  EXPECT_EQ(Shown(), Path + "/routines.pas");
  EXPECT_TRUE(Form.ProjectFiles->IndexOfFile(1).data(Qt::FontRole).value<QFont>().bold());

  // The routines are listed some time after the file is shown, so the test waits for the first
  // row.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Panel.RoutineView->model()->rowCount() > 0; }, 5000));
  QAbstractItemModel* Routines = Panel.RoutineView->model();
  QModelIndex Area;
  // The position among the top items is not fixed here, so the routine is looked up by its text.
  // The nested ones are then the first child at each level.
  for (int Row = 0; Row < Routines->rowCount(); ++Row)
    if (Routines->index(Row, 0).data().toString() == "TShape.Area")
      Area = Routines->index(Row, 0);
  ASSERT_TRUE(Area.isValid());
  const QModelIndex Side = Routines->index(0, 0, Area);
  EXPECT_EQ(Side.data().toString(), "Side");
  EXPECT_EQ(Routines->index(0, 0, Side).data().toString(), "Deeper");

  Form.SourceList1->SetPage(1);
  const QModelIndex Deeper = Routines->index(0, 0, Side);
  Panel.RoutineView->scrollTo(Deeper);
  QTest::mouseClick(Panel.RoutineView->viewport(), Qt::LeftButton, {},
                    Panel.RoutineView->visualRect(Deeper).center());
  ASSERT_GT(Form.SourceList1->PageOfLine(62), 1);
  EXPECT_EQ(Form.SourceList1->Page(), Form.SourceList1->PageOfLine(62));
  const QImage Page = Form.SourceList1->grab().toImage();
  // Looks for one pixel of exactly the marker's colour in a picture of the view and stops at the
  // first found.
  bool Marked = false;
  for (int Y = 0; Y < Page.height() && !Marked; ++Y)
    for (int X = 0; X < Page.width() && !Marked; ++X)
      Marked = Page.pixel(X, Y) == qRgb(255, 235, 90);
  EXPECT_TRUE(Marked) << "the heading is marked as Go to Routine marks it";
}

// With one file open the panel lists its routines; a file without any
// says so.
TEST_F(ProjectWindow, OneFileShowsItsRoutines)
{
  Form.ProjectPanelAction->trigger();
  TProjectPanel& Panel = *Form.ProjectPanel1;
  // An empty list could also mean that the file has not been read yet, so the wait is for the text
  // saying that there are no routines.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Panel.RoutineStatus->text() == "No routines in this file"; }, 5000));
  EXPECT_FALSE(Panel.RoutineStatus->isHidden());
  Form.OpenDialog1 = [] { return QStringList{PRENTALO_TESTS_DIR "/data/Routines.pas"}; };
  Form.SpeedButton1Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Panel.RoutineView->model()->rowCount() > 0; }, 5000));
  EXPECT_TRUE(Panel.RoutineStatus->isHidden());
  EXPECT_EQ(Form.ProjectFiles->FileCount(), 1);
  EXPECT_EQ(Form.ProjectFiles->Shown(), 0);
}

TEST(ProjectPanelSetting, IsKeptInTheViewSettings)
{
  TSettingsDir Settings;
  // Both values are tried, so a setting that is ignored in favour of a fixed default fails one of
  // the two rounds.
  for (const bool Shown : {true, false}) {
    {
      TMainForm Form(nullptr, "panel-test");
      Form.show();
      // The action toggles, so it is triggered only when the panel is not yet as wanted. In the
      // second round the form starts from what the first one saved.
      if (Form.ProjectPanelAction->isChecked() != Shown)
        Form.ProjectPanelAction->trigger();
      Form.close();
    }
    // The first form is closed and destroyed by now, so the file is read after it has saved. The
    // second form below then has only that file to take the panel's state from.
    EXPECT_EQ(QSettings(Settings.File("panel-test"), QSettings::IniFormat).value("View/ProjectPanel").toString(),
              Shown ? "True" : "False");
    TMainForm Form(nullptr, "panel-test");
    Form.show();
    EXPECT_EQ(Form.ProjectPanel1->isHidden(), !Shown);
    EXPECT_EQ(Form.ProjectPanelAction->isChecked(), Shown);
    Form.close();
  }
}

} // namespace

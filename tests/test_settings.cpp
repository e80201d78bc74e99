/*
 * Checks how a window's bounds and maximised state pass between a form and its settings file, and
 * how the text of a bound becomes an integer. The window tests share one fixture: Store writes a
 * raw section, LoadAppPosition applies it to Form, and the test compares the geometry. In the
 * other direction SaveAppPosition writes and Stored reads the text back. Each settings key names a
 * file of its own, which lets a test run many cases without one seeing another's values.
 */
#include "platform/Exceptions.h"
#include "platform/RegIniFile.h"
#include "shell/ReposApp.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/SettingsDir.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <climits>
#include <gtest/gtest.h>

namespace {

TEST(StrToIntDef, FollowsThePlatformRules)
{
  // The default of -1 marks refused text. Leading blanks, a sign and the prefixes $, x and 0x are
  // taken, while a trailing blank, a tab or a prefix without digits is refused. 2147483648 is one
  // past INT_MAX and gives the default; $80000000 does too, rather than wrapping round to INT_MIN.
  const std::pair<const char*, int> Cases[] = {
    {"42", 42},   {"  42", 42},  {"-7", -7},   {"+7", 7},       {"$10", 16},         {"x10", 16},
    {"0x10", 16}, {"0X1f", 31},  {"$ff", 255}, {"-$10", -16},   {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
    {"abc", -1},  {"", -1},      {" ", -1},    {"42 ", -1},     {"4 2", -1},         {"2147483648", -1},
    {"-2147483649", -1}, {"$80000000", -1}, {"0x", -1}, {"$", -1}, {"1e3", -1},   {"\t42", -1},
    {"99999999999999999999", -1}};
  for (const auto& [Text, Expected] : Cases)
    EXPECT_EQ(StrToIntDef(QString::fromLatin1(Text), -1), Expected) << '"' << Text << '"';
}

// A plain window standing for the main form, placed at known bounds.
class WindowPosition : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Must equal the section name that Store and Stored use.
    Form.setObjectName("MainForm");
    Form.setGeometry(Start);
  }

  // Replaces the whole file, so keys from an earlier call are gone. A failed ASSERT leaves only
  // this helper, and the test goes on.
  void Store(const QByteArray& Section, const QString& Key = "viewer")
  {
    QFile File(Settings.File(Key));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("[MainForm]\n" + Section);
  }
  QString Stored(const char* Name) const
  {
    QSettings File(Settings.File("viewer"), QSettings::IniFormat);
    return File.value(QStringLiteral("MainForm/") + Name).toString();
  }

  // Members are built in this order and destroyed in reverse: the settings folder is there before
  // RePos, and Form outlives the pointer RePos was given.
  const QRect Start{50, 60, 300, 200};
  TSettingsDir Settings;
  QWidget Form;
  TRePosApp RePos{&Form, "viewer"};
};

TEST_F(WindowPosition, FirstRunKeepsTheWindowAndSavesItsBounds)
{
  RePos.LoadAppPosition();
  EXPECT_EQ(Form.geometry(), Start);
  EXPECT_FALSE(Form.isMaximized());
  RePos.SaveAppPosition();
  EXPECT_EQ(Stored("WindowState"), "False");
  EXPECT_EQ(Stored("Left"), "50");
  EXPECT_EQ(Stored("Top"), "60");
  EXPECT_EQ(Stored("Width"), "300");
  EXPECT_EQ(Stored("Height"), "200");
}

TEST_F(WindowPosition, StoredBoundsComeBack)
{
  // The quotes keep the blanks before 42, which the INI reader would strip. $10 is 16 and 0x100 is
  // 256.
  Store("Left=\"  42\"\nTop=$10\nWidth=0x100\nHeight=222\nWindowState=False\n");
  RePos.LoadAppPosition();
  EXPECT_EQ(Form.geometry(), QRect(42, 16, 256, 222));
}

TEST_F(WindowPosition, TextThatIsNoNumberKeepsThatBound)
{
  // Three bounds fail in different ways, by letters, overflow and emptiness, and each keeps its
  // value from SetUp; Height is still applied.
  Store("Left=abc\nTop=99999999999\nWidth=\nHeight=150\n");
  RePos.LoadAppPosition();
  EXPECT_EQ(Form.geometry(), QRect(50, 60, 300, 150));
}

TEST_F(WindowPosition, MaximisedOnlyForTrueInAnyCase)
{
  // Quoted, so that the settings file keeps the leading blank.
  const std::pair<const char*, bool> Cases[] = {{"True", true},   {"TRUE", true},   {"true", true},
                                                {"\" True\"", false}, {"False", false}, {"yes", false}};
  int Run = 0;
  for (const auto& [State, Maximised] : Cases) {
    const QString Key = QStringLiteral("viewer-%1").arg(++Run);
    Store(QByteArray("WindowState=") + State + "\n", Key);
    // Starts from the opposite state, so a load that does nothing fails the case.
    Form.setWindowState(Maximised ? Qt::WindowNoState : Qt::WindowMaximized);
    TRePosApp(&Form, Key).LoadAppPosition();
    EXPECT_EQ(Form.isMaximized(), Maximised) << State;
  }
}

TEST_F(WindowPosition, SavingMaximisedKeepsTheBoundsStoredBefore)
{
  Store("Left=10\nTop=20\nWidth=300\nHeight=200\nWindowState=False\n");
  Form.setWindowState(Qt::WindowMaximized);
  RePos.SaveAppPosition();
  EXPECT_EQ(Stored("WindowState"), "True");
  // SetUp placed the form at 50, so 10 can only be the value stored before.
  EXPECT_EQ(Stored("Left"), "10");
  EXPECT_EQ(Stored("Width"), "300");
}

TEST_F(WindowPosition, ValueOfAnotherTypeStopsTheLoad)
{
  // QSettings reads an unquoted comma as a list, which is no single value to convert.
  Store("Left=1, 2\nTop=5\nWidth=100\nHeight=100\n");
  try {
    RePos.LoadAppPosition();
    ADD_FAILURE() << "loaded";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Invalid data type for 'Left'");
  }
  EXPECT_EQ(Form.geometry(), Start) << "no bound applied";

  Store("Left=5\nTop=6\nWidth=100\nHeight=101\nWindowState=@Rect(1 2 3 4)\n", "typed");
  EXPECT_THROW(TRePosApp(&Form, "typed").LoadAppPosition(), Exception);
  EXPECT_EQ(Form.geometry(), QRect(5, 6, 100, 101)) << "bounds applied before the state";
  EXPECT_FALSE(Form.isMaximized());
}

TEST_F(WindowPosition, BoundsOffEveryScreenComeBackIntoView)
{
  Store("Left=5000\nTop=-4000\nWidth=300\nHeight=200\n");
  RePos.LoadAppPosition();
  const QRect Screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(Screen.contains(Form.geometry())) << Form.geometry().x() << "," << Form.geometry().y();
  EXPECT_EQ(Form.size(), QSize(300, 200));
}

// Partly off an edge, larger than the screen, a pixel too wide: moved on
// and shrunk to fit, never more than that.
TEST_F(WindowPosition, BoundsComeBackWhollyOnTheScreen)
{
  // QRect::right() is left + width - 1. With an area from 0 to 799, the first case starts at 700
  // and has to come back to 500, where 300 pixels end on 799.
  const QRect Area = QGuiApplication::primaryScreen()->availableGeometry();
  const std::pair<QRect, QRect> Cases[] = {
    {QRect(Area.right() - 99, 60, 300, 200), QRect(Area.right() - 299, 60, 300, 200)},
    {QRect(50, Area.top() - 50, 300, 200), QRect(50, Area.top(), 300, 200)},
    {QRect(Area.left() - 10, Area.bottom() - 10, 300, 200), QRect(Area.left(), Area.bottom() - 199, 300, 200)},
    {QRect(Area.left() + 10, Area.top() + 10, 5000, 5000), Area},
    {QRect(Area.left() - 10, Area.top() + 20, Area.width() + 1, 100),
     QRect(Area.left(), Area.top() + 20, Area.width(), 100)}};
  int Run = 0;
  for (const auto& [Stored, Expected] : Cases) {
    const QString Key = QStringLiteral("viewer-%1").arg(++Run);
    Store(QStringLiteral("Left=%1\nTop=%2\nWidth=%3\nHeight=%4\n")
            .arg(Stored.left())
            .arg(Stored.top())
            .arg(Stored.width())
            .arg(Stored.height())
            .toLatin1(),
          Key);
    TRePosApp(&Form, Key).LoadAppPosition();
    EXPECT_EQ(Form.geometry(), Expected) << "case " << Run;
  }
}

TEST_F(WindowPosition, EachExecutableNameKeepsItsOwnSettings)
{
  TRePosApp Other(&Form, "other-viewer");
  RePos.SaveAppPosition();
  Form.setGeometry(70, 80, 310, 210);
  Other.SaveAppPosition();
  // Moves the form away from both stored places, so each load has to move it.
  Form.setGeometry(Start);
  Other.LoadAppPosition();
  EXPECT_EQ(Form.geometry(), QRect(70, 80, 310, 210));
  RePos.LoadAppPosition();
  EXPECT_EQ(Form.geometry(), Start);
}

TEST_F(WindowPosition, UnwritableFolderFailsTheSave)
{
  const QString Blocker = Settings.Write("file-not-folder", "x");
  // The path runs through a regular file, so no folder can be made there. setPath affects only
  // QSettings objects created later, hence the call before the save.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Blocker + "/settings");
  try {
    RePos.SaveAppPosition();
    ADD_FAILURE() << "saved";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(),
              "Failed to set data for 'WindowState'\n" + Blocker + "/settings/viewer.conf: Not a directory");
  }
}

} // namespace

/*
 * Drives the main window and the about box as a user would, through clicks, key presses, drops and
 * closing, and checks what is shown, loaded and saved. Dialogs are either replaced by functions
 * set on the form or opened for real and answered by a TModalAnswerer, which has to exist before
 * the action because a modal dialog holds up the call that opens it. AnswerMessageBox runs an
 * action and returns the message box it brought up, or nothing. Windows save their settings under
 * the name given to their constructor, in a folder that TSettingsDir provides.
 */
#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "shell/About.h"
#include "shell/MainForm.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/SettingsDir.h"
#include "view/SourceList.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The order of the members matters: the settings folder and the about box are made before the form
// that uses them and destroyed after it.
class MainWindow : public ::testing::Test {
protected:
  // Every test starts with the window on screen and kept.pas loaded. The events are processed
  // after show so that positions and sizes are settled before a test reads them.
  void SetUp() override
  {
    Form.show();
    QApplication::processEvents();
    Kept = Settings.Write("kept.pas", "begin\nend.\n");
    Form.OpenDialog1 = [this] { return QStringList{Kept}; };
    Form.SpeedButton1Click();
  }

  TSettingsDir Settings;
  QString Kept;
  TAboutBox AboutBox;
  TMainForm Form{&AboutBox, "main-window-test"};
};

TEST_F(MainWindow, IsBuiltAsDesigned)
{
  EXPECT_EQ(Form.windowTitle(), "MainForm");
  EXPECT_EQ(Form.SpeedButton1->toolTip(), "Load source code");
  EXPECT_EQ(Form.SpeedButton2->toolTip(), "Send source code to printer.");
  EXPECT_EQ(Form.SpeedButton3->toolTip(), "Change font");
  EXPECT_EQ(Form.SpeedButton4->toolTip(), "Toggle line numbers");
  EXPECT_EQ(Form.SpeedButton4->text(), "1,2");
  EXPECT_FALSE(Form.SpeedButton1->icon().isNull());
  EXPECT_EQ(Form.About1->text(), "&About");
  // Positions are compared rather than fixed, so the buttons' order and the list's place below the
  // panel hold at any font or resolution.
  EXPECT_LT(Form.SpeedButton1->x(), Form.SpeedButton2->x());
  EXPECT_LT(Form.Panel1->geometry().bottom(), Form.SourceList1->geometry().top());

  TSourceList& List = *Form.SourceList1;
  EXPECT_EQ(List.Font().Name, "Courier New");
  EXPECT_EQ(List.Font().Size, 8);
  EXPECT_TRUE(List.ShowLineNumbers());
  EXPECT_EQ(List.Header().Font().Name, "Arial");
  EXPECT_EQ(List.Header().Font().Size, 10);
  EXPECT_EQ(List.Header().Font().Style, fsBold);
  EXPECT_EQ(List.Header().Color(), 8454143);
  EXPECT_EQ(List.Footer().Color(), clSilver);
}

TEST_F(MainWindow, OpenLoadsTheChosenFileAndCancelChangesNothing)
{
  // The newline after "end." ends the second line and does not begin a third.
  EXPECT_EQ(Form.SourceList1->Header().Text(), Kept);
  EXPECT_EQ(Form.SourceList1->LineCount(), 2);

  // An empty list is what a cancelled dialog returns.
  Form.OpenDialog1 = [] { return QStringList(); };
  Form.SpeedButton1Click();
  EXPECT_EQ(Form.SourceList1->Header().Text(), Kept);
  EXPECT_EQ(Form.SourceList1->FileName(), Kept);
}

TEST_F(MainWindow, TypedMissingNameShowsTheBoxAndKeepsTheView)
{
  const QString Missing = Settings.Path("typo.pas");
  Form.OpenDialog1 = [&] { return QStringList{Missing}; };
  const std::optional<TSeenBox> Box = AnswerMessageBox([&] { Form.SpeedButton1Click(); });
  ASSERT_TRUE(Box);
  EXPECT_EQ(Box->Text, "File not found.\n" + Missing + ": No such file or directory");
  EXPECT_EQ(Form.SourceList1->Header().Text(), Kept);
  EXPECT_EQ(Form.SourceList1->LineCount(), 2);
  // FileName already holds the name that was asked for, although the load failed; the header and
  // the lines still belong to kept.pas.
  EXPECT_EQ(Form.SourceList1->FileName(), Missing);
}

// Typed in the real dialog too, as the designed one returns it: the load
// says the file is not found.
TEST_F(MainWindow, RealOpenDialogReturnsATypedMissingName)
{
  // A new form is needed because SetUp replaced the dialog of the fixture's form.
  TMainForm Fresh(&AboutBox, "main-window-test");
  const QString Missing = Settings.Path("typo.pas");
  const TModalAnswerer<QFileDialog> Answerer([&](QFileDialog& Dialog) {
    // This is the object name of the name field in Qt's own file dialog, so the lookup depends on
    // that dialog being used and not the desktop's.
    auto* Name = Dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(Name);
    Name->setText(Missing);
    QTest::keyClick(Name, Qt::Key_Return);
  });
  // One click brings up two modal windows in turn: Answerer fills in the file dialog, then the
  // failed load shows the message box that is caught here.
  const std::optional<TSeenBox> Box = AnswerMessageBox([&] { Fresh.SpeedButton1Click(); });
  ASSERT_TRUE(Box);
  EXPECT_TRUE(Box->Text.startsWith("File not found.")) << Box->Text.toStdString();
}

TEST_F(MainWindow, RealOpenDialogOffersPascalFilesFirst)
{
  TMainForm Fresh(&AboutBox, "main-window-test");
  QStringList Filters;
  const TModalAnswerer<QFileDialog> Answerer([&](QFileDialog& Dialog) {
    Filters = Dialog.nameFilters();
    Dialog.reject();
  });
  Fresh.SpeedButton1Click();
  EXPECT_EQ(Filters, (QStringList{"Pascal sourcecode files (*.pas)", "All files (*)"}));
  // "Header" is the band's text before a file has been loaded.
  EXPECT_EQ(Fresh.SourceList1->Header().Text(), "Header") << "cancelled: nothing loaded";
}

TEST_F(MainWindow, FontDialogSetsTheSourceFontAndCancelKeepsIt)
{
  TFont Seen;
  // The replacement gets the current font and returns the chosen one, or an empty optional for
  // cancel. The size goes from 8 to 12, and the cancelled second call leaves it at 12.
  Form.FontDialog = [&](const TFont& Current) {
    Seen = Current;
    TFont Chosen = Current;
    Chosen.Size = 12;
    return std::optional<TFont>(Chosen);
  };
  Form.SpeedButton3Click();
  EXPECT_EQ(Seen.Size, 8) << "the dialog starts from the source font";
  EXPECT_EQ(Form.SourceList1->Font().Size, 12);

  Form.FontDialog = [](const TFont&) { return std::optional<TFont>(); };
  Form.SpeedButton3Click();
  EXPECT_EQ(Form.SourceList1->Font().Size, 12);
}

// The real dialog opens at the face the source font is drawn in, and OK
// without a change gives the font back as it was, by name too.
TEST_F(MainWindow, FontDialogAcceptedUnchangedKeepsTheFont)
{
  struct TCase {
    const char* Name;
    int Size;
    TFontStyles Style;
  };
  // A family that is not installed is drawn in a substitute face. The dialog then shows the
  // substitute's name, while the list must keep the name it was given, as with "No Such Family".
  const TCase Cases[] = {{"Courier New", 7, 0},
                         {"Courier New", 10, fsBold},
                         {"DejaVu Sans Mono", 9, 0},
                         {"Liberation Mono", 12, fsItalic},
                         {"Liberation Sans", 11, fsBold | fsItalic | fsUnderline | fsStrikeOut},
                         {"No Such Family", 8, 0}};
  for (const auto& [Name, Size, Style] : Cases) {
    TFont Start = Form.SourceList1->Font();
    Start.Name = Name;
    Start.Size = Size;
    Start.Style = Style;
    Form.SourceList1->SetFont(Start);
    // Declared inside the loop so that a round whose dialog never opened fails instead of passing
    // on the font of the round before.
    std::optional<TFont> Shown;
    const TModalAnswerer<QFontDialog> Answerer([&](QFontDialog& Dialog) {
      // A QFont has no colour, so the colour is taken from the starting font.
      Shown = QFontToFont(Dialog.currentFont(), Start.Color);
      Dialog.accept();
    });
    Form.SpeedButton3Click();
    ASSERT_TRUE(Shown) << Name;
    // The expected family is asked of Qt rather than written down, so the test does not depend on
    // which fonts are installed.
    EXPECT_EQ(Shown->Name, QFontInfo(FontToQFont(Start)).family()) << Name;
    EXPECT_EQ(Shown->Size, Size) << Name;
    EXPECT_EQ(int(Shown->Style), int(Style)) << Name;
    EXPECT_EQ(Form.SourceList1->Font().Name, Start.Name) << Name;
    EXPECT_TRUE(Form.SourceList1->Font() == Start) << Name;
  }
}

// Another size of the face shown keeps the name it was asked for by.
TEST_F(MainWindow, FontDialogSizeChangeKeepsTheName)
{
  const TFont Start = Form.SourceList1->Font();
  const TModalAnswerer<QFontDialog> Answerer([&](QFontDialog& Dialog) {
    // The dialog's font may name the substitute face. Only its size is changed, so Start with size
    // 14 is the whole expected result, name included.
    QFont Bigger = Dialog.currentFont();
    Bigger.setPointSize(14);
    Dialog.setCurrentFont(Bigger);
    Dialog.accept();
  });
  Form.SpeedButton3Click();
  TFont Expected = Start;
  Expected.Size = 14;
  EXPECT_EQ(Form.SourceList1->Font().Name, "Courier New");
  EXPECT_TRUE(Form.SourceList1->Font() == Expected);
}

TEST_F(MainWindow, LineNumberButtonToggles)
{
  // Line numbers are shown at the start, so the first click hides them and the second brings them
  // back.
  Form.SpeedButton4->click();
  EXPECT_FALSE(Form.SourceList1->ShowLineNumbers());
  Form.SpeedButton4->click();
  EXPECT_TRUE(Form.SourceList1->ShowLineNumbers());
}

TEST_F(MainWindow, PrintButtonOpensThePrintDialog)
{
  int Shown = 0;
  const TModalAnswerer<QPrintDialog> Answerer([&](QPrintDialog& Dialog) {
    // Counted so that a dialog opened twice is noticed as well as one not opened; rejecting it
    // keeps anything from being printed.
    ++Shown;
    Dialog.reject();
  });
  Form.SpeedButton2->click();
  EXPECT_EQ(Shown, 1);
}

TEST_F(MainWindow, DroppedFileIsLoaded)
{
  const QString Dropped = Settings.Write("dropped.pas", "a\nb\nc\n");
  // Both events only point to this data, so it has to live until the drop has been handled.
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile(Dropped)});
  QDragEnterEvent Enter(QPoint(20, 100), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Form, &Enter);
  // A window gets a drop only after accepting the drag that enters it, so a refusal here makes the
  // rest pointless.
  ASSERT_TRUE(Enter.isAccepted());
  QDropEvent Drop(QPointF(20, 100), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Form, &Drop);
  EXPECT_EQ(Form.SourceList1->Header().Text(), Dropped);
  EXPECT_EQ(Form.SourceList1->LineCount(), 3);
}

TEST_F(MainWindow, AboutBoxClosesOnOkButNotOnEscape)
{
  bool StayedOnEscape = false;
  QString Title;
  const TModalAnswerer<TAboutBox> Answerer([&](TAboutBox& Box) {
    Title = Box.windowTitle();
    // A QDialog normally closes on Escape, so the box has to keep the key from doing that.
    // Visibility is read before OK is clicked, while the box is still open.
    QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&Box, &Escape);
    StayedOnEscape = Box.isVisible();
    EXPECT_TRUE(Box.OKButton->isDefault());
    Box.OKButton->click();
  });
  Form.About1->trigger();
  EXPECT_EQ(Title, "About");
  EXPECT_TRUE(StayedOnEscape);
  EXPECT_FALSE(AboutBox.isVisible());
  EXPECT_EQ(AboutBox.ProductName->text(), "Prentalo");
  EXPECT_EQ(AboutBox.Version->text(), "Version 1.0");
  EXPECT_EQ(AboutBox.Comments->text(), "Delphi & Pascal sourcecode printing program.");
}

// With no about box passed in, the form makes its own. The menu entry is chosen twice to show that
// it works after the first box has been closed, and each box must be answered or trigger would not
// return.
TEST(AboutBox, IsMadeWhenFirstChosenWithoutOne)
{
  TSettingsDir Settings;
  TMainForm Form(nullptr, "main-window-test");
  int Shown = 0;
  const TModalAnswerer<TAboutBox> Answerer([&](TAboutBox& Box) {
    ++Shown;
    Box.OKButton->click();
  });
  Form.About1->trigger();
  Form.About1->trigger();
  EXPECT_EQ(Shown, 2);
}

TEST(AboutBox, IsLaidOutAsDesigned)
{
  TAboutBox Box;
  // The design sizes are for 120 dpi. At 96 dpi a designed 342 becomes 342 * 96 / 120 = 273.6,
  // rounded to 274.
  const auto Scaled = [&](int Designed) { return qRound(Designed * Box.logicalDpiY() / 120.0); };
  EXPECT_EQ(Box.Comments->geometry(), QRect(Scaled(342), Scaled(120), Scaled(165), Scaled(32)));
  // The comment text wraps, so the height it needs at its actual width is compared with the height
  // it has.
  EXPECT_LE(Box.Comments->heightForWidth(Box.Comments->width()), Box.Comments->height()) << "no line cut off";
  EXPECT_LE(Box.Copyright->geometry().bottom(), Box.Comments->geometry().top());
  EXPECT_EQ(Box.Panel1->geometry(), QRect(Scaled(10), Scaled(10), Scaled(539), Scaled(275)));

  // An outer lowered bevel (dark above and left, light below and right)
  // around an inner raised one (the other way round).
  const QImage Panel = Box.Panel1->grab().toImage();
  const int Right = Panel.width() - 1, Bottom = Panel.height() - 1;
  // Samples are taken 5 pixels along each edge, clear of the corners where the light and dark
  // lines meet. Pixel 0 belongs to the outer bevel and pixel 1 to the inner one.
  const auto Gray = [&](int X, int Y) { return qGray(Panel.pixel(X, Y)); };
  EXPECT_LT(Gray(0, 5), Gray(1, 5));
  EXPECT_LT(Gray(5, 0), Gray(5, 1));
  EXPECT_GT(Gray(Right, 5), Gray(Right - 1, 5));
  EXPECT_GT(Gray(5, Bottom), Gray(5, Bottom - 1));
}

TEST(AboutBox, SamplePictureNeedsNoTemporaryFolder)
{
  TTempDir Dir;
  const QByteArray Saved = qgetenv("TMPDIR");
  // The path leads through a plain file, so no folder can exist there or be created, and anything
  // that needs a temporary file must fail.
  qputenv("TMPDIR", (Dir.Write("file", "x") + "/not-a-folder").toLocal8Bit());
  std::unique_ptr<TAboutBox> Box;
  const std::optional<TSeenBox> Seen = AnswerMessageBox([&] { Box = std::make_unique<TAboutBox>(); });
  qputenv("TMPDIR", Saved);
  // The message is evaluated only when the check fails, which is when Seen holds a box to read.
  EXPECT_FALSE(Seen) << Seen->Text.toStdString();
  const QImage Picture = Box->ProgramIcon->pixmap().toImage();
  // Counts clearly reddish pixels. Black, white and gray have equal red and green and give 0,
  // while a maroon of 128, 0, 0 gives 128 and is counted.
  int Maroon = 0;
  for (int Y = 0; Y < Picture.height(); ++Y)
    for (int X = 0; X < Picture.width(); ++X)
      Maroon += qRed(Picture.pixel(X, Y)) - qGreen(Picture.pixel(X, Y)) >= 50 ? 1 : 0;
  EXPECT_GT(Maroon, 20) << "the sample's line numbers are drawn";
}

TEST_F(MainWindow, FailedSaveIsShownAndTheWindowClosesAllTheSame)
{
  const QString Blocker = Settings.Write("file-not-folder", "x");
  // The settings folder would lie under a plain file, so it cannot be created and saving fails.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Blocker + "/settings");
  const std::optional<TSeenBox> Box = AnswerMessageBox([&] { Form.close(); });
  ASSERT_TRUE(Box);
  EXPECT_EQ(Box->Text,
            "Failed to set data for 'WindowState'\n" + Blocker + "/settings/main-window-test.conf: Not a directory");
  EXPECT_FALSE(Form.isVisible());
}

// The window's messages keep their words, and say under them which file
// and why, in the system's words.
TEST_F(MainWindow, MessagesNameTheFileAndTheReason)
{
  const QString Blocker = Settings.Write("file-not-folder", "x");
  const QString Folder = Settings.Path("folder");
  // A folder that has the settings file's own name makes opening that file fail with a different
  // reason than a blocked path does.
  ASSERT_TRUE(QDir().mkpath(Folder + "/main-window-test.conf"));
  // Returns an action instead of acting at once, because the path holds for the whole program and
  // must be set just before its own case runs. Place is copied since the string passed in is gone
  // by then. FormClose is called directly, so the window stays open for the next case.
  const auto SaveUnder = [&](const QString& Place) {
    return [this, Place] {
      QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Place);
      Form.FormClose();
    };
  };
  const struct {
    const char* Name;
    std::function<void()> Action;
    QString Designed, File, Reason;
  } Cases[] = {
    {"a recent file gone", [&] { Form.OpenRecent(Settings.Path("gone.pas")); }, "File not found.",
     Settings.Path("gone.pas"), "No such file or directory"},
    {"a recent file under a file", [&] { Form.OpenRecent(Blocker + "/x.pas"); }, "File not found.", Blocker + "/x.pas",
     "Not a directory"},
    {"settings under a file", SaveUnder(Blocker + "/settings"), "Failed to set data for 'WindowState'",
     Blocker + "/settings/main-window-test.conf", "Not a directory"},
    {"settings file a folder", SaveUnder(Folder), "Failed to set data for 'WindowState'",
     Folder + "/main-window-test.conf", "Is a directory"},
  };
  for (const auto& [Name, Action, Designed, File, Reason] : Cases) {
    const std::optional<TSeenBox> Box = AnswerMessageBox(Action);
    ASSERT_TRUE(Box) << Name;
    // For the first case this gives "File not found.", then on a new line the path of gone.pas, a
    // colon and the system's reason.
    EXPECT_EQ(Box->Text, Designed + "\n" + File + ": " + Reason) << Name;
    EXPECT_EQ(Box->Icon, QMessageBox::Critical) << Name;
  }
}

TEST_F(MainWindow, ClosingSavesTheBounds)
{
  Form.close();
  QSettings Saved(Settings.File("main-window-test"), QSettings::IniFormat);
  EXPECT_EQ(Saved.value("MainForm/WindowState").toString(), "False");
  EXPECT_EQ(Saved.value("MainForm/Width").toString(), QString::number(Form.geometry().width()));
}

// The window is never smaller than a page with both bands and a few rows:
// saved bounds below that (negative, zero, tiny) give that size, others
// come back as saved.
TEST(MainWindowBounds, SavedBoundsBelowTheLeastGiveTheLeast)
{
  TSettingsDir Settings;
  // Width and height are limited separately: "narrow" gets the least width but keeps its height of
  // 400. Each name is also the window's name, which gives every case its own settings file.
  const struct {
    const char* Name;
    int Width, Height;
  } Cases[] = {{"negative", -40, -40}, {"negative height", 520, -40}, {"zero", 0, 0},     {"one", 1, 1},
               {"tiny", 60, 46},      {"narrow", 30, 400},          {"normal", 501, 301}, {"large", 700, 520}};
  for (const auto& [Name, Width, Height] : Cases) {
    QFile File(Settings.File(Name));
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(QStringLiteral("[MainForm]\nLeft=60\nTop=80\nWidth=%1\nHeight=%2\nWindowState=False\n")
                 .arg(Width)
                 .arg(Height)
                 .toLatin1());
    // Closed before the form is made, so that the form finds the complete file.
    File.close();
    TMainForm Form(nullptr, Name);
    Form.show();
    QApplication::processEvents();
    const QSize Least = Form.minimumSize();
    EXPECT_EQ(Form.size(), QSize(std::max(Width, Least.width()), std::max(Height, Least.height()))) << Name;

    // At its least size the window must still show four rows and the whole row of buttons, and
    // asking for 1 x 1 must not make it smaller.
    Form.resize(Least);
    QApplication::processEvents();
    TSourceList& List = *Form.SourceList1;
    List.FirstLineOfPage(1);
    EXPECT_GE(List.LinesPerPage(), 4) << Name << ": " << Least.width() << " x " << Least.height();
    EXPECT_LE(Form.WrapButton->geometry().right(), Form.Panel1->width()) << Name << ": the buttons all show";
    Form.resize(1, 1);
    EXPECT_EQ(Form.size(), Least) << Name;
  }
}

// View > Syntax sets how the list reads the text and is kept in [View]:
// Modern for Free Pascal and Delphi, and any other value reads as Classic.
TEST(SyntaxChoice, IsKeptInTheViewSettings)
{
  TSettingsDir Settings;
  const QString File = Settings.File("syntax-test");
  {
    // The window is closed and destroyed at the end of this block, before the stored value is
    // read.
    TMainForm Form(nullptr, "syntax-test");
    Form.show();
    EXPECT_TRUE(Form.ClassicSyntaxAction->isChecked());
    Form.ModernSyntaxAction->trigger();
    EXPECT_EQ(Form.SourceList1->Syntax(), TSyntax::Modern);
    EXPECT_FALSE(Form.ClassicSyntaxAction->isChecked());
    Form.close();
  }
  EXPECT_EQ(QSettings(File, QSettings::IniFormat).value("View/Syntax").toString(), "Modern");
  for (const auto& [Stored, Read] : {std::pair{"Modern", TSyntax::Modern}, std::pair{"Classic", TSyntax::Classic},
                                     std::pair{"Delphi", TSyntax::Classic}, std::pair{"", TSyntax::Classic}}) {
    // The temporary QSettings ends with this statement and writes the value out before the window
    // below reads it. Every round stores its own value, since closing a window saves its choice
    // again.
    QSettings(File, QSettings::IniFormat).setValue("View/Syntax", Stored);
    TMainForm Form(nullptr, "syntax-test");
    Form.show();
    EXPECT_EQ(Form.SourceList1->Syntax(), Read) << Stored;
    EXPECT_EQ(Form.ModernSyntaxAction->isChecked(), Read == TSyntax::Modern) << Stored;
    Form.close();
  }
}

// An exception that leaves a handler is shown and the program goes on.
TEST(Application, ShowsExceptionsFromHandlers)
{
  // Throws on whatever event it receives, so the exception leaves through Qt's event delivery as
  // one from a real handler would.
  class TFailing : public QObject {
  protected:
    bool event(QEvent*) override { throw EFOpenError(QStringLiteral("Cannot open file x.pas")); }
  } Failing;
  QEvent Event(QEvent::User);
  // The exception has to be caught on the way out of sendEvent; otherwise it would end this test
  // instead of appearing in a box.
  const std::optional<TSeenBox> Box = AnswerMessageBox([&] { QApplication::sendEvent(&Failing, &Event); });
  ASSERT_TRUE(Box);
  EXPECT_EQ(Box->Text, "Cannot open file x.pas");
  EXPECT_EQ(Box->Title, "prentalo_tests");
  EXPECT_EQ(Box->Icon, QMessageBox::Critical);
  EXPECT_EQ(Box->ButtonCount, 1);
}

} // namespace

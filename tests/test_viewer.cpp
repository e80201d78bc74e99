#include "pdf/PdfPrinter.h"
#include "platform/QtPrinter.h"
#include "shell/About.h"
#include "shell/FindBar.h"
#include "shell/MainForm.h"
#include "shell/PagesRun.h"
#include "shell/PrintPreview.h"
#include "shell/RoutineChooser.h"
#include "shell/ViewSettings.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/PdfText.h"
#include "tests/support/SettingsDir.h"
#include "tests/support/TempDir.h"
#include "view/SourceList.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>

namespace {

// 600 lines; "needle" on lines 150 and 400, "Needle" nowhere else.
QByteArray LongSource()
{
  QByteArray Text;
  for (int Line = 1; Line <= 600; ++Line)
    Text += Line == 150 || Line == 400 ? "x := needle;\n" : "x := " + QByteArray::number(Line) + ";\n";
  return Text;
}

class Viewer : public ::testing::Test {
protected:
  void SetUp() override
  {
    Form.show();
    QApplication::processEvents();
    Source = Settings.Write("long.pas", LongSource());
    Open(Source);
  }

  void Open(const QString& File)
  {
    Form.OpenDialog1 = [File] { return QStringList{File}; };
    Form.SpeedButton1Click();
    QApplication::processEvents();
  }

  // The lines the page shown begins and ends with (from 1).
  std::pair<int, int> LinesShown() const
  {
    TSourceList& List = *Form.SourceList1;
    const int Page = List.Page();
    const int Next = Page < List.PageCount() ? List.FirstLineOfPage(Page + 1) : List.LineCount();
    return {List.FirstLineOfPage(Page) + 1, Next};
  }

  // Finds and waits for the answer; gives the status said.
  QString Find(bool Forward)
  {
    QSignalSpy Finished(Form.FindBar1, &TFindBar::Finished);
    if (Forward)
      Form.FindNextAction->trigger();
    else
      Form.FindPreviousAction->trigger();
    EXPECT_TRUE(Finished.count() > 0 || Finished.wait(5000));
    return Form.FindBar1->Status->text();
  }

  // The rows of the page that show the mark of a line gone to.
  int MarkedRows() const
  {
    const QImage Page = Form.SourceList1->grab().toImage();
    int Rows = 0;
    for (int Y = 0; Y < Page.height(); ++Y)
      for (int X = 0; X < Page.width(); ++X)
        if (Page.pixel(X, Y) == qRgb(255, 235, 90)) {
          ++Rows;
          break;
        }
    return Rows;
  }

  TSettingsDir Settings;
  QString Source;
  TAboutBox AboutBox;
  TMainForm Form{&AboutBox, "viewer-test"};
};

TEST_F(Viewer, GoToLineShowsThePageHoldingIt)
{
  ASSERT_GT(Form.SourceList1->PageCount(), 3);
  // What was typed, and the line shown: numbers past either end go there.
  for (const auto& [Typed, Line] : {std::pair{300, 300}, {1, 1}, {600, 600}, {151, 151}, {601, 600},
                                   {9999999, 600}, {0, 1}, {-7, 1}, {std::numeric_limits<int>::max(), 600}}) {
    Form.LineDialog = [Typed = Typed](int Count, int) {
      EXPECT_EQ(Count, 600);
      return std::optional<int>(Typed);
    };
    Form.GoToLineAction->trigger();
    const auto [First, Last] = LinesShown();
    EXPECT_LE(First, Line) << Typed;
    EXPECT_GE(Last, Line) << Typed;
  }
  const int Page = Form.SourceList1->Page();
  Form.LineDialog = [](int, int) { return std::optional<int>(); };
  Form.GoToLineAction->trigger();
  EXPECT_EQ(Form.SourceList1->Page(), Page) << "cancel stays";
}

// The line gone to is marked for a moment, then the page is as before.
TEST_F(Viewer, GoToLineMarksTheLineForAMoment)
{
  Form.LineDialog = [](int, int) { return std::optional<int>(321); };
  Form.GoToLineAction->trigger();
  const int Rows = MarkedRows();
  EXPECT_GT(Rows, 0);
  EXPECT_LT(Rows, 2 * QFontMetrics(FontToQFont(Form.SourceList1->Font())).height()) << "one row";
  QTest::qWait(2000);
  EXPECT_EQ(MarkedRows(), 0);
}

// Go to Routine from the keyboard: what is typed filters the list, the
// arrow keys pick, Enter shows the page and marks the heading's line.
TEST_F(Viewer, GoToRoutineShowsThePageOfTheRoutineChosen)
{
  Open(QStringLiteral(PRENTALO_TESTS_DIR "/data/Routines.pas"));
  for (const auto& [Typed, Down, Line] :
       {std::tuple{"deep", 0, 62}, {"GROW", 1, 108}, {"area.side", 0, 60}, {"", 0, 43}}) {
    SCOPED_TRACE(Typed);
    Form.SourceList1->SetPage(Form.SourceList1->PageCount());
    const TModalAnswerer<TRoutineChooser> Answer([Typed = Typed, Down = Down](TRoutineChooser& Chooser) {
      QTest::keyClicks(Chooser.Filter, QString::fromLatin1(Typed));
      for (int I = 0; I < Down; ++I)
        QTest::keyClick(Chooser.Filter, Qt::Key_Down);
      QTest::keyClick(Chooser.Filter, Qt::Key_Return);
    });
    Form.GoToRoutineAction->trigger();
    EXPECT_EQ(Form.SourceList1->Page(), Form.SourceList1->PageOfLine(Line));
    EXPECT_GT(MarkedRows(), 0);
  }
  ASSERT_GT(Form.SourceList1->PageOfLine(62), 1) << "the routines are on pages of their own";

  // Nothing to choose: the chooser says so, and Enter leaves the page.
  for (const auto& [File, Typed, Said] : {std::tuple{Source, "", "No routines in this file"},
                                          {QStringLiteral(PRENTALO_TESTS_DIR "/data/Routines.pas"), "nothing",
                                           "No routine's name holds \"nothing\""}}) {
    Open(File);
    const int Page = Form.SourceList1->Page();
    QString Status;
    const TModalAnswerer<TRoutineChooser> Answer([&, Typed = Typed](TRoutineChooser& Chooser) {
      QTest::keyClicks(Chooser.Filter, QString::fromLatin1(Typed));
      EXPECT_EQ(Chooser.List->model()->rowCount(), 0);
      Status = Chooser.Status->isVisible() ? Chooser.Status->text() : QString();
      QTest::keyClick(Chooser.Filter, Qt::Key_Return);
      QTest::keyClick(Chooser.Filter, Qt::Key_Escape);
    });
    Form.GoToRoutineAction->trigger();
    EXPECT_EQ(Status, QString::fromLatin1(Said));
    EXPECT_EQ(Form.SourceList1->Page(), Page);
  }
}

// Every toolbar command has a menu entry, and the keys the menus show work.
TEST_F(Viewer, MenusListTheShortcutsThatWork)
{
  Form.activateWindow();
  QApplication::setActiveWindow(&Form);
  Form.SourceList1->setFocus();
  const struct {
    QAction* Action;
    const char* Keys;
  } Listed[] = {{Form.OpenAction, "Ctrl+O"},          {Form.PrintAction, "Ctrl+P"},
                {Form.PreviewAction, "Ctrl+Shift+P"}, {Form.QuitAction, "Ctrl+Q"},
                {Form.FindAction, "Ctrl+F"},          {Form.GoToLineAction, "Ctrl+G"},
                {Form.GoToRoutineAction, "Ctrl+R"},   {Form.LineNumbersAction, "Ctrl+L"}};
  for (const auto& [Action, Keys] : Listed)
    EXPECT_EQ(Action->shortcut(), QKeySequence(QString::fromLatin1(Keys))) << Keys;
  for (QAction* Action : {Form.FontAction, Form.LineNumbersAction, Form.WrapAction})
    EXPECT_FALSE(Action->associatedObjects().isEmpty());

  QTest::keyClick(Form.SourceList1, Qt::Key_L, Qt::ControlModifier);
  EXPECT_FALSE(Form.SourceList1->ShowLineNumbers());
  EXPECT_FALSE(Form.SpeedButton4->isChecked()) << "the button shows the state";
  QTest::keyClick(Form.SourceList1, Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(Form.SourceList1->ShowLineNumbers());
  EXPECT_TRUE(Form.SpeedButton4->isChecked());

  Form.TabWidthMenu->actions().at(7)->trigger();
  EXPECT_EQ(Form.SourceList1->TabWidth(), 8);
  EXPECT_EQ(Form.TabWidthBox->value(), 8);

  // Esc closes the find bar with the focus on the page too.
  Form.FindAction->trigger();
  Form.SourceList1->setFocus();
  QTest::keyClick(Form.SourceList1, Qt::Key_Escape);
  EXPECT_FALSE(Form.FindBar1->isVisible());

  QTest::keyClick(Form.SourceList1, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(Form.isVisible());
}

// After a change in the tab width box, the page keys turn pages.
TEST_F(Viewer, PageKeysTurnPagesFromTheTabWidthBox)
{
  EXPECT_GE(Form.TabWidthBox->width(), Form.TabWidthBox->sizeHint().width()) << "\"Tab 16\" fits";
  Form.TabWidthBox->setFocus();
  Form.TabWidthBox->setValue(8);
  const int Page = Form.SourceList1->Page();
  QTest::keyClick(Form.TabWidthBox, Qt::Key_PageDown);
  EXPECT_EQ(Form.SourceList1->Page(), Page + 1);
  EXPECT_EQ(Form.SourceList1->TabWidth(), 8);
  EXPECT_TRUE(Form.SourceList1->hasFocus());
}

TEST_F(Viewer, FindGoesFromMatchToMatchAndWraps)
{
  Form.FindAction->trigger();
  EXPECT_TRUE(Form.FindBar1->isVisible());
  Form.FindBar1->Edit->setText(QStringLiteral("NEEDLE"));
  // The bar says when the search went round an end of the file.
  for (const auto& [Expected, Said] : {std::pair{150, ""}, {400, ""}, {150, "From the start"}}) {
    EXPECT_EQ(Find(true), QString(Said));
    const auto [First, Last] = LinesShown();
    EXPECT_LE(First, Expected);
    EXPECT_GE(Last, Expected);
  }
  EXPECT_EQ(Find(false), QStringLiteral("From the end"));
  EXPECT_GE(LinesShown().second, 400) << "back past the start to the last match";
  EXPECT_LE(LinesShown().first, 400);

  Form.FindBar1->MatchCase->setChecked(true);
  const int Page = Form.SourceList1->Page();
  EXPECT_EQ(Find(true), QStringLiteral("Not found"));
  EXPECT_EQ(Form.SourceList1->Page(), Page);
}

// Closing or opening the find bar and switching wrapping move the rows;
// the line being read stays on the page shown: the match found, or the
// page's first line.
TEST_F(Viewer, BarsAndWrappingKeepTheLineBeingRead)
{
  const auto Shows = [&](int Line) {
    const auto [First, Last] = LinesShown();
    return First <= Line && Line <= Last;
  };
  Form.FindBar1->Open();
  Form.FindBar1->Edit->setText(QStringLiteral("needle"));
  Find(true);
  Find(true);
  ASSERT_TRUE(Shows(400));
  QTest::keyClick(Form.FindBar1->Edit, Qt::Key_Escape);
  EXPECT_FALSE(Form.FindBar1->isVisible());
  EXPECT_TRUE(Shows(400)) << "the match";

  Form.SourceList1->SetPage(Form.SourceList1->PageOfLine(333));
  for (const auto& [What, Change] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
         {"find bar opened", [&] { Form.FindBar1->Open(); }},
         {"wrapping on", [&] { Form.WrapAction->setChecked(true); }},
         {"find bar closed", [&] { Form.FindBar1->Close(); }},
         {"wrapping off", [&] { Form.WrapAction->setChecked(false); }}}) {
    const int Reading = LinesShown().first;
    Change();
    QApplication::processEvents();
    EXPECT_TRUE(Shows(Reading)) << What;
    EXPECT_GT(Reading, 250) << What;
  }
}

// The first and last rows of a picture that hold a pixel Wanted takes.
std::pair<int, int> RowsWith(const QImage& Picture, const std::function<bool(const QColor&)>& Wanted)
{
  int First = -1;
  int Last = -1;
  for (int Y = 0; Y < Picture.height(); ++Y)
    for (int X = 0; X < Picture.width(); ++X)
      if (Wanted(Picture.pixelColor(X, Y))) {
        First = First < 0 ? Y : First;
        Last = Y;
        break;
      }
  return {First, Last};
}

// The first and last rows mostly of Colour, as a band's are: a smoothed
// letter may have any one shade.
std::pair<int, int> BandRows(const QImage& Picture, const QColor& Colour)
{
  int First = -1;
  int Last = -1;
  for (int Y = 0; Y < Picture.height(); ++Y) {
    int Count = 0;
    for (int X = 0; X < Picture.width(); ++X)
      Count += Picture.pixelColor(X, Y) == Colour;
    if (2 * Count > Picture.width()) {
      First = First < 0 ? Y : First;
      Last = Y;
    }
  }
  return {First, Last};
}

// The preview lays the pages out for the printer and draws the one shown
// from its own copy of the text: a file opened in the window meanwhile
// changes nothing in it.
TEST_F(Viewer, PreviewShowsThePrintersPagesFromItsOwnCopy)
{
  int PrinterPages = 0;
  // The paper as the window sets the printer up for it.
  Form.SourceList1->PreparePrinter(::Printer());
  Form.SourceList1->PrintPages(::Printer(), [&](int Count) {
    PrinterPages = Count;
    return std::optional<TPageRange>();
  });
  ASSERT_GT(PrinterPages, 1);
  Form.SourceList1->SetPage(3);
  const int ScreenPages = Form.SourceList1->PageCount();

  QString Title;
  std::vector<int> Pages;
  QImage Fit, Wide;
  TModalAnswerer<TPrintPreview> Answer([&](TPrintPreview& Dialog) {
    Title = Dialog.windowTitle();
    Pages.push_back(Dialog.PageCount());
    Fit = Dialog.Picture();
    Open(Settings.Write("short.pas", "x\n"));
    QTest::keyClick(&Dialog, Qt::Key_End);
    Pages.push_back(Dialog.Page());
    QTest::keyClick(&Dialog, Qt::Key_PageUp);
    Pages.push_back(Dialog.Page());
    QTest::keyClick(&Dialog, Qt::Key_PageDown);
    QTest::keyClick(&Dialog, Qt::Key_PageDown);
    Pages.push_back(Dialog.Page());
    QTest::keyClick(&Dialog, Qt::Key_Home);
    Pages.push_back(Dialog.Page());
    Dialog.SetZoom(TPrintPreview::TZoom::FitWidth);
    Wide = Dialog.Picture();
    Dialog.reject();
  });
  Form.PreviewAction->trigger();
  EXPECT_EQ(Title, QStringLiteral("Print Preview"));
  EXPECT_EQ(Pages, (std::vector<int>{PrinterPages, PrinterPages, PrinterPages - 1, PrinterPages, 1}));
  EXPECT_EQ(Form.SourceList1->LineCount(), 1) << "the window did open the other file";
  Open(Source);
  EXPECT_FALSE(Form.SourceList1->Printing());

  // The page whole, its rows under the header band and over the footer.
  ASSERT_FALSE(Fit.isNull());
  EXPECT_GT(Wide.width(), Fit.width()) << Fit.width() << " x " << Fit.height();
  // The header band is yellow, the gutter's numbers maroon (pink where
  // smoothed), the footer band silver.
  const auto [HeaderTop, HeaderBottom] =
    RowsWith(Wide, [](const QColor& C) { return C.red() > 230 && C.green() > 230 && C.blue() < 160; });
  const auto [FirstRow, LastRow] =
    RowsWith(Wide, [](const QColor& C) { return C.red() - C.green() > 50 && C.red() - C.blue() > 50; });
  const auto [FooterTop, FooterBottom] = BandRows(Wide, QColor(192, 192, 192));
  ASSERT_GE(HeaderTop, 0);
  EXPECT_GT(FirstRow, HeaderBottom);
  EXPECT_LT(LastRow, FooterTop);
  EXPECT_LT(FooterBottom, Wide.height() - 1);
  EXPECT_EQ(Form.SourceList1->PageCount(), ScreenPages) << "the window's own pages are left alone";
}

// Black and white is a choice for paper: the preview shows it and hands it
// back to the window, whose print path follows it; the screen keeps its
// colours.
TEST_F(Viewer, BlackAndWhiteIsForPaperAndThePreviewShowsIt)
{
  const auto Coloured = [](const QColor& C) {
    return std::max({C.red(), C.green(), C.blue()}) - std::min({C.red(), C.green(), C.blue()}) > 6;
  };
  bool ColourFirst = false;
  bool ColourAfter = true;
  TModalAnswerer<TPrintPreview> Answer([&](TPrintPreview& Dialog) {
    ColourFirst = RowsWith(Dialog.Picture(), Coloured).first >= 0;
    for (QToolButton* Button : Dialog.findChildren<QToolButton*>())
      if (Button->text() == QStringLiteral("Black and White"))
        Button->click();
    ColourAfter = RowsWith(Dialog.Picture(), Coloured).first >= 0;
    Dialog.reject();
  });
  Form.PreviewAction->trigger();
  EXPECT_TRUE(ColourFirst);
  EXPECT_FALSE(ColourAfter);
  EXPECT_TRUE(Form.MonochromeAction->isChecked());
  EXPECT_GE(RowsWith(Form.SourceList1->grab().toImage(), Coloured).first, 0) << "the screen keeps its colours";

  TTempDir Dir;
  TPdfPrinter Pdf(Dir.Path("window.pdf"), QPageSize(QPageSize::A4), QStringLiteral("window"));
  Form.SourceList1->PrintPages(Pdf, [](int) { return std::optional<TPageRange>(TPageRange{1, 1}); });
  const std::vector<TPageInk> Ink = RenderPdf(Dir.Path("window.pdf"));
  ASSERT_EQ(Ink.size(), 1u);
  EXPECT_EQ(Ink[0].Coloured, 0);
  EXPECT_LE(Ink[0].FilledRows, 3) << "bands without fill";
}

// The preview's wheel turns pages (a touchpad's small steps add up), and
// scrolls first through a page taller than the view; Ctrl with the wheel,
// plus or minus zooms past Fit width and Fit page, within limits.
TEST_F(Viewer, PreviewWheelTurnsPagesAndControlZooms)
{
  struct TSeen {
    int Page;
    double Zoom;
    int Scrolled;
  };
  std::vector<TSeen> Seen;
  double Fit = 0;
  bool LimitsHold = false;
  TModalAnswerer<TPrintPreview> Answer([&](TPrintPreview& Dialog) {
    Dialog.resize(600, 500);
    Dialog.SetZoom(TPrintPreview::TZoom::FitPage);
    Fit = Dialog.ZoomFactor();
    QWidget* View = Dialog.findChild<QScrollArea*>()->viewport();
    QScrollBar* Bar = Dialog.findChild<QScrollArea*>()->verticalScrollBar();
    const auto Turn = [&](int Delta, Qt::KeyboardModifiers Keys = Qt::NoModifier) {
      QWheelEvent Wheel(QPointF(50, 50), View->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, Delta),
                        Qt::NoButton, Keys, Qt::NoScrollPhase, false);
      QApplication::sendEvent(View, &Wheel);
      QApplication::processEvents();
    };
    const auto Note = [&] { Seen.push_back({Dialog.Page(), Dialog.ZoomFactor() / Fit, Bar->value()}); };
    Turn(-120);
    Note();
    Turn(-60);
    Turn(-60);
    Note();
    Turn(120);
    Note();
    Turn(120, Qt::ControlModifier);
    Note();
    QTest::keyClick(&Dialog, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&Dialog, Qt::Key_Minus, Qt::ControlModifier);
    Note();
    QTest::keyClick(&Dialog, Qt::Key_Equal, Qt::ControlModifier);
    Note();
    QTest::keyClick(&Dialog, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&Dialog, Qt::Key_Minus, Qt::ControlModifier);
    Note();
    Dialog.SetZoom(TPrintPreview::TZoom::FitWidth);
    Turn(-120);
    Note();
    // Zoomed in, a page scrolls to its foot before the next page shows, at
    // its top.
    for (int Step = 0; Step < 3; ++Step)
      Dialog.ZoomBy(1);
    const int Page = Dialog.Page();
    int Turns = 0;
    while (Dialog.Page() == Page && Turns++ < 200)
      Turn(-120);
    EXPECT_GT(Turns, 1) << "it scrolled before it turned";
    Note();
    Turn(120);
    Note();
    for (int Step = 0; Step < 12; ++Step)
      Dialog.ZoomBy(1);
    const bool AtMost = std::abs(Dialog.ZoomFactor() - TPrintPreview::MaxZoom) < 1e-9;
    for (int Step = 0; Step < 24; ++Step)
      Dialog.ZoomBy(-1);
    LimitsHold = AtMost && std::abs(Dialog.ZoomFactor() - TPrintPreview::MinZoom) < 1e-9 &&
                 Dialog.Zoom() == TPrintPreview::TZoom::Scaled;
    Dialog.reject();
  });
  Form.PreviewAction->trigger();
  ASSERT_EQ(Seen.size(), 10u);
  EXPECT_EQ(Seen[0].Page, 2) << "a notch down: the next page";
  EXPECT_EQ(Seen[1].Page, 3) << "two half notches: one page";
  EXPECT_EQ(Seen[2].Page, 2) << "a notch up: the page before";
  EXPECT_EQ(Seen[3].Page, 2) << "Ctrl and the wheel zoom, and leave the page";
  EXPECT_NEAR(Seen[3].Zoom, TPrintPreview::ZoomStep, 1e-9);
  EXPECT_NEAR(Seen[4].Zoom, 1 / TPrintPreview::ZoomStep, 1e-9) << "Ctrl+minus twice";
  EXPECT_NEAR(Seen[5].Zoom, 1, 1e-9) << "Ctrl+= zooms in as Ctrl++ does";
  EXPECT_NEAR(Seen[6].Zoom, 1, 1e-9) << "Ctrl++ typed with Shift, then Ctrl+minus";
  EXPECT_EQ(Seen[7].Page, 2) << "Fit width: the page is taller than the view, and a notch scrolls it";
  EXPECT_GT(Seen[7].Scrolled, 0);
  EXPECT_EQ(Seen[8].Scrolled, 0) << "the next page from its top";
  EXPECT_GT(Seen[9].Scrolled, 0) << "the page before from its foot";
  EXPECT_EQ(Seen[9].Page, Seen[8].Page - 1);
  EXPECT_TRUE(LimitsHold);
}

// Four pages a sheet: the preview turns sheets, each with four pages.
TEST_F(Viewer, PreviewShowsSheetsOfThePagesPerSheetChosen)
{
  ASSERT_GT(Form.SourceList1->PrinterPageCount(::Printer()), 4);
  const int Pages = Form.SourceList1->PrinterPageCount(::Printer());
  Form.PagesPerSheetActions.back()->trigger();
  ASSERT_EQ(Form.SourceList1->PrintPagesPerSheet(), 4);
  int Sheets = 0;
  QImage Sheet;
  TModalAnswerer<TPrintPreview> Answer([&](TPrintPreview& Dialog) {
    Sheets = Dialog.PageCount();
    Dialog.resize(900, 1200);
    Dialog.SetZoom(TPrintPreview::TZoom::FitPage);
    Sheet = Dialog.Picture();
    Dialog.reject();
  });
  Form.PreviewAction->trigger();
  EXPECT_EQ(Sheets, (Pages + 3) / 4);
  // The gutter's maroon numbers in the four quarters of the sheet.
  const auto Maroon = [](const QColor& C) { return C.red() - C.green() > 50 && C.red() - C.blue() > 50; };
  ASSERT_FALSE(Sheet.isNull());
  for (const QRect Quarter : {QRect(0, 0, Sheet.width() / 2, Sheet.height() / 2),
                              QRect(Sheet.width() / 2, 0, Sheet.width() / 2, Sheet.height() / 2),
                              QRect(0, Sheet.height() / 2, Sheet.width() / 2, Sheet.height() / 2),
                              QRect(Sheet.width() / 2, Sheet.height() / 2, Sheet.width() / 2, Sheet.height() / 2)})
    EXPECT_GE(RowsWith(Sheet.copy(Quarter), Maroon).first, 0) << Quarter.x() << "," << Quarter.y();
  Form.PagesPerSheetActions.front()->trigger();
}

TEST_F(Viewer, ViewSettingsLastAndRecentFilesAreKept)
{
  const QString Second = Settings.Write("second.pas", "begin\nend.\n");
  Open(Second);
  Form.TabWidthBox->setValue(8);
  Form.WrapAction->setChecked(true);
  Form.MonochromeAction->setChecked(true);
  Form.SpeedButton4Click();
  TFont Font = Form.SourceList1->Font();
  Font.Size = 11;
  Font.Style = fsBold | fsItalic;
  Form.SourceList1->SetFont(Font);
  Form.close();

  TMainForm Again(&AboutBox, "viewer-test");
  Again.show();
  QApplication::processEvents();
  EXPECT_EQ(Again.SourceList1->TabWidth(), 8);
  EXPECT_EQ(Again.TabWidthBox->value(), 8);
  EXPECT_TRUE(Again.SourceList1->Wrap());
  EXPECT_TRUE(Again.WrapButton->isChecked());
  EXPECT_TRUE(Again.SourceList1->PrintMonochrome());
  EXPECT_FALSE(Again.SourceList1->ShowLineNumbers());
  EXPECT_EQ(Again.SourceList1->Font().Size, 11);
  EXPECT_EQ(Again.SourceList1->Font().Style, fsBold | fsItalic);
  EXPECT_EQ(Again.RecentFiles(), (QStringList{Second, Source}));
  EXPECT_EQ(Again.RecentMenu->actions().size(), 2);

  // A recent file that has gone is said so and leaves the list.
  QFile::remove(Second);
  const std::optional<TSeenBox> Box = AnswerMessageBox([&] { Again.OpenRecent(Second); });
  ASSERT_TRUE(Box);
  EXPECT_EQ(Box->Text, "File not found.\n" + Second + ": No such file or directory");
  EXPECT_EQ(Again.RecentFiles(), QStringList{Source});
  Again.close();
}

TEST(ViewSettings, UnreadableValuesFallBackToTheDefaults)
{
  TSettingsDir Dir;
  {
    QSettings Raw(Dir.File("corrupt"), QSettings::IniFormat);
    Raw.setValue("View/FontName", "  ");
    Raw.setValue("View/FontSize", "huge");
    Raw.setValue("View/FontStyle", "Bold,Shiny");
    Raw.setValue("View/LineNumbers", "perhaps");
    Raw.setValue("View/TabWidth", "99");
    Raw.setValue("View/Wrap", QStringList{"a", "b"});
    Raw.setValue("View/Recent1", "/a.pas");
    Raw.setValue("View/Recent2", "/a.pas");
    Raw.setValue("View/Recent3", "/b.pas");
    Raw.setValue("View/Paper", "A3");
    Raw.setValue("View/Margins", "10,10,60,10");
    Raw.setValue("View/HeaderPath", "sideways");
  }
  TViewSettings Defaults;
  Defaults.Paper = {QStringLiteral("Letter"), {12, 12, 20, 8}, THeaderPath::Name};
  Defaults.Page.SourceFont.Name = "Courier New";
  Defaults.Page.SourceFont.Size = 8;
  Defaults.Page.SourceFont.Style = fsItalic;
  Defaults.Page.ShowLineNumbers = true;
  Defaults.Page.TabWidth = 4;
  Defaults.Page.Wrap = true;
  const TViewSettings Read = ReadViewSettings("corrupt", Defaults);
  EXPECT_EQ(Read.Page.SourceFont, Defaults.Page.SourceFont);
  EXPECT_TRUE(Read.Page.ShowLineNumbers);
  EXPECT_EQ(Read.Page.TabWidth, 4);
  EXPECT_TRUE(Read.Page.Wrap);
  EXPECT_EQ(Read.Recent, (QStringList{"/a.pas", "/b.pas"}));
  // A paper Page Setup does not offer is the printer's own.
  EXPECT_EQ(Read.Paper, (TPaperSetup{QString(), Defaults.Paper.Margins, THeaderPath::Name}));

  // A family that is not installed gives the default; one that is stays.
  for (const auto& [Stored, Expected] : {std::pair{"No Such Face 7", "Courier New"},
                                         std::pair{"DejaVu Sans Mono", "DejaVu Sans Mono"},
                                         std::pair{" Courier New ", "Courier New"}}) {
    {
      QSettings Raw(Dir.File("fonts"), QSettings::IniFormat);
      Raw.setValue("View/FontName", Stored);
    }
    EXPECT_EQ(ReadViewSettings("fonts", Defaults).Page.SourceFont.Name, QString(Expected)) << Stored;
  }

  QStringList Recent;
  for (int I = 1; I <= 10; ++I)
    AddRecent(Recent, QStringLiteral("/%1.pas").arg(I));
  AddRecent(Recent, "/5.pas");
  EXPECT_EQ(Recent, (QStringList{"/5.pas", "/10.pas", "/9.pas", "/8.pas", "/7.pas", "/6.pas", "/4.pas", "/3.pas"}));
}

// Writes Text over File as an editor does, and lets the window read it
// again until Done says it has; gives any message box that came up.
std::optional<TSeenBox> Rewrite(const QString& File, const QByteArray& Text, const std::function<bool()>& Done)
{
  QFile Out(File);
  EXPECT_TRUE(Out.open(QIODevice::WriteOnly | QIODevice::Truncate));
  Out.write(Text);
  Out.close();
  return AnswerMessageBox([&] {
    for (int Wait = 0; Wait < 100 && !Done(); ++Wait) {
      QApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::msleep(20);
    }
  });
}

// A NUL byte ends the text early. The bar over the page names the line the
// text stops after, at each load and each reload, without a box to answer;
// a file without one takes it away.
TEST_F(Viewer, BarSaysWhereANulByteEndsTheText)
{
  const QLabel& Bar = *Form.NoticeBar1;
  EXPECT_FALSE(Bar.isVisibleTo(&Form));
  const QString Cut = Settings.Write("cut.pas", QByteArray("a\nb\0c\nd\n", 8));
  Open(Cut);
  EXPECT_TRUE(Bar.isVisibleTo(&Form));
  EXPECT_EQ(Bar.text(), "Text after line 2 is not shown: it holds a NUL byte.");
  EXPECT_GT(Form.SourceList1->geometry().top(), Bar.geometry().bottom()) << "over the page, not on it";

  const std::optional<TSeenBox> Box = Rewrite(Cut, QByteArray("a\nb\nc\nd\0e\n", 10),
                                              [&] { return Form.SourceList1->LineCount() == 4; });
  EXPECT_FALSE(Box) << Box->Text.toStdString();
  EXPECT_EQ(Form.SourceList1->LineCount(), 4) << "read again";
  EXPECT_EQ(Bar.text(), "Text after line 4 is not shown: it holds a NUL byte.");

  Open(Settings.Write("first.pas", QByteArray("\0a\nb\n", 5)));
  EXPECT_EQ(Bar.text(), "No text is shown: it starts with a NUL byte.");

  Open(Source);
  EXPECT_FALSE(Bar.isVisibleTo(&Form));
  EXPECT_FALSE(AnswerMessageBox([&] { Open(Cut); }));
  EXPECT_TRUE(Bar.isVisibleTo(&Form));
  EXPECT_FALSE(Rewrite(Cut, "a\nb\nc\nd\ne\n", [&] { return Form.SourceList1->LineCount() == 5; }));
  EXPECT_FALSE(Bar.isVisibleTo(&Form)) << "the NUL is gone";
}

// The paper says it too: the preview under its page, the window after a
// print; a file without a NUL has no word in the preview.
TEST_F(Viewer, PreviewAndPrintSayWhereANulByteEndsTheText)
{
  const auto Status = [&] {
    std::optional<QString> Said;
    TModalAnswerer<TPrintPreview> Answer([&](TPrintPreview& Dialog) {
      Said = Dialog.StatusLine().isVisibleTo(&Dialog) ? Dialog.StatusLine().text() : QString();
      Dialog.reject();
    });
    Form.PreviewAction->trigger();
    return Said;
  };
  EXPECT_EQ(Status(), QString());

  Open(Settings.Write("cut.pas", QByteArray("a\nb\nc\0d\n", 8)));
  EXPECT_EQ(Status(), "Text after line 3 is not printed: it holds a NUL byte.");

  TTempDir Dir;
  QSignalSpy Finished(&Form.PagesRun(), &TPagesRun::Finished);
  PrintToFileThroughTheDialog([&] { Form.PrintAction->trigger(); }, Dir.Path("cut.pdf"));
  ASSERT_TRUE(Finished.wait(60000));
  EXPECT_TRUE(ReadPdf(Dir.Path("cut.pdf")).PageText(1).contains("c")) << "printed";
  EXPECT_EQ(Form.NoticeBar1->text(), "Printed, but text after line 3 is not printed: it holds a NUL byte.");
  EXPECT_TRUE(Form.NoticeBar1->isVisibleTo(&Form));
}

// The file shown is read again when it changes, on the same page; when it
// goes away the view keeps it.
TEST_F(Viewer, ChangesOnDiskAreShownOnTheSamePage)
{
  Form.SourceList1->SetPage(2);
  QByteArray Changed = LongSource();
  Changed.replace("x := 1;\n", "x := 1; { changed }\n");
  Changed += "last := 601;\n";
  QFile File(Source);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
  File.write(Changed);
  File.close();
  for (int Wait = 0; Wait < 100 && Form.SourceList1->LineCount() != 601; ++Wait) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
  EXPECT_EQ(Form.SourceList1->LineCount(), 601);
  EXPECT_EQ(Form.SourceList1->Page(), 2);

  QFile::remove(Source);
  for (int Wait = 0; Wait < 30; ++Wait) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
  EXPECT_EQ(Form.SourceList1->LineCount(), 601);
  EXPECT_EQ(Form.SourceList1->ShownFileName(), Source);
}

} // namespace

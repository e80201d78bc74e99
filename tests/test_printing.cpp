/*
 * Checks how a source list is printed: which pages and jobs reach the printer, and that the
 * screen's own layout is back afterwards. Most tests load numbered lines and call PrintPages with
 * a fake printer and a chooser that plays the dialog; the page count is worked out once for the
 * chooser and again after its answer, as the answer may change the paper. Other tests answer the
 * real dialog, partly with a PDF as output that is read back. Fixed text heights make the page
 * counts of the fake printer and the screen predictable.
 */
#include "platform/PrintDialog.h"
#include "platform/QtPrinter.h"
#include "tests/support/FakePrinter.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/PdfText.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSourceList.h"

#include <QApplication>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Each line carries its own number, so a test can tell from a drawn text which row it sees. A
// count of 0 gives an empty text.
QByteArray LinesOf(int Count)
{
  QByteArray Text;
  for (int I = 1; I <= Count; ++I)
    Text += "begin { " + QByteArray::number(I) + " }\n";
  return Text;
}

// Screen and printer both draw text 10 high, so bands are 15 high; a
// 400 x 600 printer page holds 55 rows, the 300 x 230 screen 19.
class Printing : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Both canvases get a fixed height, so that page counts do not depend on the fonts installed.
    for (TRecordingCanvas* Canvas : {&List.Canvas, &Printer.FakeCanvas})
      Canvas->CharHeight = [](const TFont&) { return 10; };
    // Two more each way than the 300 x 230 area that the rows are counted in.
    List.resize(302, 232);
    List.show();
    // Lets the pending show and resize events arrive, so that the tests start from a settled
    // layout.
    QApplication::processEvents();
  }

  void LoadLines(int Count)
  {
    List.LoadText(LinesOf(Count));
    QApplication::processEvents();
  }

  // Prints the list to Pdf through the real dialog; gives the last page it
  // offered.
  int PrintToFileThroughTheDialog(const QString& Pdf)
  {
    // The leading :: picks the helper outside the class. Without it the name would mean this
    // method.
    return ::PrintToFileThroughTheDialog([this] { List.Print(); }, Pdf);
  }

  TPrintChooser Pages(int First, int Last)
  {
    return [=, this](int PageCount) {
      Offered = PageCount;
      return std::optional<TPageRange>(TPageRange{First, Last});
    };
  }

  // The values a print layout would change. Comparing a copy from before with one from after shows
  // whether printing gave the screen its layout back.
  struct TScreen {
    int Page, PageCount, LinesPerPage, LineHeight, BodyTop;
    bool operator==(const TScreen&) const = default;
  };
  TScreen Screen() const
  {
    return {List.Page(), List.PageCount(), List.FLinesPerPage, List.FLineHeight, List.FBodyTop};
  }

  TTempDir Dir;
  TTestSourceList List;
  TFakePrinter Printer;
  int Offered = 0;
};

TEST_F(Printing, QueueGetsOneJobPerChosenPage)
{
  // 240 lines at 55 a page fill four pages and part of a fifth.
  LoadLines(240); // 5 printer pages
  List.PrintPages(Printer, Pages(2, 3));
  EXPECT_EQ(Offered, 5);
  // The bands count all five pages of the text, although only two are printed.
  EXPECT_EQ(Printer.Events, (QStringList{"begin", "Page 2/5", "end", "begin", "Page 3/5", "end"}));
}

TEST_F(Printing, FileGetsOneDocumentWithAllChosenPages)
{
  LoadLines(240);
  Printer.File = true;
  List.PrintPages(Printer, Pages(1, 5));
  // The fake printer notes the page bands when a job ends, so the four page breaks come before all
  // five of them.
  EXPECT_EQ(Printer.Events, (QStringList{"begin", "new page", "new page", "new page", "new page", "Page 1/5",
                                         "Page 2/5", "Page 3/5", "Page 4/5", "Page 5/5", "end"}));
}

TEST_F(Printing, RangeIsClampedToTheLayoutOfThePrinterChosen)
{
  LoadLines(240);
  List.PrintPages(Printer, [&](int) {
    // 600 more units of height hold 60 more rows, 115 a page, and 240 lines then take 3 pages. The
    // range 2 to 9 is cut to 2 to 3 only after this new count.
    Printer.Height = 1200; // the dialog chose longer paper: 3 pages
    return std::optional<TPageRange>(TPageRange{2, 9});
  });
  EXPECT_EQ(Printer.Events, (QStringList{"begin", "Page 2/3", "end", "begin", "Page 3/3", "end"}));

  Printer.Events.clear();
  // The height stays at 1200 from here on, hence still 3 pages. A first page of 0 is raised to 1.
  List.PrintPages(Printer, Pages(0, 1));
  EXPECT_EQ(Printer.Events, (QStringList{"begin", "Page 1/3", "end"}));
  Printer.Events.clear();
  // A range that ends before it starts prints nothing and begins no job.
  List.PrintPages(Printer, Pages(3, 2));
  EXPECT_TRUE(Printer.Events.isEmpty());
}

TEST_F(Printing, AllPagesMeansEveryPageOfThePaperChosenInTheDialog)
{
  LoadLines(240);
  List.PrintPages(Printer, [&](int PageCount) {
    EXPECT_EQ(PageCount, 5);
    // 300 units less leave 25 rows a page, and 240 lines take 10 pages. The answer must not be
    // tied to the 5 pages offered before.
    Printer.Height = 300; // shorter paper: 10 pages
    return std::optional<TPageRange>(TPageRange::All());
  });
  QStringList Expected;
  for (int Page = 1; Page <= 10; ++Page)
    Expected << "begin" << QStringLiteral("Page %1/10").arg(Page) << "end";
  EXPECT_EQ(Printer.Events, Expected);
}

TEST_F(Printing, EmptyFilePrintsOnePageWithBothBands)
{
  // No lines still make one page, not zero.
  LoadLines(0);
  List.PrintPages(Printer, Pages(1, 1));
  ASSERT_EQ(Printer.Events, (QStringList{"begin", "Page 1/1", "end"}));
}

TEST_F(Printing, ScreenComesBackAfterPrintingCancellingAndErrors)
{
  // 160 lines at 19 rows make 9 pages on the screen, at 55 rows 3 on the printer. Page 7 does not
  // exist in the printer's layout, so a layout left behind would show.
  LoadLines(160); // 9 screen pages, 3 printer pages
  List.SetPage(7);
  QApplication::processEvents();
  const TScreen Before = Screen();
  ASSERT_EQ(Before.PageCount, 9);

  List.PrintPages(Printer, Pages(1, 3));
  EXPECT_EQ(Screen(), Before);

  List.PrintPages(Printer, [](int) { return std::optional<TPageRange>(); });
  EXPECT_EQ(Screen(), Before);

  Printer.Events.clear();
  // The jobs printed above have raised this count, so it is reset before the second BeginDoc from
  // here is made to fail.
  Printer.Begun = 0;
  Printer.FailAtBegin = 2;
  EXPECT_THROW(List.PrintPages(Printer, Pages(1, 3)), EPrinter);
  // The page before the failure is complete, and the failed BeginDoc leaves no event.
  EXPECT_EQ(Printer.Events, (QStringList{"begin", "Page 1/3", "end"}));
  EXPECT_EQ(Screen(), Before);

  // And a later paint draws the screen page on the screen.
  List.Canvas.Log.clear();
  List.repaint();
  EXPECT_TRUE(List.Canvas.Texts().join('\n').contains("\"Page 7/9\""));
}

TEST_F(Printing, PaintDuringPrintingDrawsTheScreenPageOnTheScreen)
{
  LoadLines(160);
  List.SetPage(7);
  QApplication::processEvents();
  List.Canvas.Log.clear();
  int Choices = 0;
  List.PrintPages(Printer, [&](int) {
    ++Choices;
    List.repaint();
    // A second job would show up in Printer.Events, which is checked to be empty below.
    List.PrintPages(Printer, Pages(1, 1)); // not re-entered
    return std::optional<TPageRange>();
  });
  EXPECT_EQ(Choices, 1);
  EXPECT_TRUE(Printer.Events.isEmpty());
  EXPECT_TRUE(Printer.FakeCanvas.Log.isEmpty()) << "nothing is drawn on the printer outside a job";
  const QString Screen = List.Canvas.Texts().join('\n');
  EXPECT_TRUE(Screen.contains("\"Page 7/9\"")) << Screen.toStdString();
  // Screen page 7 starts at row 6 * 19 + 1 = 115. At the printer's 55 rows that line would lie on
  // page 3.
  EXPECT_TRUE(Screen.contains("\"{ 115 }\"")) << "the screen's rows, not the printer's";
}

// The real dialog, answered by the test.
TEST_F(Printing, DialogOffersAllPagesAndARangeAndCancelPrintsNothing)
{
  LoadLines(240);
  // Every starting value is the opposite of what is expected below, so the test fails if the
  // dialog is never seen.
  struct {
    int Min = 0, Max = 0, From = 0;
    QAbstractPrintDialog::PrintRange Range = QAbstractPrintDialog::Selection;
    bool PageRange = false, Selection = true, CurrentPage = true, ToFile = false;
  } Seen;
  const TModalAnswerer<QPrintDialog> Answerer([&](QPrintDialog& Dialog) {
    Seen = {Dialog.minPage(),
            Dialog.maxPage(),
            Dialog.fromPage(),
            Dialog.printRange(),
            Dialog.testOption(QAbstractPrintDialog::PrintPageRange),
            Dialog.testOption(QAbstractPrintDialog::PrintSelection),
            Dialog.testOption(QAbstractPrintDialog::PrintCurrentPage),
            Dialog.testOption(QAbstractPrintDialog::PrintToFile)};
    Dialog.reject();
  });
  const TScreen Before = Screen();
  List.Print();
  EXPECT_EQ(Seen.Min, 1);
  // 240 lines and the empty one after the last line break.
  EXPECT_EQ(Seen.Max, 241) << "other paper may hold as little as a line a page";
  EXPECT_EQ(Seen.From, 1);
  EXPECT_EQ(Seen.Range, QAbstractPrintDialog::AllPages);
  EXPECT_TRUE(Seen.PageRange);
  EXPECT_FALSE(Seen.Selection);
  EXPECT_FALSE(Seen.CurrentPage);
  EXPECT_TRUE(Seen.ToFile);
  EXPECT_EQ(Screen(), Before);
}

TEST_F(Printing, DialogAnswersAllPagesAsEveryPageAndARangeAsIs)
{
  QPrinter Device;
  Device.setOutputFileName(Dir.Path("unused.pdf"));
  for (const bool Range : {false, true}) {
    const TModalAnswerer<QPrintDialog> Answerer([&](QPrintDialog& Dialog) {
      // ExecutePrintDialog gets 5 as the pages of the present paper and 20 as the most that other
      // paper could need.
      EXPECT_EQ(Dialog.toPage(), 5) << "the range shows the pages the printer has now";
      if (Range) {
        // These are the names of the controls inside Qt's own dialog.
        auto* Pages = Dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
        auto* From = Dialog.findChild<QSpinBox*>(QStringLiteral("from"));
        auto* To = Dialog.findChild<QSpinBox*>(QStringLiteral("to"));
        ASSERT_TRUE(Pages && From && To);
        Pages->setChecked(true);
        From->setValue(3);
        // A spin box cuts a value to its maximum, so a 7 that comes back shows that the range may
        // go beyond the 5 pages shown.
        To->setValue(7);
      }
      Dialog.accept();
    });
    const std::optional<TPageRange> Chosen = ExecutePrintDialog(Device, 5, 20, nullptr);
    ASSERT_TRUE(Chosen);
    EXPECT_EQ(Chosen->First, Range ? 3 : TPageRange::All().First);
    EXPECT_EQ(Chosen->Last, Range ? 7 : TPageRange::All().Last);
  }
}

TEST_F(Printing, JobIsNamedAfterTheFileShownNotAFailedLoad)
{
  const QString Shown = Dir.Write("shown.pas", "begin end.\n");
  List.SetFileName(Shown);
  List.LoadFile();
  // The name is changed although the load then fails, so the job has to take its name from the
  // text that is shown.
  List.SetFileName(Dir.Path("missing.pas"));
  ASSERT_TRUE(AnswerMessageBox([&] { List.LoadFile(); }));
  QString JobName;
  const TModalAnswerer<QPrintDialog> Answerer([&](QPrintDialog& Dialog) {
    // Read while the dialog is open, so the name must be set before it appears. It is the file's
    // name without its folder.
    JobName = Dialog.printer()->docName();
    Dialog.reject();
  });
  List.Print();
  EXPECT_EQ(JobName, "shown.pas");
}

TEST_F(Printing, PrintToFileInTheDialogWritesOneDocument)
{
  LoadLines(240);
  const QString Pdf = Dir.Path("printed.pdf");
  PrintToFileThroughTheDialog(Pdf);

  const TPdfText Text = ReadPdf(Pdf);
  // The real printer's measures decide the page count, so the test asks only for several pages and
  // for bands that agree with the file.
  ASSERT_GE(Text.Pages, 2);
  for (int Page = 1; Page <= Text.Pages; ++Page)
    EXPECT_TRUE(Text.PageText(Page).contains(QStringLiteral("Page %1/%2").arg(Page).arg(Text.Pages)));
}

// Two pages a sheet: the dialog counts pages, the file gets landscape
// sheets of two, and the printer's paper is upright again afterwards.
TEST_F(Printing, PagesPerSheetPutTwoPagesOnEachTurnedSheet)
{
  LoadLines(240);
  List.SetPrintPagesPerSheet(2);
  const QString Pdf = Dir.Path("two-up.pdf");
  const int DialogPages = PrintToFileThroughTheDialog(Pdf);
  // The leading :: means the program's shared printer, not the fake one of this fixture.
  EXPECT_EQ(::Printer().Device().pageLayout().orientation(), QPageLayout::Portrait);

  const TPdfText Text = ReadPdf(Pdf);
  ASSERT_EQ(DialogPages, 3);
  // Three pages at two a sheet need two sheets, the second half empty.
  ASSERT_EQ(Text.Pages, 2);
  const QStringList Size = Text.PageSize.split(u'x');
  ASSERT_EQ(Size.size(), 2);
  EXPECT_GT(Size[0].toInt(), Size[1].toInt()) << "landscape";
  EXPECT_TRUE(Text.PageText(1).contains(QStringLiteral("Page 1/3")) && Text.PageText(1).contains(QStringLiteral("Page 2/3")));
  EXPECT_TRUE(Text.PageText(2).contains(QStringLiteral("Page 3/3")));
}

// Where a printed document's text lies: the paper's size, then each span's
// page, place and text (the time of printing left out).
QStringList Placed(const QString& Pdf)
{
  // The date text is shortened to one word because two print runs happen at different times.
  const TPdfText Text = ReadPdf(Pdf);
  QStringList Result{Text.PageSize};
  for (const TPdfSpan& Span : Text.Spans)
    Result << QStringLiteral("%1 %2 %3")
                .arg(Span.Page)
                .arg(Span.X, 0, 'f', 1)
                .arg(Span.Text.startsWith(QStringLiteral("Printed ")) ? QStringLiteral("Printed") : Span.Text);
  return Result;
}

// A job leaves nothing of its sheets to the next: one page a sheet after
// two or four comes out as from a printer that never printed.
TEST_F(Printing, OnePageASheetAfterSeveralIsPrintedAsFromAFreshPrinter)
{
  LoadLines(240);
  TQtPrinter Fresh;
  const QString FreshPdf = Dir.Path("fresh.pdf");
  Fresh.Device().setOutputFileName(FreshPdf);
  List.PreparePrinter(Fresh);
  List.PrintPages(Fresh, [](int) { return std::optional<TPageRange>(TPageRange::All()); }, true);
  const QStringList Expected = Placed(FreshPdf);
  // Guards against comparing two nearly empty documents, which would match whatever happened.
  ASSERT_GT(Expected.size(), 10);

  // Each round prints several pages a sheet and then one, so settings left on the shared printer
  // would show in the second file. Going through 2 between the two fours also tests a change from
  // one number to another.
  for (const int Before : {4, 2, 4}) {
    List.SetPrintPagesPerSheet(Before);
    PrintToFileThroughTheDialog(Dir.Path(QStringLiteral("%1-up.pdf").arg(Before)));
    List.SetPrintPagesPerSheet(1);
    const QString Pdf = Dir.Path(QStringLiteral("after-%1-up.pdf").arg(Before));
    PrintToFileThroughTheDialog(Pdf);
    EXPECT_EQ(Placed(Pdf), Expected) << "after " << Before << " pages a sheet";
  }
}

} // namespace

namespace {

// A printer that runs something between the pages of a job, as the
// preview's printer lets the window's events run, and keeps the texts of
// the job's pages.
class TBusyPrinter : public TFakePrinter {
public:
  // Must be set before a job reaches its second page: calling an empty std::function throws.
  std::function<void()> BetweenPages;
  QStringList Texts;

  void NewPage() override
  {
    // The texts are taken before the log is cleared, and the callback comes last, when the new
    // page has begun. Because of the clearing, the base class sees only the last page's band when
    // the job ends.
    Texts << FakeCanvas.Texts();
    FakeCanvas.Log.clear();
    TFakePrinter::NewPage();
    BetweenPages();
  }
  void EndDoc() override
  {
    // No NewPage follows the last page, so its texts are collected here.
    Texts << FakeCanvas.Texts();
    TFakePrinter::EndDoc();
  }
};

// A load, a reload or an option change while a job draws (the preview
// lets them happen) cannot reach the job: it draws its own copy to the end.
TEST_F(Printing, LoadsAndChangesDuringAJobLeaveItsPagesAsTheyBegan)
{
  LoadLines(160);
  TBusyPrinter Busy;
  // SetUp fixes the text height only for the fixture's own canvases.
  Busy.FakeCanvas.CharHeight = [](const TFont&) { return 10; };
  int Changes = 0;
  Busy.BetweenPages = [&] {
    ++Changes;
    // The first change leaves a single line, the second a hundred thousand empty ones. Either
    // would alter the pages still to come if the job read the live text.
    List.LoadText(Changes % 2 ? QByteArray("x\n") : QByteArray(100000, '\n'));
    List.SetWrap(Changes % 2);
    List.SetTabWidth(1 + Changes % 8);
    List.SetShowLineNumbers(Changes % 2);
    QApplication::processEvents();
  };
  List.PrintPages(Busy, [](int) { return std::optional<TPageRange>(TPageRange::All()); }, true);
  // Three pages have two breaks between them, so both changes happened while the job was drawing.
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(Busy.Events, (QStringList{"begin", "new page", "new page", "Page 3/3", "end"}));
  const QString All = Busy.Texts.join('\n');
  // Rows 55 and 56 are the last of page 1 and the first of page 2. Row 56 is drawn after the first
  // change and row 160 after the second.
  for (const QString Text : {"\"Page 1/3\"", "\"Page 2/3\"", "\"{ 1 }\"", "\"{ 55 }\"", "\"{ 56 }\"", "\"{ 160 }\""})
    EXPECT_TRUE(All.contains(Text)) << Text.toStdString();
}

} // namespace

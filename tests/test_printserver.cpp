// End to end against the private print server that scripts/test.sh starts,
// and against a server that takes connections and never answers.
#include "platform/Exceptions.h"
#include "platform/PrintQueue.h"
#include "platform/QtPrinter.h"
#include "platform/ScopeExit.h"
#include "shell/About.h"
#include "shell/MainForm.h"
#include "shell/PagesRun.h"
#include "export/PdfExport.h"
#include "shell/PrintPreview.h"
#include "export/PrintCommand.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/PdfText.h"
#include "tests/support/SettingsDir.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSourceList.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTest>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The stopped-queue test spells this name out in the message it expects, so the two must change
// together.
const QString Queue = QStringLiteral("prentalo-pdf");

// One line of the finished-jobs listing. FinishedJobs fills it by position, so the order of the
// fields is the order of the columns the script prints after the job's number.
struct TJob {
  int Id = 0;
  QString Name;
  int Copies = 0;
  QString State;
};

// Runs a tool to its end, for up to 30 seconds, and returns its standard output. A non-zero exit
// code is recorded as a failure with the tool's error output, but the output is still returned and
// the test goes on.
QString RunTool(const QString& Program, const QStringList& Arguments)
{
  QProcess Process;
  Process.start(Program, Arguments);
  Process.waitForFinished(30000);
  EXPECT_EQ(Process.exitCode(), 0) << Program.toStdString() << ": "
                                   << Process.readAllStandardError().toStdString();
  return QString::fromUtf8(Process.readAllStandardOutput());
}

class PrintServer : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Skipping here, before the body runs, lets the suite pass on a machine without the private
    // server. The folder also gives cups-jobs.sh and Output their place to look.
    ServerDir = qEnvironmentVariable("PRENTALO_CUPS_DIR");
    if (ServerDir.isEmpty())
      GTEST_SKIP() << "no private print server: scripts/test.sh starts one";
  }

  // Asks the server afresh on each call through cups-jobs.sh, which prints a job a line with tabs
  // between number, name, copies and state. A line "7, two-copies.pas, 2, completed", with tabs
  // for the commas, becomes {7, "two-copies.pas", 2, "completed"}.
  std::vector<TJob> FinishedJobs() const
  {
    std::vector<TJob> Jobs;
    const QString Out = RunTool(QStringLiteral(PRENTALO_SOURCE_DIR "/scripts/cups-jobs.sh"), {ServerDir});
    for (const QString& Line : Out.split(u'\n', Qt::SkipEmptyParts)) {
      const QStringList F = Line.split(u'\t');
      // A line with fewer than four fields is dropped, since the indexes below would run past its
      // end.
      if (F.size() >= 4)
        Jobs.push_back({F[0].toInt(), F[1], F[2].toInt(), F[3]});
    }
    // Job numbers rise in the order the jobs were sent, so sorting by them lets a test take
    // Jobs[0] for the first page sent and Jobs[1] for the next.
    std::sort(Jobs.begin(), Jobs.end(), [](const TJob& A, const TJob& B) { return A.Id < B.Id; });
    return Jobs;
  }

  // The finished jobs named Name (the printed file's name), once Count of
  // them are.
  std::vector<TJob> JobsNamed(const QString& Name, std::size_t Count) const
  {
    // The server works apart from the test, so the list is asked for again every 200 ms for up to
    // a minute. The loop asks at least once, and with a Count of 0 it returns after that one
    // question. When time runs out the jobs found so far come back, which is why callers check the
    // size before they index.
    const QDeadlineTimer Deadline(60000);
    std::vector<TJob> Jobs;
    do {
      Jobs = FinishedJobs();
      // The name is the only filter, and the list holds jobs of earlier prints too. Each print
      // whose jobs are counted therefore needs a file name that no other test on this server uses.
      std::erase_if(Jobs, [&](const TJob& Job) { return Job.Name != Name; });
      // More jobs than Count end the wait as well and are returned whole, so a check for the exact
      // size can catch a job too many.
      if (Jobs.size() >= Count)
        break;
      QThread::msleep(200);
    } while (!Deadline.hasExpired());
    return Jobs;
  }

  // Reads back what the queue wrote for a job, found by the number that ends the file name. Job 7
  // matches "*-job_7.pdf" but not a file ending in "-job_17.pdf", as the digits must follow the
  // underscore directly. No match, or more than one, is a failure and gives an empty result, so
  // the caller's own checks fail too instead of crashing.
  TPdfText Output(const TJob& Job) const
  {
    const QStringList Files =
      QDir(ServerDir + "/out").entryList({QStringLiteral("*-job_%1.pdf").arg(Job.Id)}, QDir::Files);
    if (Files.size() != 1) {
      ADD_FAILURE() << "no output for job " << Job.Id;
      return {};
    }
    return ReadPdf(ServerDir + "/out/" + Files.first());
  }

  QString ServerDir;
  TTempDir Dir;
};

QByteArray FivePages()
{
  QByteArray Text = "{ grey comment }\nbegin // red note\n";
  for (int I = 3; I <= 354; ++I)
    Text += "x := " + QByteArray::number(I) + ";\n";
  return Text;
}

TEST_F(PrintServer, EachChosenPageIsAJobWithTheChosenCopies)
{
  TPrintOptions Options;
  Options.Inputs = {Dir.Write("two-copies.pas", FivePages())};
  Options.PrinterName = Queue;
  // Pages 2 to 3 must come out as two jobs, each asking for 2 copies. A single job of two pages,
  // or four jobs of one copy, would fail the checks below.
  Options.Pages = TPageRange{2, 3};
  Options.Copies = 2;
  PrintFile(Options);

  const std::vector<TJob> Jobs = JobsNamed("two-copies.pas", 2);
  ASSERT_EQ(Jobs.size(), 2u);
  for (std::size_t I = 0; I < Jobs.size(); ++I) {
    EXPECT_EQ(Jobs[I].State, "completed");
    EXPECT_EQ(Jobs[I].Copies, 2);
    const TPdfText Pdf = Output(Jobs[I]);
    // The jobs are in the order sent and the range begins at page 2, so Jobs[0] must read "Page
    // 2/5" and Jobs[1] "Page 3/5". The total stays that of the whole file, not of the chosen
    // range.
    const QString Indicator = QStringLiteral("Page %1/5").arg(I + 2);
    EXPECT_TRUE(Pdf.PageText(1).contains(Indicator)) << Pdf.PageText(1).left(300).toStdString();
  }

  // Keywords bold and comments in colour on paper too: page 1.
  Options.Inputs = {Dir.Write("first-page.pas", FivePages())};
  // The comments and the keyword stand on the first two lines of the text, so page 1 is the one to
  // print.
  Options.Pages = TPageRange{1, 1};
  Options.Copies = 1;
  PrintFile(Options);
  // A file name of its own keeps this job from being counted with the two above.
  const std::vector<TJob> First = JobsNamed("first-page.pas", 1);
  ASSERT_EQ(First.size(), 1u);
  const TPdfText Pdf = Output(First[0]);
  const TPdfSpan* Begin = Pdf.Find(1, "begin");
  // Each span is asserted before it is read, so text missing from the page ends the test with a
  // message instead of a null dereference.
  ASSERT_TRUE(Begin);
  EXPECT_TRUE(Begin->Font.contains("Bold")) << Begin->Font.toStdString();
  const TPdfSpan* Comment = Pdf.Find(1, "{ grey comment }");
  ASSERT_TRUE(Comment);
  EXPECT_TRUE(NearColor(Comment->Color, "#808080")) << Comment->Color.toStdString();
  const TPdfSpan* Note = Pdf.Find(1, "// red note");
  ASSERT_TRUE(Note);
  EXPECT_TRUE(NearColor(Note->Color, "#FF0000")) << Note->Color.toStdString();
}

// Several files: a job each, holding all of that file's pages, not a job a
// page.
TEST_F(PrintServer, SeveralFilesAreAJobEach)
{
  // A hundred short lines run over to a second page, while the other file fits on one. A job for
  // each page would thus give two jobs named first-of-two.pas instead of one.
  QByteArray TwoPages;
  for (int I = 1; I <= 100; ++I)
    TwoPages += "x := " + QByteArray::number(I) + ";\n";
  TPrintOptions Options;
  Options.Inputs = {Dir.Write("first-of-two.pas", TwoPages), Dir.Write("second-of-two.pas", "begin end.\n")};
  Options.PrinterName = Queue;
  Options.Copies = 2;
  PrintFile(Options);

  const std::vector<TJob> First = JobsNamed("first-of-two.pas", 1);
  const std::vector<TJob> Second = JobsNamed("second-of-two.pas", 1);
  ASSERT_EQ(First.size(), 1u);
  ASSERT_EQ(Second.size(), 1u);
  EXPECT_EQ(First[0].Copies, 2);
  const TPdfText Pdf = Output(First[0]);
  ASSERT_EQ(Pdf.Pages, 4) << "two pages, twice";
  EXPECT_TRUE(Pdf.PageText(1).contains("Page 1/2"));
  // Page 2 of the output shows that the copies are collated. The four pages come as 1, 2, 1, 2;
  // uncollated they would be 1, 1, 2, 2 and "Page 1/2" would stand here.
  EXPECT_TRUE(Pdf.PageText(2).contains("Page 2/2"));
  EXPECT_TRUE(Output(Second[0]).PageText(1).contains("Page 1/1"));
}

// The window's Print sends the file through the queue as --print does,
// off the GUI thread: a job a page, the pages those of the export.
TEST_F(PrintServer, WindowPrintsThroughTheQueueAsTheCommandLineDoes)
{
  // Declared before the form, so that it is destroyed after it and is still there while the form
  // closes.
  const TSettingsDir Settings;
  TAboutBox AboutBox;
  TMainForm Form(&AboutBox, "window-print-test");
  const QString Source = Dir.Write("window-print.pas", FivePages());
  // The open dialog is a replaceable function: the button's click handler gets this path without
  // any dialog coming up.
  Form.OpenDialog1 = [&] { return QStringList{Source}; };
  Form.SpeedButton1Click();
  // The print dialog is modal and holds up the click further down until it is closed, so the
  // answer has to be in place before the click.
  const TModalAnswerer<QPrintDialog> Answerer([&](QPrintDialog& Dialog) {
    // Qt offers no public access to the widgets inside its print dialog, so they are found by
    // object name. A Qt that names them otherwise breaks the lookups here.
    auto* Printers = Dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_TRUE(Printers);
    Printers->setCurrentIndex(Printers->findText(Queue));
    Dialog.findChild<QRadioButton*>(QStringLiteral("printRange"))->setChecked(true);
    // The end of the range is set before its start. If both boxes begin at 1, the other order
    // would pass through a range from 2 to 1.
    Dialog.findChild<QSpinBox*>(QStringLiteral("to"))->setValue(3);
    Dialog.findChild<QSpinBox*>(QStringLiteral("from"))->setValue(2);
    Dialog.accept();
  });
  // The spy must exist before the click, or a signal sent early would be lost. The wait turns the
  // event loop, through which the printing thread's result reaches the window; the signal carries
  // success first and the error text second.
  QSignalSpy Finished(&Form.PagesRun(), &TPagesRun::Finished);
  Form.SpeedButton2->click();
  ASSERT_TRUE(Finished.wait(60000));
  EXPECT_TRUE(Finished.front().at(0).toBool()) << Finished.front().at(1).toString().toStdString();

  const std::vector<TJob> Jobs = JobsNamed("window-print.pas", 2);
  ASSERT_EQ(Jobs.size(), 2u);
  EXPECT_TRUE(Output(Jobs[0]).PageText(1).contains("Page 2/5"));
  EXPECT_TRUE(Output(Jobs[1]).PageText(1).contains("Page 3/5"));
}

// Print Project sends a job a file, or one job for the project when its
// pages share sheets, each file from a new sheet.
TEST_F(PrintServer, PrintProjectSendsAJobAFileOrOneJobOfSheets)
{
  const TSettingsDir Settings;
  TAboutBox AboutBox;
  TMainForm Form(&AboutBox, "print-project-test");
  // The folder's name matters: when the whole project goes out as one job, this is the name the
  // job is looked up by.
  const QString Folder = Dir.Path("project-print");
  ASSERT_TRUE(QDir().mkpath(Folder));
  Dir.Write("project-print/alpha.pas", FivePages());
  Dir.Write("project-print/beta.pas", "begin end.\n");
  Form.OpenProject({Folder});
  // The project is read in the background, and the print action is checked and used only once that
  // has ended.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.OpeningProject(); }, 10000));
  ASSERT_TRUE(Form.PrintProjectAction->isEnabled());
  // Stays in force until the test ends, so it answers the dialog of both prints. The page range is
  // left as the dialog has it.
  const TModalAnswerer<QPrintDialog> Answerer([&](QPrintDialog& Dialog) {
    auto* Printers = Dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    ASSERT_TRUE(Printers);
    Printers->setCurrentIndex(Printers->findText(Queue));
    Dialog.accept();
  });
  // A new spy for each print makes front() the signal of that print and not of the one before. A
  // failed assertion leaves only this lambda, so the job checks after each call still run.
  const auto PrintProject = [&] {
    QSignalSpy Finished(&Form.PagesRun(), &TPagesRun::Finished);
    Form.PrintProjectAction->trigger();
    ASSERT_TRUE(Finished.wait(60000));
    EXPECT_TRUE(Finished.front().at(0).toBool()) << Finished.front().at(1).toString().toStdString();
  };
  PrintProject();
  // Pages do not share sheets yet, so each file is a job under its own name.
  ASSERT_EQ(JobsNamed("alpha.pas", 1).size(), 1u);
  ASSERT_EQ(JobsNamed("beta.pas", 1).size(), 1u);

  // Switches to two pages a sheet, which turns the project into a single job named after its
  // folder.
  Form.PagesPerSheetActions[1]->trigger();
  PrintProject();
  const std::vector<TJob> Jobs = JobsNamed("project-print", 1);
  ASSERT_EQ(Jobs.size(), 1u);
  const TPdfText Sheets = Output(Jobs[0]);
  ASSERT_EQ(Sheets.Pages, 4) << "five pages two a sheet, then the second file on a sheet of its own";
  EXPECT_TRUE(Sheets.PageText(4).contains("beta.pas"));
  // Five pages at two a sheet take three sheets, the third holding page 5 alone. The free half of
  // that sheet must stay free: were beta.pas to follow on directly, the job would have three
  // sheets instead of four.
  EXPECT_FALSE(Sheets.PageText(3).contains("beta.pas"));
}

TEST_F(PrintServer, StoppedQueueGivesAnErrorAndRestoresTheScreen)
{
  TTestSourceList List;
  // A small window gives a page layout different from that of paper. Printing has to lay the text
  // out for the printer, so the page shown and the page count taken here reveal whether the
  // screen's layout came back after the failure.
  List.resize(300, 300);
  const QString Path = Dir.Write("stopped.pas", FivePages());
  List.SetFileName(Path);
  List.LoadFile();
  List.UpdateLayout();
  List.SetPage(4);
  const int Pages = List.PageCount();

  RunTool("cupsdisable", {Queue});
  TQtPrinter Printer;
  Printer.Device().setPrinterName(Queue);
  try {
    // The callback stands in for the print dialog: it returns the range to print. The failure
    // under test comes after a range has been chosen.
    List.PrintPages(Printer, [](int) { return std::optional<TPageRange>(TPageRange{1, 2}); });
    ADD_FAILURE() << "printed to a stopped queue";
  } catch (const EPrinter& E) {
    EXPECT_EQ(E.Message(), "The printer prentalo-pdf is stopped");
  }
  // The queue is shared with the other tests, so it is started again before anything is checked.
  RunTool("cupsenable", {Queue});
  EXPECT_EQ(List.Page(), 4);
  EXPECT_EQ(List.PageCount(), Pages);
  EXPECT_FALSE(Printer.Printing());
  // No job is expected, and a count of 0 makes JobsNamed ask once instead of waiting out its
  // minute.
  EXPECT_TRUE(JobsNamed("stopped.pas", 0).empty());
}

// The queue exists when the printer is chosen and is gone when the job is to be sent. PrintPages
// asks for the range between the two, so the callback is the place to remove it.
TEST_F(PrintServer, QueueRemovedAfterTheDialogIsReported)
{
  const QString Temporary = QStringLiteral("prentalo-temporary");
  // The place of -E counts: after -p it enables the queue and lets it accept jobs, while before -p
  // it would ask for an encrypted connection.
  RunTool("lpadmin", {"-p", Temporary, "-E", "-v", "cups-pdf:/", "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"});
  TTestSourceList List;
  List.SetFileName(Dir.Write("removed.pas", "begin end.\n"));
  List.LoadFile();
  TQtPrinter Printer;
  Printer.Device().setPrinterName(Temporary);
  try {
    List.PrintPages(Printer, [&](int) {
      RunTool("lpadmin", {"-x", Temporary});
      return std::optional<TPageRange>(TPageRange{1, 1});
    });
    ADD_FAILURE() << "printed to a removed queue";
  } catch (const EPrinter& E) {
    EXPECT_EQ(E.Message(), "The printer prentalo-temporary does not exist");
  }
  // The failure must not leave the printer in the middle of a document, as the same object may be
  // used for another print.
  EXPECT_FALSE(Printer.Printing());
}

// The command line's way to the same error as a queue removed late. It must be raised as EPrinter
// with the queue's name in it, and any other type of exception fails the test.
TEST_F(PrintServer, UnknownQueueIsRefused)
{
  TPrintOptions Options;
  Options.Inputs = {Dir.Write("a.pas", "begin end.\n")};
  Options.PrinterName = "no-such-queue";
  try {
    PrintFile(Options);
    ADD_FAILURE() << "printed to an unknown queue";
  } catch (const EPrinter& E) {
    EXPECT_EQ(E.Message(), "The printer no-such-queue does not exist");
  }
}

// With no range given the whole file is printed. A file of no bytes still counts as one page,
// "1/1" and not "0/0", and that page carries the page number and the print time although it has no
// text.
TEST_F(PrintServer, AllPagesOfAnEmptyFileIsOnePageWithBothBands)
{
  TPrintOptions Options;
  Options.Inputs = {Dir.Write("empty.pas", "")};
  Options.PrinterName = Queue;
  PrintFile(Options);
  const std::vector<TJob> Jobs = JobsNamed("empty.pas", 1);
  ASSERT_EQ(Jobs.size(), 1u);
  const TPdfText Pdf = Output(Jobs[0]);
  EXPECT_EQ(Pdf.Pages, 1);
  EXPECT_TRUE(Pdf.PageText(1).contains("Page 1/1"));
  EXPECT_TRUE(Pdf.PageText(1).contains("Printed "));
}

// A listening socket on the loopback that takes connections and never
// reads from them.
class TSilentServer {
public:
  // The port is left at 0, so the system picks a free one, and getsockname writes the choice back
  // into Address. Nothing here calls accept: the kernel completes up to the backlog of connections
  // by itself, so a client connects at once and then waits for an answer that does not come.
  TSilentServer()
  {
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Size = sizeof Address;
    FFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FFd < 0 || ::bind(FFd, reinterpret_cast<sockaddr*>(&Address), Size) != 0 || ::listen(FFd, 64) != 0 ||
        ::getsockname(FFd, reinterpret_cast<sockaddr*>(&Address), &Size) != 0)
      throw std::runtime_error("cannot listen on the loopback");
    // The address holds the port in network byte order, while callers put it into text as a plain
    // number.
    FPort = ntohs(Address.sin_port);
  }
  ~TSilentServer() { ::close(FFd); }
  // The descriptor has one owner. A copy would close it a second time, by when the number might
  // belong to another file.
  TSilentServer(const TSilentServer&) = delete;
  TSilentServer& operator=(const TSilentServer&) = delete;

  int Port() const { return FPort; }

private:
  int FFd = -1;
  int FPort = 0;
};

// --paper, --font, --font-size and --no-line-numbers reach the paper as
// they reach an export; without --paper the queue's own paper is used.
TEST_F(PrintServer, PageOptionsReachThePrintedJobAsTheyReachAnExport)
{
  // A second queue whose own paper is Letter, so that a job on A4 shows the option winning over
  // the queue, and a job on Letter without the option shows the queue's paper being used.
  const QString LetterQueue = QStringLiteral("prentalo-letter");
  RunTool("lpadmin", {"-p", LetterQueue, "-E", "-v", "cups-pdf:/", "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd",
                      "-o", "PageSize=Letter", "-o", "pdftops-renderer-default=pdftocairo"});
  // Runs on every return from the test, a failed assertion included, so the queue is not left
  // behind on the shared server.
  const TScopeExit Remove([&] { RunTool("lpadmin", {"-x", LetterQueue}); });
  // An empty Paper or Font and a Size of 0 mean that the option was not given. The third case
  // gives none of them and must therefore come out on the queue's Letter paper in the default
  // face.
  const struct {
    const char* Name;
    QString Queue;
    const char* Paper;
    const char* Font;
    int Size;
    bool LineNumbers;
    // The paper the job must come out on, and the face its text is in.
    const char* Sheet;
    const char* Face;
  } Cases[] = {
    {"letter-mono", Queue, "Letter", "DejaVu Sans Mono", 0, false, "Letter", "DejaVuSansMono"},
    {"a4-large", LetterQueue, "A4", "DejaVu Serif", 20, true, "A4", "DejaVuSerif"},
    {"queue-paper", LetterQueue, "", "", 0, true, "Letter", "LiberationMono"},
  };
  // The number of pages depends on the paper, the font and its size, so it is not written down
  // here. The whole indicator, for instance "Page 1/9", is compared between print and export,
  // which shows that both broke the text alike.
  const QRegularExpression Indicator(QStringLiteral("Page 1/\\d+"));
  // A line number is a span of digits and a colon and nothing else, such as "12:". The anchors
  // keep source text like "x := 12;" from passing for one.
  const QRegularExpression Label(QStringLiteral("^\\d+:$"));
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPrintOptions Options;
    Options.Inputs = {Dir.Write(QStringLiteral("%1.pas").arg(Case.Name), FivePages())};
    Options.PrinterName = Case.Queue;
    Options.Pages = TPageRange{1, 1};
    Options.Paper = Case.Paper;
    Options.FontFamily = Case.Font;
    Options.FontSize = Case.Size;
    Options.LineNumbers = Case.LineNumbers;
    PrintFile(Options);

    TPdfExportOptions Export;
    // Copies just the part that the two kinds of options share, through their common base. What
    // follows sets the rest and replaces the paper: an export has no queue to ask, so the empty
    // Paper of the third case has to become "Letter".
    static_cast<TPageChoices&>(Export) = Options;
    Export.Paper = Case.Sheet;
    Export.Inputs = Options.Inputs;
    Export.Pages = Options.Pages;
    Export.Output = Dir.Path(QStringLiteral("%1.pdf").arg(Case.Name));
    ExportPdf(Export);
    const TPdfText Exported = ReadPdf(Export.Output);

    const std::vector<TJob> Jobs = JobsNamed(QStringLiteral("%1.pas").arg(Case.Name), 1);
    ASSERT_EQ(Jobs.size(), 1u);
    const TPdfText Printed = Output(Jobs[0]);
    EXPECT_EQ(Printed.PageSize, Exported.PageSize);
    EXPECT_EQ(Indicator.match(Printed.PageText(1)).captured(), Indicator.match(Exported.PageText(1)).captured());
    const TPdfSpan* Begin = Printed.Find(1, "begin");
    ASSERT_TRUE(Begin);
    EXPECT_TRUE(Begin->Font.contains(QLatin1String(Case.Face))) << Begin->Font.toStdString();
    const bool Numbered = std::any_of(Printed.Spans.begin(), Printed.Spans.end(),
                                      [&](const TPdfSpan& Span) { return Label.match(Span.Text).hasMatch(); });
    // Checked in both directions: a number must show when asked for, and none may show when not.
    EXPECT_EQ(Numbered, Case.LineNumbers);
  }
}

// A queue that cannot print within 57 points (20.11 mm) of the paper's
// edges keeps the user's margins out of them: the job is laid out as an
// export with the wider of each.
TEST_F(PrintServer, MarginsKeepClearOfTheEdgesAQueueCannotPrint)
{
  QFile Stock(QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"));
  ASSERT_TRUE(Stock.open(QIODevice::ReadOnly));
  QByteArray Ppd = Stock.readAll();
  // The area is given as left, bottom, right and top in points. Keeping 57 points clear on an A4
  // sheet of 595 by 842 gives 57, 57, 595 - 57 = 538 and 842 - 57 = 785.
  Ppd.replace("*ImageableArea A4/A4: \"0 0 595 842\"", "*ImageableArea A4/A4: \"57 57 538 785\"");
  const QString Narrow = QStringLiteral("prentalo-narrow");
  RunTool("lpadmin", {"-p", Narrow, "-E", "-v", "cups-pdf:/", "-P", Dir.Write("narrow.ppd", Ppd), "-o",
                      "PageSize=A4", "-o", "pdftops-renderer-default=pdftocairo"});
  const TScopeExit Remove([&] { RunTool("lpadmin", {"-x", Narrow}); });
  // The same 57 points in millimetres: 57 / 72 * 25.4 = 20.11.
  constexpr double Edge = 20.11;
  const struct {
    const char* Name;
    // Kept is the wider of Asked and Edge, side by side. Of 30, 10, 25 and 10 the 30 and the 25
    // stay, and each 10 becomes 20.11. With nothing asked, the designed margins are narrower than
    // the edge on each side, so all four become 20.11.
    TMargins Asked;
    TMargins Kept;
  } Cases[] = {
    {"designed-margins", {}, {Edge, Edge, Edge, Edge}},
    {"wide-inside", {30, 10, 25, 10}, {30, Edge, 25, Edge}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TPrintOptions Options;
    Options.Inputs = {Dir.Write(QStringLiteral("%1.pas").arg(Case.Name), FivePages())};
    Options.PrinterName = Narrow;
    Options.Pages = TPageRange{1, 1};
    Options.Margins = Case.Asked;
    PrintFile(Options);

    TPdfExportOptions Export;
    Export.Inputs = Options.Inputs;
    Export.Pages = Options.Pages;
    Export.Margins = Case.Kept;
    Export.Output = Dir.Path(QStringLiteral("%1.pdf").arg(Case.Name));
    ExportPdf(Export);
    const TPdfText ExportedPdf = ReadPdf(Export.Output);
    const TPdfSpan* Exported = ExportedPdf.Find(1, Options.Inputs[0]);

    const std::vector<TJob> Jobs = JobsNamed(QStringLiteral("%1.pas").arg(Case.Name), 1);
    ASSERT_EQ(Jobs.size(), 1u);
    const TPdfText Printed = Output(Jobs[0]);
    const TPdfSpan* Header = Printed.Find(1, Options.Inputs[0]);
    ASSERT_TRUE(Header && Exported);
    // The header's text is the file's path, and its place on the page follows the margins. Half a
    // unit of tolerance allows for rounding on the way through the print filters.
    EXPECT_NEAR(Header->X, Exported->X, 0.5);
    EXPECT_NEAR(Header->Y, Exported->Y, 0.5);
  }
}

// A second private server, killed once the first file is printed: the run
// fails naming the file whose job was lost, after saying what went out.
TEST_F(PrintServer, ServerGoneMidRunFailsNamingTheFileNotPrinted)
{
  // Its filters run as lp and must reach its spool in the test's folder.
  ASSERT_EQ(::chmod(QFile::encodeName(Dir.Path(QString())).constData(), 0755), 0);
  const QString Folder = Dir.Path("second-server");
  // The temporary server finds a free port and closes it at the end of this statement, which
  // leaves the number for the print server to listen on.
  const QString Port = QString::number(TSilentServer().Port());
  RunTool(QStringLiteral(PRENTALO_SOURCE_DIR "/scripts/cups-start.sh"), {Folder, Port});
  // By the time this runs the server has usually been killed already. The script must still exit
  // with 0 then, since RunTool counts anything else as a failure.
  const TScopeExit Stop([&] { RunTool(QStringLiteral(PRENTALO_SOURCE_DIR "/scripts/cups-stop.sh"), {Folder}); });
  QFile PidFile(Folder + "/cupsd.pid");
  ASSERT_TRUE(PidFile.open(QIODevice::ReadOnly));
  const pid_t Server = PidFile.readAll().trimmed().toInt();
  // Unreadable text turns into 0, and kill with 0 would strike the test's own process group.
  ASSERT_GT(Server, 0);

  const QString Small = Dir.Write("small.pas", FivePages());
  // The second file must be long enough that its printing is still under way when the server is
  // killed. With a short one the job might already be out, and the run would succeed.
  QByteArray ThousandPages;
  for (int I = 0; I < 86000; ++I)
    ThousandPages += "x := " + QByteArray::number(I) + ";\n";
  const QString Big = Dir.Write("big.pas", ThousandPages);
  QProcess Program;
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  // Set for the child process alone, so the rest of the tests keep talking to the first server.
  Environment.insert("CUPS_SERVER", Folder + "/cups.sock");
  Program.setProcessEnvironment(Environment);
  // waitForReadyRead watches only the current read channel. The messages come on standard error,
  // so without this the loop below would wait for standard output.
  Program.setReadChannel(QProcess::StandardError);
  Program.start(QStringLiteral(PRENTALO_BINARY), {"--print", Small, Big});
  const QString SmallPrinted = QStringLiteral("prentalo: printed %1: pages 1-5 in 1 job\n").arg(Small);
  QString Said;
  // Output arrives in pieces, so it is gathered until the whole message is there. The loop also
  // ends when a minute passes without output or the program exits, and the checks at the end then
  // show what was said.
  while (!Said.contains(SmallPrinted) && Program.waitForReadyRead(60000))
    Said += QString::fromLocal8Bit(Program.readAllStandardError());
  ::kill(Server, SIGKILL);
  ASSERT_TRUE(Program.waitForFinished(60000));
  Said += QString::fromLocal8Bit(Program.readAllStandardError());

  EXPECT_EQ(Program.exitCode(), 1) << Said.toStdString();
  EXPECT_TRUE(Said.contains(SmallPrinted)) << Said.toStdString();
  // The page count of the long file is left open. Its path is escaped, as the dot in "big.pas"
  // would otherwise match any character.
  const QRegularExpression Lost(QStringLiteral("Cannot print pages 1-\\d+ of %1: The print server is not running")
                                  .arg(QRegularExpression::escape(Big)));
  EXPECT_TRUE(Lost.match(Said).hasMatch()) << Said.toStdString();
}

// CUPS_SERVER for the test's time. libcups reads it once a thread: it is
// told to read it again, now and once it is put back.
class TServerSetting {
public:
  // qgetenv gives an empty array both for a variable set to nothing and for one not set. FWasSet
  // keeps the two apart, so that the destructor removes a variable that was not there before.
  explicit TServerSetting(const QByteArray& Server)
    : FWasSet(qEnvironmentVariableIsSet("CUPS_SERVER")), FWas(qgetenv("CUPS_SERVER"))
  {
    qputenv("CUPS_SERVER", Server);
    ReadAgain();
  }
  ~TServerSetting()
  {
    if (FWasSet)
      qputenv("CUPS_SERVER", FWas);
    else
      qunsetenv("CUPS_SERVER");
    ReadAgain();
  }
  TServerSetting(const TServerSetting&) = delete;
  TServerSetting& operator=(const TServerSetting&) = delete;

private:
  static void ReadAgain()
  {
    // The server's name and its port are remembered separately. Both are cleared, or the silent
    // server's port would go on being used after the variable is restored.
    cupsSetServer(nullptr);
    ippSetPort(0);
  }

  bool FWasSet;
  QByteArray FWas;
};

// Turns an exception into its message, so that ways that throw and ways that return text can stand
// in one table. When nothing is raised it returns a text that matches no expected message, so the
// comparison fails and says why.
QString Raised(const std::function<void()>& Action)
{
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return QStringLiteral("nothing raised");
}

// Each way to the print server, headless and in the window, gives up after
// the timeout and says so, where libcups's and Qt's own waits run to
// minutes and end in a wrong message.
TEST(SilentPrintServer, EveryWayToItGivesUpAndSaysSo)
{
  const TSilentServer Server;
  // Declared after the server, so it is destroyed first: the old setting is back before the port
  // closes.
  const TServerSetting Setting("127.0.0.1:" + QByteArray::number(Server.Port()));
  const TTempDir Dir;
  // Without a printer name the server has to be asked which queue is the default, so this way
  // meets the silence at a different question from the named queue.
  TPrintOptions ToDefault;
  ToDefault.Inputs = {Dir.Write("a.pas", "begin end.\n")};
  TPrintOptions ToNamed = ToDefault;
  ToNamed.PrinterName = Queue;
  const struct {
    const char* Way;
    std::function<QString()> Message;
  } Cases[] = {
    {"--print to the default queue", [&] { return Raised([&] { PrintFile(ToDefault); }); }},
    {"--print to a named queue", [&] { return Raised([&] { PrintFile(ToNamed); }); }},
    {"the window's check before a job", [&] { return PrintQueueProblem(Queue); }},
  };
  const QString Expected = QStringLiteral("The print server 127.0.0.1:%1 does not answer").arg(Server.Port());
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Way);
    QElapsedTimer Clock;
    Clock.start();
    EXPECT_EQ(Case.Message().toStdString(), Expected.toStdString());
    // That it ended, not how fast: unbounded, it took minutes.
    EXPECT_LT(Clock.elapsed(), 3 * PrintServerTimeoutSeconds * 1000);
  }
}

// The window's print dialog and preview come up without waiting for a
// silent server, say that it does not answer, and print to a file; once
// the server is back, its queues are offered again.
TEST(SilentPrintServer, WindowOffersFilesAtOnceAndSaysWhy)
{
  const TSettingsDir Dir;
  TAboutBox AboutBox;
  TMainForm Form(&AboutBox, "silent-server-test");
  // The file is opened before the server is made silent, so the times taken below are those of
  // printing alone.
  const QString Source = Dir.Write("a.pas", "begin end.\n");
  Form.OpenDialog1 = [&] { return QStringList{Source}; };
  Form.SpeedButton1Click();
  const QString Pdf = Dir.Path("to-file.pdf");
  {
    // The silent server lives for this block only. The part after the block runs with the previous
    // setting back in force, in the same window.
    const TSilentServer Server;
    const TServerSetting Setting("127.0.0.1:" + QByteArray::number(Server.Port()));
    const QString Expected = QStringLiteral("The print server 127.0.0.1:%1 does not answer").arg(Server.Port());
    QStringList Titles;
    QStringList Offered;
    QElapsedTimer Clock;
    Clock.start();
    // A value of -1 would pass the time limit below, so it is the count of titles after it that
    // proves the dialog came up.
    qint64 DialogUp = -1;
    const TModalAnswerer<QPrintDialog> Answerer([&](QPrintDialog& Dialog) {
      DialogUp = Clock.elapsed();
      // The message stands in a label of the dialog if it has one, and otherwise in its title.
      const auto* Notice = Dialog.findChild<QLabel*>(QStringLiteral("notice"));
      Titles << (Notice ? Notice->text() : Dialog.windowTitle());
      auto* Printers = Dialog.findChild<QComboBox*>(QStringLiteral("printers"));
      auto* FileName = Dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
      ASSERT_TRUE(Printers && FileName);
      for (int I = 0; I < Printers->count(); ++I)
        Offered << Printers->itemText(I);
      // The last entry of the list is the one that prints to a file, and it is there without any
      // queue.
      Printers->setCurrentIndex(Printers->count() - 1);
      FileName->setText(Pdf);
      Dialog.accept();
    });
    Form.SourceList1->Print();
    // Before the question to the server has run out of time: it was not
    // waited for.
    EXPECT_LT(DialogUp, PrintServerTimeoutSeconds * 1000);
    ASSERT_EQ(Titles.size(), 1);
    EXPECT_TRUE(Titles[0].contains(Expected)) << Titles[0].toStdString();
    EXPECT_FALSE(Offered.contains(Queue)) << Offered.join(", ").toStdString();
    EXPECT_GT(QFileInfo(Pdf).size(), 0);

    const TModalAnswerer<TPrintPreview> Preview([&](TPrintPreview& Dialog) {
      Titles << Dialog.Notice().text();
      EXPECT_GE(Dialog.PageCount(), 1);
      Dialog.reject();
    });
    Form.PrintPreview();
    ASSERT_EQ(Titles.size(), 2);
    EXPECT_TRUE(Titles[1].contains(Expected)) << Titles[1].toStdString();
  }
  // What follows needs a server that answers. Without one the test ends here, with the checks
  // above done.
  if (qEnvironmentVariableIsEmpty("PRENTALO_CUPS_DIR"))
    return;
  QStringList Offered;
  // This dialog is only looked at and then cancelled, so that nothing is printed.
  const TModalAnswerer<QPrintDialog> Answerer([&](QPrintDialog& Dialog) {
    auto* Printers = Dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    for (int I = 0; Printers && I < Printers->count(); ++I)
      Offered << Printers->itemText(I);
    Dialog.reject();
  });
  Form.SourceList1->Print();
  EXPECT_TRUE(Offered.contains(Queue)) << Offered.join(", ").toStdString();
  // The shared printer is set to the real queue again even though the dialog was cancelled, so it
  // no longer holds the choice made while the server was silent.
  EXPECT_EQ(::Printer().Device().printerName(), Queue);
}

} // namespace

// Pages shared by sheets or sides of a sheet: one job for the file, whose
// sheets hold the pages, and the sides asked of the queue.
TEST_F(PrintServer, PagesPerSheetAndTwoSidedMakeOneJobOfSheets)
{
  TPrintOptions Options;
  Options.Inputs = {Dir.Write("two-up.pas", FivePages())};
  Options.PrinterName = Queue;
  // Two pages on each side of the sheet, and both sides used. Pages that share paper cannot be
  // separate jobs, so the job a page of a plain print becomes one job for the file.
  Options.Sheets = {2, TDuplex::LongEdge};
  PrintFile(Options);

  const std::vector<TJob> Jobs = JobsNamed("two-up.pas", 1);
  ASSERT_EQ(Jobs.size(), 1u);
  EXPECT_EQ(Jobs[0].State, "completed");
  const TPdfText Pdf = Output(Jobs[0]);
  // Five pages make three sides: 1 and 2, 3 and 4, then 5 alone. The output counts sides, so
  // printing on both sides of the paper does not lower the number.
  ASSERT_EQ(Pdf.Pages, 3) << "five pages two a sheet";
  EXPECT_TRUE(Pdf.PageText(1).contains("Page 1/5") && Pdf.PageText(1).contains("Page 2/5"));
  EXPECT_TRUE(Pdf.PageText(3).contains("Page 5/5"));
}

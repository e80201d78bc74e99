// End to end against the private print server that scripts/test.sh starts.
#include "platform/Exceptions.h"
#include "shell/PrintCommand.h"
#include "tests/support/PdfText.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSourceList.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString Queue = QStringLiteral("prentalo-pdf");

struct TJob {
  int Id = 0;
  QString Name;
  int Copies = 0;
  QString State;
};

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
    ServerDir = qEnvironmentVariable("PRENTALO_CUPS_DIR");
    if (ServerDir.isEmpty())
      GTEST_SKIP() << "no private print server: scripts/test.sh starts one";
  }

  std::vector<TJob> FinishedJobs() const
  {
    std::vector<TJob> Jobs;
    const QString Out = RunTool(QStringLiteral(PRENTALO_SOURCE_DIR "/scripts/cups-jobs.sh"), {ServerDir});
    for (const QString& Line : Out.split(u'\n', Qt::SkipEmptyParts)) {
      const QStringList F = Line.split(u'\t');
      if (F.size() >= 4)
        Jobs.push_back({F[0].toInt(), F[1], F[2].toInt(), F[3]});
    }
    std::sort(Jobs.begin(), Jobs.end(), [](const TJob& A, const TJob& B) { return A.Id < B.Id; });
    return Jobs;
  }

  // The finished jobs named Name (the printed file's name), once Count of
  // them are.
  std::vector<TJob> JobsNamed(const QString& Name, std::size_t Count) const
  {
    const QDeadlineTimer Deadline(60000);
    std::vector<TJob> Jobs;
    do {
      Jobs = FinishedJobs();
      std::erase_if(Jobs, [&](const TJob& Job) { return Job.Name != Name; });
      if (Jobs.size() >= Count)
        break;
      QThread::msleep(200);
    } while (!Deadline.hasExpired());
    return Jobs;
  }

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
  Options.Pages = TPageRange{2, 3};
  Options.Copies = 2;
  PrintFile(Options);

  const std::vector<TJob> Jobs = JobsNamed("two-copies.pas", 2);
  ASSERT_EQ(Jobs.size(), 2u);
  for (std::size_t I = 0; I < Jobs.size(); ++I) {
    EXPECT_EQ(Jobs[I].State, "completed");
    EXPECT_EQ(Jobs[I].Copies, 2);
    const TPdfText Pdf = Output(Jobs[I]);
    const QString Indicator = QStringLiteral("Page %1/5").arg(I + 2);
    EXPECT_TRUE(Pdf.PageText(1).contains(Indicator)) << Pdf.PageText(1).left(300).toStdString();
  }

  // Keywords bold and comments in colour on paper too: page 1.
  Options.Inputs = {Dir.Write("first-page.pas", FivePages())};
  Options.Pages = TPageRange{1, 1};
  Options.Copies = 1;
  PrintFile(Options);
  const std::vector<TJob> First = JobsNamed("first-page.pas", 1);
  ASSERT_EQ(First.size(), 1u);
  const TPdfText Pdf = Output(First[0]);
  const TPdfSpan* Begin = Pdf.Find(1, "begin");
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
  EXPECT_TRUE(Pdf.PageText(2).contains("Page 2/2"));
  EXPECT_TRUE(Output(Second[0]).PageText(1).contains("Page 1/1"));
}

TEST_F(PrintServer, StoppedQueueGivesAnErrorAndRestoresTheScreen)
{
  TTestSourceList List;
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
    List.PrintPages(Printer, [](int) { return std::optional<TPageRange>(TPageRange{1, 2}); });
    ADD_FAILURE() << "printed to a stopped queue";
  } catch (const EPrinter& E) {
    EXPECT_EQ(E.Message(), "The printer prentalo-pdf is stopped");
  }
  RunTool("cupsenable", {Queue});
  EXPECT_EQ(List.Page(), 4);
  EXPECT_EQ(List.PageCount(), Pages);
  EXPECT_FALSE(Printer.Printing());
  EXPECT_TRUE(JobsNamed("stopped.pas", 0).empty());
}

TEST_F(PrintServer, QueueRemovedAfterTheDialogIsReported)
{
  const QString Temporary = QStringLiteral("prentalo-temporary");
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
  EXPECT_FALSE(Printer.Printing());
}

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

} // namespace

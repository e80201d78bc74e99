/*
 * Checks page margins and the file name in the page header, from their text form to the finished
 * PDF. The rules tests call the parsing and fitting functions directly with tables of input and
 * expected result, and feed whole command lines to the parser. The export tests write small Pascal
 * files to a temporary folder, run ExportPdf, read the PDF back and judge the layout by where text
 * and links lie. Margins are given in millimetres and found again in points, so positions are
 * converted before they are compared.
 */
#include "page/Margins.h"
#include "cli/CommandLine.h"
#include "export/HeaderPath.h"
#include "export/PdfExport.h"
#include "export/Run.h"
#include "platform/Exceptions.h"
#include "tests/support/PdfText.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so 10 mm come to about 28.35 points.
constexpr double PointsPerMillimetre = 72 / 25.4;

// Puts a program name in front, where a real argument list has it, so the tests can list just the
// options.
TCommandLine Parse(QStringList Arguments)
{
  Arguments.prepend(QStringLiteral("prentalo"));
  return ParseCommandLine(Arguments);
}

// Lines enough for Pages pages or more.
QByteArray Lines(int Count)
{
  QByteArray Text;
  for (int I = 1; I <= Count; ++I)
    Text += "x := " + QByteArray::number(I) + ";\n";
  return Text;
}

// The span on Page that starts with Text.
const TPdfSpan& SpanOn(const TPdfText& Pdf, int Page, const QString& Text)
{
  // Static, because the function returns a reference that must stay valid after a miss.
  // ADD_FAILURE does not end the test, so the caller goes on with this empty span.
  static const TPdfSpan None;
  for (const TPdfSpan& Span : Pdf.Spans)
    if (Span.Page == Page && Span.Text.startsWith(Text))
      return Span;
  ADD_FAILURE() << Text.toStdString() << " is not on page " << Page;
  return None;
}

} // namespace

// The order is top, bottom, inside, outside. Blanks around a number are accepted; 50 is the
// largest value, two decimals are the most, and forms such as "1e1" are refused although they have
// a value in range.
TEST(PageSetupRules, MarginsAreReadAsTheyAreWritten)
{
  const struct {
    const char* Text;
    std::optional<TMargins> Read;
  } Cases[] = {
    {"10,10,10,10", TMargins{}},
    {" 15 , 12.5,20,0 ", TMargins{15, 12.5, 20, 0}},
    {"50,0,0,0.25", TMargins{50, 0, 0, 0.25}},
    {"50.01,0,0,0", std::nullopt},
    {"10,10,10", std::nullopt},
    {"10,10,10,10,10", std::nullopt},
    {"-1,10,10,10", std::nullopt},
    {"1e1,10,10,10", std::nullopt},
    {"10,,10,10", std::nullopt},
    {"10;10;10;10", std::nullopt},
    {"10.125,10,10,10", std::nullopt},
    {"nan,10,10,10", std::nullopt},
    {"", std::nullopt},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    const std::optional<TMargins> Read = ParseMargins(QString::fromLatin1(Case.Text));
    // Fatal on purpose: the lines below read both optionals and may do so only when both or
    // neither hold a value.
    ASSERT_EQ(Read.has_value(), Case.Read.has_value());
    if (Read) {
      EXPECT_EQ(*Read, *Case.Read);
      // Margins written out and read back must come to the same value.
      EXPECT_EQ(ParseMargins(MarginsText(*Read)), Read) << MarginsText(*Read).toStdString();
    }
  }
  EXPECT_EQ(MarginsText(TMargins{15, 12.5, 20, 0}), QStringLiteral("15,12.5,20,0"));
}

// The printer's edges are left, top, right, bottom; margins are top,
// bottom, inside, outside.
TEST(PageSetupRules, MarginsKeepClearOfWhatAPrinterCannotPrint)
{
  const TMargins User{10, 10, 20, 5};
  // In the second row top becomes max(10, 12) = 12 and outside max(5, 8) = 8, while bottom and
  // inside keep the user's wider 10 and 20. With both sides printed, left and right swap roles on
  // the backs, so the wider of the two counts for inside and outside: edges of 25 and 2 raise both
  // to 25.
  const struct {
    const char* Name;
    QMarginsF Unprintable;
    bool BothSides;
    TMargins Kept;
  } Cases[] = {
    {"a printer that prints to the edge", {0, 0, 0, 0}, false, User},
    {"wider edges win, each on its own side", {3, 12, 8, 4}, false, {12, 10, 20, 8}},
    {"both sides: each of left and right may be inside", {3, 0, 8, 0}, true, {10, 10, 20, 8}},
    {"both sides: the widest edge holds for both", {25, 0, 2, 0}, true, {10, 10, 25, 25}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(AtLeast(User, Case.Unprintable, Case.BothSides), Case.Kept);
  }
}

TEST(PageSetupRules, MarginsMustLeaveRoomToPrint)
{
  // A7 is 74 by 105 mm. Side margins of 30 and 30 leave 14 mm across, under the 20 mm needed; 20
  // and 20 leave 34. Top and bottom of 30 leave 45 mm of the height, but 14 once they lie along
  // the short side.
  const struct {
    TMargins Margins;
    QPageSize::PageSizeId Paper;
    bool Fits;
  } Cases[] = {
    {{}, QPageSize::A4, true},
    {{50, 50, 50, 50}, QPageSize::A4, true},
    {{10, 10, 30, 30}, QPageSize::A7, false}, // 74 mm across
    {{30, 30, 10, 10}, QPageSize::A7, false}, // and across once turned for two a sheet
    {{10, 10, 20, 20}, QPageSize::A7, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(MarginsText(Case.Margins).toStdString() + " on " + QPageSize(Case.Paper).name().toStdString());
    // An empty text means that the margins fit.
    const QString Problem = MarginsProblem(Case.Margins, QPageSize(Case.Paper));
    EXPECT_EQ(Problem.isEmpty(), Case.Fits) << Problem.toStdString();
  }
}

TEST(PageSetupRules, TheHeaderNamesTheFileAsAsked)
{
  // A folder matches by whole path parts, so "/pq/a.pas" is not under "/p", and a file outside the
  // folder keeps its full path. C++ turns the "\t" and "\a" in two of the paths into real control
  // characters; the header must show them as visible escapes.
  const struct {
    THeaderPath Mode;
    const char* Path;
    const char* Folder;
    QString Shown;
  } Cases[] = {
    {THeaderPath::Full, "/p/src/a.pas", "/p", "/p/src/a.pas"},
    {THeaderPath::Full, "src/a.pas", "/p", "src/a.pas"},
    {THeaderPath::Relative, "/p/src/a.pas", "/p", "src/a.pas"},
    {THeaderPath::Relative, "/p/src/./x/../a.pas", "/p/", "src/a.pas"},
    {THeaderPath::Relative, "/other/a.pas", "/p", "/other/a.pas"},
    {THeaderPath::Relative, "/pq/a.pas", "/p", "/pq/a.pas"},
    {THeaderPath::Relative, "/p/a.pas", "", "/p/a.pas"},
    {THeaderPath::Name, "/p/src/a.pas", "/p", "a.pas"},
    {THeaderPath::Name, "/p/tab\there.pas", "/p", "tab\\there.pas"},
    {THeaderPath::Name, "/p/bell\a.pas", "/p", "bell\\x07.pas"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(HeaderPathText(Case.Mode).toStdString() + " " + Case.Path);
    EXPECT_EQ(HeaderText(Case.Mode, QString::fromLatin1(Case.Path), QString::fromLatin1(Case.Folder)), Case.Shown);
  }
  for (const THeaderPath Mode : {THeaderPath::Full, THeaderPath::Relative, THeaderPath::Name})
    EXPECT_EQ(ParseHeaderPath(HeaderPathText(Mode).toUpper()), Mode);
  // A shortened word is not completed to the nearest mode.
  EXPECT_EQ(ParseHeaderPath(QStringLiteral("relativ")), std::nullopt);
}

TEST(PageSetupRules, CommandLineTakesMarginsAndHeaderPath)
{
  const TCommandLine Export =
    Parse({"--pdf", "o.pdf", "--margins", "15,12,25,8", "--header-path", "relative", "a.pas"});
  ASSERT_EQ(Export.Command, TCommand::ExportPdf) << Export.Message.toStdString();
  EXPECT_EQ(Export.Export.Margins, (TMargins{15, 12, 25, 8}));
  EXPECT_EQ(Export.Export.HeaderPath, THeaderPath::Relative);
  const TCommandLine Print = Parse({"--print", "--header-path", "name", "a.pas"});
  ASSERT_EQ(Print.Command, TCommand::Print);
  // Without --margins the defaults hold, which are 10 mm on each side.
  EXPECT_EQ(Print.Print.Margins, TMargins{});
  EXPECT_EQ(Print.Print.HeaderPath, THeaderPath::Name);
  // Besides bad values, the last two rows give a valid option with neither --pdf nor --print: that
  // is an error, not something to ignore.
  const struct {
    QStringList Arguments;
    const char* Said;
  } Wrong[] = {
    {{"--pdf", "o.pdf", "--margins", "10,10,10", "a.pas"}, "--margins takes TOP,BOTTOM,INSIDE,OUTSIDE"},
    {{"--pdf", "o.pdf", "--margins", "80,10,10,10", "a.pas"}, "from 0 to 50"},
    {{"--pdf", "o.pdf", "--header-path", "short", "a.pas"}, "--header-path takes full, relative or name"},
    {{"--margins", "10,10,10,10", "a.pas"}, "applies to --pdf and --print"},
    {{"--header-path", "name", "a.pas"}, "applies to --pdf and --print"},
  };
  for (const auto& Case : Wrong) {
    SCOPED_TRACE(Case.Arguments.join(u' ').toStdString());
    const TCommandLine Line = Parse(Case.Arguments);
    EXPECT_EQ(Line.Command, TCommand::Usage);
    EXPECT_TRUE(Line.Message.contains(QString::fromLatin1(Case.Said))) << Line.Message.toStdString();
  }
}

// Where the header's text starts tells where the printable area lies: its
// left edge, and its top. Margins go to whole points, as Qt's printer
// lays them out.
TEST(PageSetup, ExportKeepsTheMarginsAndMirrorsThemOnBacks)
{
  TTempDir Dir;
  TPdfExportOptions Options;
  const QString Unit = Dir.Write("unit.pas", Lines(400));
  Options.Inputs = {Unit};
  Options.Output = Dir.Path("plain.pdf");
  ExportPdf(Options);
  const TPdfText Plain = ReadPdf(Options.Output);

  // Top 30, bottom 15, inside 25, outside 10. All four differ, so a mix-up of two sides would
  // show.
  Options.Margins = {30, 15, 25, 10};
  Options.Output = Dir.Path("one-sided.pdf");
  ExportPdf(Options);
  const TPdfText OneSided = ReadPdf(Options.Output);
  Options.Sheets.Duplex = TDuplex::LongEdge;
  Options.Output = Dir.Path("two-sided.pdf");
  ExportPdf(Options);
  const TPdfText TwoSided = ReadPdf(Options.Output);

  // The loop below looks at pages 1 to 3, a back between two fronts.
  ASSERT_GE(Plain.Pages, 3);
  // The header text does not start right at the corner of the printable area. Pad and Drop measure
  // that distance on the plain export, whose margins are 10 mm, so the checks below compare
  // margins alone.
  const double Pad = SpanOn(Plain, 1, Unit).X - 10 * PointsPerMillimetre;
  const double Drop = SpanOn(Plain, 1, Unit).Y - 10 * PointsPerMillimetre;
  for (int Page = 1; Page <= 3; ++Page) {
    SCOPED_TRACE(Page);
    EXPECT_NEAR(SpanOn(Plain, Page, Unit).X, 10 * PointsPerMillimetre + Pad, 0.5);
    EXPECT_NEAR(SpanOn(OneSided, Page, Unit).X, 25 * PointsPerMillimetre + Pad, 0.5);
    EXPECT_NEAR(SpanOn(OneSided, Page, Unit).Y, 30 * PointsPerMillimetre + Drop, 0.5);
    // Odd pages are fronts with the inside margin on the left; on backs the left side is the
    // outside. The text should thus start 25 mm plus Pad in on pages 1 and 3, and 10 mm plus Pad
    // in on page 2.
    const double Inside = Page % 2 == 1 ? 25 : 10;
    EXPECT_NEAR(SpanOn(TwoSided, Page, Unit).X, Inside * PointsPerMillimetre + Pad, 0.5);
  }
  // Room goes from the text: fewer rows, more pages.
  EXPECT_GT(OneSided.Pages, Plain.Pages);
  // Mirroring moves the text area but keeps its width and height, so the same lines fit on a page.
  EXPECT_EQ(TwoSided.Pages, OneSided.Pages);
}

// A contents page on a back is drawn by another path than the files'
// pages: its links still lie over the lines they name.
TEST(PageSetup, ContentsOnBothSidesLinkWhereTheirLinesAre)
{
  TTempDir Dir;
  QDir().mkpath(Dir.Path("project"));
  TPdfExportOptions Options;
  for (int I = 1; I <= 120; ++I)
    Options.Inputs << Dir.Write(QStringLiteral("project/u%1.pas").arg(I, 3, 10, QLatin1Char('0')), "x := 1;\n");
  Options.Output = Dir.Path("out.pdf");
  Options.Contents = true;
  Options.Sheets.Duplex = TDuplex::LongEdge;
  // Inside and outside lie 35 mm apart, so links placed with the margins of a front would clearly
  // miss their lines on a back.
  Options.Margins = {10, 10, 40, 5};
  ExportPdf(Options);
  const TPdfText Pdf = ReadPdf(Options.Output);
  ASSERT_GE(Pdf.Links.size(), 120u);
  bool OnABack = false;
  for (const TPdfLink& Link : Pdf.Links) {
    OnABack = OnABack || Link.Page % 2 == 0;
    // Takes the three digits after the "u": "u007.pas" gives 7. Other text gives 0, and the check
    // that follows then fails, as no file has that number.
    const int File = Link.Text.mid(1, 3).toInt();
    ASSERT_TRUE(Link.Text.startsWith(QStringLiteral("u%1.pas").arg(File, 3, 10, QLatin1Char('0'))))
      << Link.Text.toStdString() << " on page " << Link.Page;
    // The header of a file's page names the file, so finding the name on the target page shows
    // that the link leads to the right one.
    EXPECT_TRUE(Pdf.PageText(Link.Target).contains(QStringLiteral("u%1.pas").arg(File, 3, 10, QLatin1Char('0'))));
  }
  EXPECT_TRUE(OnABack) << "the contents fit one page: no back was checked";
  // Every file starts on a front.
  for (const auto& [Page, Title] : Pdf.Outline)
    if (Title.endsWith(QLatin1String(".pas")))
      EXPECT_EQ(Page % 2, 1) << Title.toStdString();
}

TEST(PageSetup, HeaderNamesEachFileAsAskedAndTheOutlineKeepsItsTitles)
{
  TTempDir Dir;
  QDir().mkpath(Dir.Path("project/sub"));
  Dir.Write("project/a.pas", "x := 1;\n");
  Dir.Write("project/sub/b.pas", "y := 2;\n");
  TPdfExportOptions Options;
  Options.Inputs = {Dir.Path("project")};
  Options.Output = Dir.Path("out.pdf");
  std::vector<std::pair<int, QString>> Outline;
  const struct {
    THeaderPath Mode;
    QString First;
    QString Second;
  } Cases[] = {{THeaderPath::Full, Dir.Path("project/a.pas"), Dir.Path("project/sub/b.pas")},
               {THeaderPath::Relative, "a.pas", "sub/b.pas"},
               {THeaderPath::Name, "a.pas", "b.pas"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(HeaderPathText(Case.Mode).toStdString());
    Options.HeaderPath = Case.Mode;
    ExportPdf(Options);
    const TPdfText Pdf = ReadPdf(Options.Output);
    ASSERT_EQ(Pdf.Pages, 2);
    // The blank after the name makes the match exact at its end, and starting at the first
    // character rules out a longer path in front of it.
    EXPECT_TRUE(Pdf.PageText(1).startsWith(Case.First + " ")) << Pdf.PageText(1).toStdString();
    EXPECT_TRUE(Pdf.PageText(2).startsWith(Case.Second + " ")) << Pdf.PageText(2).toStdString();
    // The first mode's outline becomes the measure for the other two, so the titles must not
    // change with the header setting.
    if (Outline.empty())
      Outline = Pdf.Outline;
    EXPECT_EQ(Pdf.Outline, Outline);
  }
}

TEST(PageSetup, MarginsThatLeaveNoRoomAreRefusedBeforeAnythingIsWritten)
{
  TTempDir Dir;
  TPdfExportOptions Options;
  Options.Inputs = {Dir.Write("unit.pas", "x := 1;\n")};
  Options.Output = Dir.Path("out.pdf");
  Options.Paper = QStringLiteral("A7");
  Options.Margins = {10, 10, 30, 30};
  // ExportPdf must throw ERefused. A normal return reaches ADD_FAILURE, and an exception of
  // another type leaves the test body and fails it as well.
  try {
    ExportPdf(Options);
    ADD_FAILURE() << "exported";
  } catch (const ERefused& E) {
    EXPECT_TRUE(E.Message().contains("leave less than 20 mm")) << E.Message().toStdString();
  }
  // The refusal has to come before the output is opened, or an empty file would be left here.
  EXPECT_FALSE(QFile::exists(Options.Output));
}

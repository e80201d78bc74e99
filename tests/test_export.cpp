#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "cli/CommandLine.h"
#include "export/PdfExport.h"
#include "tests/support/PdfText.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <optional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// 82 rows fit an A4 page with the designed fonts, so 354 lines make five
// pages.
QByteArray FivePages()
{
  QByteArray Text = "{ grey comment }\nbegin // red note\n  s := 'blue';\n";
  for (int I = 4; I <= 354; ++I)
    Text += "x := " + QByteArray::number(I) + ";\n";
  return Text;
}

class Export : public ::testing::Test {
protected:
  void SetUp() override
  {
    Options.Inputs = {Dir.Write("five.pas", FivePages())};
    Options.Output = Dir.Path("out.pdf");
  }

  QStringList FilesInDir() const { return QDir(Dir.Path(".")).entryList(QDir::Files | QDir::Hidden); }

  // Exports and expects an error with Message; no output may be left.
  void ExpectFailure(const QString& Message)
  {
    const QStringList Before = FilesInDir();
    try {
      ExportPdf(Options);
      ADD_FAILURE() << "export succeeded";
    } catch (const Exception& E) {
      EXPECT_TRUE(E.Message().contains(Message)) << E.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(Options.Output));
    EXPECT_EQ(FilesInDir(), Before);
  }

  TTempDir Dir;
  TPdfExportOptions Options;
};

TEST_F(Export, WritesEveryPageWithBandsAndHighlighting)
{
  ExportPdf(Options);
  const TPdfText Pdf = ReadPdf(Options.Output);
  EXPECT_EQ(Pdf.Pages, 5);
  EXPECT_EQ(Pdf.PageSize, "595x842");
  for (int Page = 1; Page <= 5; ++Page)
    EXPECT_TRUE(Pdf.PageText(Page).contains(QStringLiteral("Page %1/5").arg(Page))) << Page;
  EXPECT_TRUE(Pdf.PageText(1).contains(Options.Inputs[0]));
  EXPECT_TRUE(Pdf.PageText(5).contains("Printed "));
  EXPECT_TRUE(Pdf.PageText(5).contains("354:"));

  const TPdfSpan* Begin = Pdf.Find(1, "begin");
  ASSERT_TRUE(Begin);
  EXPECT_TRUE(Begin->Font.contains("Bold")) << Begin->Font.toStdString();
  EXPECT_EQ(Begin->Color, "#000000");
  const TPdfSpan* Comment = Pdf.Find(1, "{ grey comment }");
  ASSERT_TRUE(Comment);
  EXPECT_EQ(Comment->Color, "#808080");
  EXPECT_TRUE(Comment->Flags & 2) << "italic";
  const TPdfSpan* Note = Pdf.Find(1, "// red note");
  ASSERT_TRUE(Note);
  EXPECT_EQ(Note->Color, "#FF0000");
  const TPdfSpan* String = Pdf.Find(1, "'blue'");
  ASSERT_TRUE(String);
  EXPECT_EQ(String->Color, "#0000FF");
  EXPECT_EQ(FilesInDir(), (QStringList{"five.pas", "out.pdf"}));
  const mode_t Mask = ::umask(0);
  ::umask(Mask);
  struct stat Status {};
  ASSERT_EQ(::stat(QFile::encodeName(Options.Output).constData(), &Status), 0);
  EXPECT_EQ(Status.st_mode & 0777, 0666 & ~Mask) << "a document like any other new file";
}

// Scripts no installed face may cover (Malayalam, CJK, emoji), right to
// left, combining marks and control characters, in every kind of token.
TEST_F(Export, TextInEveryScriptExports)
{
  Options.Inputs = {Dir.Write("scripts.pas", "x := '\xE0\xB4\xAA\xE0\xB5\x87\xE0\xB4\xB0\xE0\xB5\x8D';\n"
                                           "{ \xE4\xBD\xA0\xE5\xA5\xBD } y := '\xF0\x9F\x98\x80';\n"
                                           "// \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 e\xCC\x81\n"
                                           "z := 1; { \x18^\x01 }\n"
                                           "n := 'ASCII;\xE0\xB4\xAA\xE0\xB5\x87" "ASCII;\xE8\xBF\x99';\n"
                                           "m := '\xF0\x9D\x99\xB0';\n")};
  for (const char* Face : {"", "DejaVu Sans"}) {
    Options.FontFamily = Face;
    ExportPdf(Options);
    const TPdfText Pdf = ReadPdf(Options.Output);
    EXPECT_EQ(Pdf.Pages, 1) << Face;
    EXPECT_TRUE(Pdf.PageText(1).contains("4:")) << Face;
    // A face has this one (DejaVu Sans Mono): its map carries the whole code
    // point, past the Basic Multilingual Plane.
    EXPECT_TRUE(Pdf.PageText(1).contains(QString::fromUtf8("\xF0\x9D\x99\xB0"))) << Face;

    // Boxes for characters no face draws still read back as themselves.
    QProcess ToText;
    ToText.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), Options.Output, QStringLiteral("-")});
    ASSERT_TRUE(ToText.waitForFinished(60000));
    const QString Text = QString::fromUtf8(ToText.readAllStandardOutput()).remove(QRegularExpression("\\s"));
    for (const char* Part : {"\xE0\xB4\xAA\xE0\xB5\x87\xE0\xB4\xB0\xE0\xB5\x8D", "{\xE4\xBD\xA0\xE5\xA5\xBD}",
                             "'\xF0\x9F\x98\x80'", "{\x18^\x01}",
                             "'ASCII;\xE0\xB4\xAA\xE0\xB5\x87" "ASCII;\xE8\xBF\x99'"})
      EXPECT_TRUE(Text.contains(QString::fromUtf8(Part))) << Face << ": " << Part << " in " << Text.toStdString();
    // MuPDF reads a glyph through its font's map alone: each box has a code
    // of its own there.
    const QString Mu = Pdf.PageText(1).remove(QRegularExpression("\\s"));
    for (const char* Part : {"'\xE0\xB4\xAA\xE0\xB5\x87\xE0\xB4\xB0\xE0\xB5\x8D';", "{\xE4\xBD\xA0\xE5\xA5\xBD}",
                             "'ASCII;\xE0\xB4\xAA\xE0\xB5\x87" "ASCII;\xE8\xBF\x99';"})
      EXPECT_TRUE(Mu.contains(QString::fromUtf8(Part))) << Face << ": " << Part << " in " << Mu.toStdString();
    EXPECT_FALSE(Mu.contains(QChar::ReplacementCharacter)) << Face << ": " << Mu.toStdString();
  }
}

// TrueType faces and one with CFF outlines: each embedded as a subset with
// a map back to the text, so the document searches and copies.
TEST_F(Export, MonospacedFacesAreEmbeddedAsText)
{
  qint64 DefaultSize = 0;
  for (const auto& [Family, Embedded] : {std::pair{"", "LiberationMono"}, std::pair{"DejaVu Sans Mono", "DejaVuSansMono"},
                                         std::pair{"Nimbus Mono PS", "NimbusMonoPS"}}) {
    SCOPED_TRACE(Family);
    Options.FontFamily = Family;
    ExportPdf(Options);
    const qint64 Size = QFileInfo(Options.Output).size();
    if (DefaultSize == 0)
      DefaultSize = Size;
    EXPECT_LE(Size, DefaultSize * 3 / 2);

    QProcess Fonts;
    Fonts.start(QStringLiteral("pdffonts"), {Options.Output});
    ASSERT_TRUE(Fonts.waitForFinished(60000));
    const QStringList Lines = QString::fromUtf8(Fonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).mid(2);
    int Faces = 0;
    for (const QString& Line : Lines) {
      EXPECT_TRUE(Line.contains(QRegularExpression("^[A-Z]{6}\\+\\S+ .* yes yes yes "))) << Line.toStdString();
      Faces += Line.contains(QLatin1String(Embedded)) ? 1 : 0;
    }
    EXPECT_EQ(Faces, 3) << "regular, bold and italic";

    const TPdfText Pdf = ReadPdf(Options.Output);
    EXPECT_TRUE(Pdf.PageText(5).contains("354:"));
    const TPdfSpan* Begin = Pdf.Find(1, "begin");
    ASSERT_TRUE(Begin);
    EXPECT_TRUE(Begin->Font.contains(QLatin1String(Embedded)) && Begin->Font.contains("Bold")) << Begin->Font.toStdString();
    const TPdfSpan* Comment = Pdf.Find(1, "{ grey comment }");
    ASSERT_TRUE(Comment);
    EXPECT_TRUE(Comment->Font.contains(QLatin1String(Embedded)) && (Comment->Flags & 2)) << Comment->Font.toStdString();
  }
}

TEST_F(Export, PageRangeLetterPaperAndNoLineNumbers)
{
  Options.Pages = TPageRange{2, 3};
  Options.LineNumbers = false;
  Options.Paper = "Letter";
  ExportPdf(Options);
  const TPdfText Pdf = ReadPdf(Options.Output);
  EXPECT_EQ(Pdf.PageSize, "612x792");
  ASSERT_EQ(Pdf.Pages, 2);
  const QRegularExpression Indicator(QStringLiteral("Page (\\d+)/(\\d+)"));
  const QRegularExpressionMatch First = Indicator.match(Pdf.PageText(1));
  ASSERT_TRUE(First.hasMatch());
  EXPECT_EQ(First.captured(1), "2");
  EXPECT_TRUE(Pdf.PageText(2).contains(QStringLiteral("Page 3/%1").arg(First.captured(2))));
  const QRegularExpression Label(QStringLiteral("^\\d+:$"));
  for (const TPdfSpan& Span : Pdf.Spans)
    EXPECT_FALSE(Label.match(Span.Text).hasMatch()) << "line number " << Span.Text.toStdString();
}

TEST_F(Export, TabStopsAndWrappedLinesReadBack)
{
  // The strings start on column 8 of both lines when a tab goes to the
  // next multiple of 8; a long comment wraps, each word once, in order.
  QByteArray Comment = "{";
  for (int Word = 1; Word <= 80; ++Word)
    Comment += " w" + QByteArray::number(Word).rightJustified(3, '0');
  Comment += " }";
  Options.Inputs = {Dir.Write("tabs.pas", "{c}\t'tab'\n12345678'cells'\n" + Comment + "\nend.\n")};
  Options.TabWidth = 8;
  Options.Wrap = true;
  ExportPdf(Options);
  const TPdfText Pdf = ReadPdf(Options.Output);
  ASSERT_EQ(Pdf.Pages, 1);
  const TPdfSpan* AfterTab = Pdf.Find(1, QStringLiteral("'tab'"));
  const TPdfSpan* AfterCells = Pdf.Find(1, QStringLiteral("'cells'"));
  ASSERT_TRUE(AfterTab && AfterCells);
  EXPECT_NEAR(AfterTab->X, AfterCells->X, 0.1);

  QString Grey;
  int Marks = 0;
  for (const TPdfSpan& Span : Pdf.Spans) {
    if (Span.Color == QStringLiteral("#808080") && Span.Text != QStringLiteral("{c}"))
      Grey += Span.Text;
    Marks += Span.Text.count(u'\u00BB');
  }
  QStringList Words;
  const QRegularExpression Word(QStringLiteral("w\\d{3}"));
  for (auto Match = Word.globalMatch(Grey); Match.hasNext();)
    Words << Match.next().captured();
  ASSERT_EQ(Words.size(), 80) << Grey.toStdString();
  for (int I = 0; I < 80; ++I)
    EXPECT_EQ(Words[I], QStringLiteral("w%1").arg(I + 1, 3, 10, QLatin1Char('0')));
  EXPECT_GE(Marks, 2) << "the comment takes three rows or more";
  EXPECT_TRUE(Pdf.Find(1, QStringLiteral("end")));
}

TEST_F(Export, FailuresLeaveNoFile)
{
  Options.Pages = TPageRange{4, 9};
  ExpectFailure("Page range 4-9 is outside the document (pages 1-5)");
  Options.Pages = TPageRange{6, 6};
  ExpectFailure("outside the document");
  Options.Pages.reset();

  Options.Paper = "Huge";
  ExpectFailure("Unknown paper size Huge");
  Options.Paper = "A4";

  Options.Output = Dir.Path("no/such/folder/out.pdf");
  ExpectFailure("Cannot write " + Options.Output);
  Options.Output = Dir.Path("out.pdf");

  Options.Inputs = {Dir.Path("missing.pas")};
  ExpectFailure("File not found: " + Options.Inputs[0]);
  Options.Inputs = {"/dev/zero"};
  ExpectFailure("not a regular file");
}

TEST_F(Export, ReplacingAnExistingDocumentKeepsItUntilTheNewOneIsDone)
{
  Options.Pages = TPageRange{2, 3};
  ExportPdf(Options);
  ASSERT_EQ(ReadPdf(Options.Output).Pages, 2);
  Options.Pages = TPageRange{9, 9};
  EXPECT_THROW(ExportPdf(Options), Exception);
  EXPECT_EQ(ReadPdf(Options.Output).Pages, 2) << "the old file stays";
  Options.Pages.reset();
  ExportPdf(Options);
  EXPECT_EQ(ReadPdf(Options.Output).Pages, 5);
}

// A page's spans as it shows them, less the time of printing.
QStringList PageSpans(const TPdfText& Pdf, int Page)
{
  QStringList Spans;
  for (const TPdfSpan& Span : Pdf.Spans)
    if (Span.Page == Page && !Span.Text.startsWith(QLatin1String("Printed ")))
      Spans << QStringLiteral("%1 %2 %3 %4").arg(Span.Font, Span.Color).arg(Span.Flags).arg(Span.Text);
  return Spans;
}

TEST_F(Export, SeveralFilesMakeOneDocumentEachFileLaidOutAsAlone)
{
  // A short file, one whose brace comment runs over its first page break
  // (82 rows a page), and an empty one.
  QByteArray Long;
  for (int I = 1; I <= 80; ++I)
    Long += "x := " + QByteArray::number(I) + ";\n";
  Long += "{ a comment\n  that runs\n  over the break }\nbegin end.\n";
  const QStringList Files{Dir.Write("short.pas", "begin\n  s := 'x';\nend.\n"), Dir.Write("long.pas", Long),
                          Dir.Write("empty.pas", "")};
  Options.Inputs = Files;
  ExportPdf(Options);
  const TPdfText All = ReadPdf(Options.Output);

  std::vector<std::pair<int, QString>> Outline;
  int First = 1;
  for (const QString& File : Files) {
    SCOPED_TRACE(File.toStdString());
    TPdfExportOptions Alone = Options;
    Alone.Inputs = {File};
    Alone.Output = Dir.Path("alone.pdf");
    ExportPdf(Alone);
    const TPdfText Own = ReadPdf(Alone.Output);
    Outline.emplace_back(First, File);
    for (int Page = 1; Page <= Own.Pages; ++Page) {
      EXPECT_EQ(PageSpans(All, First + Page - 1), PageSpans(Own, Page)) << "page " << Page;
      EXPECT_TRUE(All.PageText(First + Page - 1).contains(QStringLiteral("Page %1/%2").arg(Page).arg(Own.Pages)));
    }
    First += Own.Pages;
  }
  EXPECT_EQ(First - 1, 4) << "1 + 2 + 1 pages";
  EXPECT_EQ(All.Pages, First - 1);
  EXPECT_EQ(All.Outline, Outline);

  QProcess Info;
  Info.start(QStringLiteral("pdfinfo"), {Options.Output});
  ASSERT_TRUE(Info.waitForFinished(60000));
  EXPECT_TRUE(QString::fromUtf8(Info.readAllStandardOutput()).contains(QRegularExpression("Title: +short.pas and 2 more files")));
}

TEST_F(Export, AFolderStandsForItsUnitsInPathOrder)
{
  ASSERT_TRUE(QDir(Dir.Path(".")).mkpath("src/b") && QDir(Dir.Path(".")).mkpath("src/none"));
  const QString B = Dir.Write("src/b/b.pp", "b;\n");
  const QString A = Dir.Write("src/a.PAS", "a;\n");
  const QString C = Dir.Write("src/c.inc", "c;\n");
  Dir.Write("src/notes.txt", "not a unit\n");
  Options.Inputs = {Dir.Path("src"), Options.Inputs[0]};
  ExportPdf(Options);
  const TPdfText Pdf = ReadPdf(Options.Output);
  QStringList Titles;
  for (const auto& Entry : Pdf.Outline)
    Titles << Entry.second;
  EXPECT_EQ(Titles, (QStringList{A, B, C, Options.Inputs[1]}));
}

// The first span on Page whose text holds Text: in black and white, tokens
// of one colour and style run together.
const TPdfSpan* SpanWith(const TPdfText& Pdf, int Page, const QString& Text)
{
  for (const TPdfSpan& Span : Pdf.Spans)
    if (Span.Page == Page && Span.Text.contains(Text))
      return &Span;
  return nullptr;
}

// Black and white leaves no colour on the rendered page and no fill in the
// bands, and keeps the styles: bold keywords, italic comments.
TEST_F(Export, BlackAndWhiteLeavesNoColourAndKeepsTheStyles)
{
  const QString File = Dir.Write("looks.pas", "{ brace }\nbegin // line\n  x := 'text';\nend.\n");
  Options.Inputs = {File};
  const struct {
    bool Monochrome;
    const char* Header;
    const char* Gutter;
    const char* Operator;
    const char* String;
    const char* LineComment;
    bool Coloured;
  } Cases[] = {
    {false, "#0000FF", "#800000", "#FF0080", "#0000FF", "#FF0000", true},
    {true, "#000000", "#000000", "#000000", "#000000", "#808080", false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Monochrome ? "black and white" : "colour");
    Options.Monochrome = Case.Monochrome;
    ExportPdf(Options);
    const TPdfText Pdf = ReadPdf(Options.Output);
    for (const auto& [Text, Color] : {std::pair{File, Case.Header}, std::pair{QStringLiteral("2:"), Case.Gutter},
                                      std::pair{QStringLiteral(":="), Case.Operator},
                                      std::pair{QStringLiteral("'text'"), Case.String},
                                      std::pair{QStringLiteral("// line"), Case.LineComment},
                                      std::pair{QStringLiteral("{ brace }"), "#808080"},
                                      std::pair{QStringLiteral("begin"), "#000000"}}) {
      // A span that is the text, before one that holds it: the footer's
      // time holds "2:" at some minutes.
      const TPdfSpan* Span = Pdf.Find(1, Text);
      if (!Span)
        Span = SpanWith(Pdf, 1, Text);
      ASSERT_TRUE(Span) << Text.toStdString();
      EXPECT_EQ(Span->Color, Color) << Text.toStdString();
    }
    EXPECT_TRUE(Pdf.Find(1, "begin")->Font.contains("Bold"));
    for (const char* Comment : {"{ brace }", "// line"}) {
      const TPdfSpan* Span = Pdf.Find(1, Comment);
      ASSERT_TRUE(Span) << Comment;
      EXPECT_TRUE(Span->Font.contains("Italic")) << Span->Font.toStdString();
    }

    const std::vector<TPageInk> Ink = RenderPdf(Options.Output);
    ASSERT_EQ(Ink.size(), 1u);
    EXPECT_EQ(Ink[0].Coloured > 0, Case.Coloured) << Ink[0].Coloured;
    // A band with a fill is some twenty rows of ink; the rules are one.
    EXPECT_EQ(Ink[0].FilledRows > 10, !Case.Monochrome) << Ink[0].FilledRows;
  }
}

// A file of Pages pages: 82 rows fit an A4 page.
QByteArray PagesOf(int Pages)
{
  QByteArray Text;
  for (int Line = 1; Line <= 82 * (Pages - 1) + 10; ++Line)
    Text += "x := " + QByteArray::number(Line) + ";\n";
  return Text;
}

// The contents pages open the document and count in it: each file's line
// shows its path from the folder in the title (cut at the start when too
// wide), first sheet and page count, and links to that sheet, where the
// file's own "Page 1/n" stands. One page a sheet, a file's first sheet is
// its first page; several, or both sides printed, every file (the contents
// too) starts a sheet of its own, on the front of one.
TEST_F(Export, ContentsLinkEachFileToItsFirstPage)
{
  const QString Long(200, u'd');
  const struct {
    std::vector<int> PageCounts;
    // The folder of the files, and the one under it that every other file
    // is in.
    QString Folder;
    QString Deeper;
    int ContentsPages;
    TSheetOptions Sheets;
    std::vector<int> FirstSheets;
    int SheetCount;
  } Cases[] = {
    {{2, 1, 3}, "src", "", 1, {}, {2, 4, 5}, 7},
    {{2, 1, 3}, "src", "inc", 1, {}, {2, 4, 5}, 7},
    {std::vector<int>(60, 1), "src", "", 2, {}, {}, 62},
    {{1, 2}, "src/" + Long, "", 1, {}, {2, 3}, 4},
    {{1, 2}, "src", Long, 1, {}, {2, 3}, 4},
    {{2, 1, 3}, "src", "", 1, {2, TDuplex::None}, {2, 3, 4}, 5},
    {{2, 1, 3}, "src", "", 1, {1, TDuplex::LongEdge}, {3, 5, 7}, 9},
    {{3, 1, 5}, "src", "", 1, {4, TDuplex::ShortEdge}, {3, 5, 7}, 8},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.PageCounts.size() << " files, " << Case.Sheets.PagesPerSheet
                                    << " a sheet, duplex " << static_cast<int>(Case.Sheets.Duplex) << ", "
                                    << Case.Deeper.size() << " deeper");
    TTempDir Project;
    ASSERT_TRUE(QDir(Project.Path(".")).mkpath(Case.Folder + "/" + Case.Deeper));
    Options.Inputs.clear();
    QStringList Listed;
    for (std::size_t I = 0; I < Case.PageCounts.size(); ++I) {
      const QString Deeper = I % 2 == 1 && !Case.Deeper.isEmpty() ? Case.Deeper + "/" : QString();
      Listed << QStringLiteral("%1u%2.pas").arg(Deeper).arg(I, 2, 10, QChar(u'0'));
      Options.Inputs << Project.Write(Case.Folder + "/" + Listed.back(), PagesOf(Case.PageCounts[I]));
    }
    Options.Contents = true;
    Options.Sheets = Case.Sheets;
    ExportPdf(Options);
    const TPdfText Pdf = ReadPdf(Options.Output);

    ASSERT_EQ(Pdf.Links.size(), Case.PageCounts.size());
    int First = Case.ContentsPages + 1;
    for (std::size_t I = 0; I < Case.PageCounts.size(); ++I) {
      const QString& Path = Options.Inputs[static_cast<qsizetype>(I)];
      const QString& Line = Listed[static_cast<qsizetype>(I)];
      SCOPED_TRACE(Path.toStdString());
      if (!Case.FirstSheets.empty())
        First = Case.FirstSheets[I];
      const int Count = Case.PageCounts[I];
      const TPdfLink& Link = Pdf.Links[I];
      EXPECT_LE(Link.Page, Case.ContentsPages);
      EXPECT_EQ(Link.Target, First);
      const bool LineCut = Line.size() > 100;
      EXPECT_TRUE(Link.Text.startsWith(LineCut ? QStringLiteral("\u2026") : Line + " ")) << Link.Text.toStdString();
      EXPECT_TRUE(Link.Text.endsWith(QStringLiteral("%1 %2 %3").arg(QFileInfo(Path).fileName()).arg(First).arg(Count)))
        << Link.Text.toStdString();
      // A header too long for the page runs off it.
      const bool HeaderCut = Path.size() > 100;
      EXPECT_TRUE(Pdf.PageText(First).contains((HeaderCut ? QString() : Path + " ") + "Page 1/" + QString::number(Count)));
      First += Count;
    }
    EXPECT_EQ(Pdf.Links.back().Page, Case.ContentsPages);
    EXPECT_EQ(Pdf.Pages, Case.SheetCount);
    EXPECT_EQ(Pdf.PageText(1).contains("First sheet"), Case.Sheets.PagesPerSheet > 1);
    ASSERT_FALSE(Pdf.Outline.empty());
    EXPECT_EQ(Pdf.Outline.front(), std::pair(1, QStringLiteral("Contents")));
    const QString Title = Case.Folder.size() > 100 ? QStringLiteral("\u2026d+")
                                                   : QRegularExpression::escape(Project.Path(Case.Folder));
    const QString Date = QLocale().toString(QDate::currentDate(), QLocale::LongFormat);
    EXPECT_TRUE(Pdf.PageText(1).contains(QRegularExpression(Title + " " + QRegularExpression::escape(Date))))
      << Pdf.PageText(1).left(400).toStdString();
  }
}

// The contents list the files drawn: one skipped has no line, and the
// links of those after it still land on their first pages.
TEST_F(Export, ContentsLeaveOutAFileSkipped)
{
  Options.Inputs = {Dir.Write("a.pas", PagesOf(2)), QStringLiteral("/dev/zero"), Dir.Write("c.pas", PagesOf(3))};
  Options.Contents = true;
  Options.KeepGoing = true;
  ExportPdf(Options);
  const TPdfText Pdf = ReadPdf(Options.Output);
  EXPECT_EQ(Pdf.Pages, 6);
  ASSERT_EQ(Pdf.Links.size(), 2u);
  EXPECT_EQ(Pdf.Links[0].Target, 2);
  EXPECT_EQ(Pdf.Links[1].Target, 4);
  EXPECT_TRUE(Pdf.Links[1].Text.endsWith("c.pas 4 3")) << Pdf.Links[1].Text.toStdString();
  EXPECT_TRUE(Pdf.PageText(4).contains("c.pas Page 1/3"));
  EXPECT_FALSE(Pdf.PageText(1).contains("zero"));
  EXPECT_EQ(Pdf.Outline.front(), std::pair(1, QStringLiteral("Contents")));
}

// A file that cannot be read stops the export with its name and leaves
// nothing; --keep-going skips it with a warning.
TEST_F(Export, BadFilesStopTheExportOrAreSkipped)
{
  ASSERT_TRUE(QDir(Dir.Path(".")).mkpath("empty-folder"));
  const QString Good = Options.Inputs[0];
  for (const auto& [Bad, Message] : {std::pair{Dir.Path("missing.pas"), QStringLiteral("File not found: ")},
                                     std::pair{QStringLiteral("/dev/zero"), QStringLiteral("not a regular file")},
                                     std::pair{Dir.Path("empty-folder"), QStringLiteral("No Pascal units in folder ")}}) {
    SCOPED_TRACE(Bad.toStdString());
    Options.Inputs = {Good, Bad};
    Options.KeepGoing = false;
    ExpectFailure(Message);
    Options.KeepGoing = true;
    ExportPdf(Options);
    const TPdfText Pdf = ReadPdf(Options.Output);
    EXPECT_EQ(Pdf.Pages, 5);
    ASSERT_EQ(Pdf.Outline.size(), 1u);
    EXPECT_EQ(Pdf.Outline[0].second, Good);
    QFile::remove(Options.Output);
  }
  Options.Inputs = {Dir.Path("missing.pas"), Dir.Path("empty-folder")};
  ExpectFailure("None of the files could be exported");
}

// The routines of tests/data/Routines.pas, with the line of each heading.
struct TFixtureRoutine {
  const char* Title;
  int Line;
  int Depth;
};
constexpr TFixtureRoutine FixtureRoutines[] = {
  {"TShape.Create", 43, 0},  {"TShape.Destroy", 48, 0}, {"TShape.Area", 53, 0}, {"Side", 60, 1},
  {"Deeper", 62, 2},         {"TShape.Make", 82, 0},    {"Fresh", 87, 1},       {"Spare", 92, 1},
  {"TShape.Grow", 101, 0},   {"TShape.Grow", 108, 0},   {"TPoint.Add", 116, 0}, {"TList<T>.Add", 122, 0},
  {"Later", 128, 0},         {"Draw", 132, 0},          {"Twice", 141, 0}};

// Each routine is in the outline, nested as in the file and under the
// file's entry when there are several, and points at the page (or sheet)
// whose gutter shows the number of its heading's line: wrapped rows move
// it.
TEST_F(Export, TheOutlineHoldsEachRoutineAtThePageThatShowsItsHeading)
{
  QFile Fixture(QStringLiteral(PRENTALO_TESTS_DIR "/data/Routines.pas"));
  ASSERT_TRUE(Fixture.open(QIODevice::ReadOnly));
  // A line that wraps to many rows.
  const QString Unit = Dir.Write("routines.pas", "{" + QByteArray(3000, 'x') + "}\n" + Fixture.readAll());
  const QString Five = Options.Inputs[0];
  // Margins of 10 pt on A4 start the second page at Fresh, nested in a
  // routine of the first.
  constexpr double TenPoints = 10 * 25.4 / 72;
  Options.Margins = {TenPoints, TenPoints, TenPoints, TenPoints};
  const struct {
    const char* Name;
    bool Wrap;
    bool AfterFive;
    std::optional<TPageRange> Pages;
    int PagesPerSheet;
  } Cases[] = {{"alone", false, false, std::nullopt, 1},
               {"wrapped", true, false, std::nullopt, 1},
               {"after another file", false, true, std::nullopt, 1},
               {"two pages a sheet", false, true, std::nullopt, 2},
               {"second page", false, false, TPageRange{2, 2}, 1}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Options.Inputs = Case.AfterFive ? QStringList{Five, Unit} : QStringList{Unit};
    Options.Wrap = Case.Wrap;
    Options.Pages = Case.Pages;
    Options.Sheets.PagesPerSheet = Case.PagesPerSheet;
    ExportPdf(Options);
    const TPdfText Pdf = ReadPdf(Options.Output);

    QStringList Expected;
    // Where each entry points: the file in the header band, and the line.
    std::vector<std::pair<QString, int>> Shown;
    if (Case.AfterFive) {
      Expected << "1 " + Five << "1 " + Unit;
      Shown = {{Five, 1}, {Unit, 1}};
    }
    for (const auto& [Title, Line, Depth] : FixtureRoutines) {
      // The second page starts at Fresh: it and Spare, nested in a routine
      // on the first, come up to the top.
      if (Case.Pages && Line < 87)
        continue;
      const int Level = Case.Pages ? 1 : Depth + (Case.AfterFive ? 2 : 1);
      Expected << QStringLiteral("%1 %2").arg(Level).arg(QString::fromLatin1(Title));
      Shown.emplace_back(Unit, Line + 1);
    }
    QStringList Listed;
    ASSERT_EQ(Pdf.Outline.size(), Pdf.OutlineLevels.size());
    for (std::size_t I = 0; I < Pdf.Outline.size(); ++I)
      Listed << QStringLiteral("%1 %2").arg(Pdf.OutlineLevels[I]).arg(Pdf.Outline[I].second);
    ASSERT_EQ(Listed, Expected);
    for (std::size_t I = 0; I < Shown.size(); ++I) {
      const auto& [Page, Title] = Pdf.Outline[I];
      const auto& [File, Line] = Shown[I];
      EXPECT_TRUE(Pdf.Find(Page, File) && Pdf.Find(Page, QStringLiteral("%1:").arg(Line)))
        << Title.toStdString() << " on page " << Page;
    }
  }
}

TEST(ExportCommandLine, PagesTakeOneFile)
{
  for (const QStringList& Files : {QStringList{"a.pas", "b.pas"}, QStringList{"."}}) {
    const TCommandLine Line =
      ParseCommandLine(QStringList{"prentalo", "--pdf", "out.pdf", "--pages", "1-2"} + Files);
    EXPECT_EQ(Line.Command, TCommand::Usage);
    EXPECT_TRUE(Line.Message.startsWith("prentalo: --pages takes one FILE")) << Line.Message.toStdString();
  }
  const TCommandLine Many = ParseCommandLine({"prentalo", "--pdf", "out.pdf", "--keep-going", "a.pas", "src"});
  EXPECT_EQ(Many.Command, TCommand::ExportPdf);
  EXPECT_EQ(Many.Export.Inputs, (QStringList{"a.pas", "src"}));
  EXPECT_TRUE(Many.Export.KeepGoing);
  const TCommandLine Window = ParseCommandLine({"prentalo", "a.pas", "b.pas"});
  EXPECT_EQ(Window.Command, TCommand::ShowWindow);
  EXPECT_EQ(Window.Files, (QStringList{"a.pas", "b.pas"})) << "the window opens them as a project";
}

TEST(ExportCommandLine, TabWidthAndWrapApplyToExportAndPrinting)
{
  for (const char* Bad : {"0", "17", "4x", ""}) {
    const TCommandLine Line = ParseCommandLine({"prentalo", "--pdf", "out.pdf", "--tab-width", Bad, "a.pas"});
    EXPECT_EQ(Line.Command, TCommand::Usage) << Bad;
    EXPECT_TRUE(Line.Message.startsWith("prentalo: --tab-width takes")) << Line.Message.toStdString();
  }
  const TCommandLine Export = ParseCommandLine({"prentalo", "--pdf", "out.pdf", "--tab-width", "8", "--wrap", "a.pas"});
  EXPECT_EQ(Export.Export.TabWidth, 8);
  EXPECT_TRUE(Export.Export.Wrap);
  const TCommandLine Print = ParseCommandLine({"prentalo", "--print", "--tab-width", "16", "a.pas"});
  EXPECT_EQ(Print.Print.TabWidth, 16);
  EXPECT_FALSE(Print.Print.Wrap);
  const TCommandLine Plain = ParseCommandLine({"prentalo", "--pdf", "out.pdf", "a.pas"});
  EXPECT_EQ(Plain.Export.TabWidth, 1);
  EXPECT_FALSE(Plain.Export.Wrap);
}

TEST(ExportCommandLine, MonochromeAppliesToExportAndPrinting)
{
  const TCommandLine Export = ParseCommandLine({"prentalo", "--pdf", "out.pdf", "--monochrome", "a.pas"});
  EXPECT_TRUE(Export.Export.Monochrome);
  EXPECT_FALSE(ParseCommandLine({"prentalo", "--pdf", "out.pdf", "a.pas"}).Export.Monochrome);
  EXPECT_TRUE(ParseCommandLine({"prentalo", "--print", "--monochrome", "a.pas"}).Print.Monochrome);
  const TCommandLine Window = ParseCommandLine({"prentalo", "--monochrome", "a.pas"});
  EXPECT_EQ(Window.Command, TCommand::Usage);
  EXPECT_TRUE(Window.Message.startsWith("prentalo: --monochrome applies to --pdf and --print"))
    << Window.Message.toStdString();
}

TEST(ExportCommandLine, ContentsTakeAWholeExport)
{
  EXPECT_TRUE(ParseCommandLine({"prentalo", "--pdf", "out.pdf", "--toc", "a.pas", "b.pas"}).Export.Contents);
  EXPECT_FALSE(ParseCommandLine({"prentalo", "--pdf", "out.pdf", "a.pas", "b.pas"}).Export.Contents);
  for (const auto& [Arguments, Message] :
       {std::pair{QStringList{"--print", "--toc", "a.pas"}, "--toc applies to --pdf only."},
        std::pair{QStringList{"--toc", "a.pas"}, "--toc applies to --pdf only."},
        std::pair{QStringList{"--pdf", "out.pdf", "--toc", "--pages", "1-2", "a.pas"}, "--toc lists whole files"},
        // OUT forgotten: the next option is not taken for the file's name.
        std::pair{QStringList{"--pdf", "--toc", "--nup", "2", "a.pas", "b.pas"},
                  "--pdf takes OUT first, and --toc is an option: write ./--toc"}}) {
    const TCommandLine Line = ParseCommandLine(QStringList{"prentalo"} + Arguments);
    EXPECT_EQ(Line.Command, TCommand::Usage) << Message;
    EXPECT_TRUE(Line.Message.startsWith(QStringLiteral("prentalo: ") + Message)) << Line.Message.toStdString();
  }
}

// The program itself: no display needed, errors on standard error.
TEST(ExportCommand, RunsHeadlessAndReportsErrors)
{
  TTempDir Dir;
  const QString Input = Dir.Write("a.pas", "begin end.\n");
  const auto Run = [](const QStringList& Arguments) {
    QProcess Program;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.remove("DISPLAY");
    Environment.remove("WAYLAND_DISPLAY");
    Environment.remove("QT_QPA_PLATFORM");
    Program.setProcessEnvironment(Environment);
    Program.start(QStringLiteral(PRENTALO_BINARY), Arguments);
    EXPECT_TRUE(Program.waitForFinished(60000));
    return std::pair(Program.exitCode(), QString::fromLocal8Bit(Program.readAllStandardError()));
  };

  EXPECT_EQ(Run({"--pdf", Dir.Path("a.pdf"), Input}).first, 0);
  EXPECT_EQ(ReadPdf(Dir.Path("a.pdf")).Pages, 1);

  const auto [MissingStatus, MissingError] = Run({"--pdf", Dir.Path("b.pdf"), Dir.Path("none.pas")});
  EXPECT_EQ(MissingStatus, 1);
  EXPECT_TRUE(MissingError.contains("File not found")) << MissingError.toStdString();

  const auto [UsageStatus, UsageError] = Run({"--pdf", Dir.Path("c.pdf"), "--pages", "two", Input});
  EXPECT_EQ(UsageStatus, 2);
  EXPECT_TRUE(UsageError.contains("--pages takes FROM-TO")) << UsageError.toStdString();
  EXPECT_FALSE(QFile::exists(Dir.Path("b.pdf")));
  EXPECT_FALSE(QFile::exists(Dir.Path("c.pdf")));

  EXPECT_EQ(Run({"--version"}).first, 0);

  const auto [StandInStatus, StandIn] = Run({"--pdf", Dir.Path("d.pdf"), "--font", "No Such Face", Input});
  EXPECT_EQ(StandInStatus, 0) << "the export goes on";
  EXPECT_TRUE(StandIn.contains("font \"No Such Face\" is not installed; using \"Liberation Mono\", the default"))
    << StandIn.toStdString();
  // The designed monospace face stands in, not a proportional one.
  const TPdfText StandInPdf = ReadPdf(Dir.Path("d.pdf"));
  EXPECT_EQ(StandInPdf.Pages, 1);
  for (const TPdfSpan& Span : StandInPdf.Spans)
    EXPECT_TRUE(Span.Font.startsWith("Liberation")) << Span.Font.toStdString();
  EXPECT_FALSE(Run({"--pdf", Dir.Path("e.pdf"), "--font", "Liberation Mono", Input}).second.contains("not installed"));
}

} // namespace

// The document is the same, byte for byte but its date, whatever the
// number of workers: faces, glyphs and objects are numbered in document
// order, and a long file's runs of pages join where one worker would have
// put them.
struct TWorkersCase {
  const char* Name;
  int PagesPerSheet;
  TDuplex Duplex;
  bool Contents;
  bool Wrap;
  bool Monochrome;
  TSyntax Syntax;
  // Unequal sides move every back, in a stream of its own.
  TMargins Margins = {};
};

class ExportWorkers : public ::testing::TestWithParam<TWorkersCase> {};

QByteArray WithoutDate(QByteArray Document)
{
  static const QRegularExpression Date(QStringLiteral("/CreationDate \\(D:[0-9]+Z\\)"));
  return QString::fromLatin1(Document).replace(Date, QStringLiteral("/CreationDate ()")).toLatin1();
}

TEST_P(ExportWorkers, MakeTheSameDocumentWhateverTheirNumber)
{
  const TWorkersCase& Case = GetParam();
  TTempDir Dir;
  // 140 pages: runs of pages on several workers; a comment across page
  // breaks; text in other scripts and a character no face draws.
  QByteArray Long = "{ a comment\n";
  for (int I = 1; I <= 12000; ++I)
    Long += (I % 500 == 0 ? "} procedure P" + QByteArray::number(I) + "; begin end; {\n" : "x := " + QByteArray::number(I) + "; // Ωμέγα\n");
  Long += "} \xe4\xb8\xad\xe6\x96\x87 \xf3\xa0\x80\x80 end.\n";
  TPdfExportOptions Options;
  Options.Inputs = {Dir.Write("short.pas", "begin\n  s := 'x';\nend.\n"), Dir.Write("long.pas", Long),
                    Dir.Write("empty.pas", ""), Dir.Write("odd.pas", FivePages())};
  Options.Sheets.PagesPerSheet = Case.PagesPerSheet;
  Options.Sheets.Duplex = Case.Duplex;
  Options.Contents = Case.Contents;
  Options.Wrap = Case.Wrap;
  Options.Monochrome = Case.Monochrome;
  Options.Syntax = Case.Syntax;
  Options.Margins = Case.Margins;
  SetClock([] { return QDateTime(QDate(2024, 5, 1), QTime(10, 0)); });
  std::vector<QByteArray> Documents;
  for (const char* Jobs : {"1", "2", "8"}) {
    qputenv("PRENTALO_JOBS", Jobs);
    Options.Output = Dir.Path(QStringLiteral("out%1.pdf").arg(Jobs));
    ExportPdf(Options);
    QFile File(Options.Output);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    Documents.push_back(WithoutDate(File.readAll()));
  }
  qunsetenv("PRENTALO_JOBS");
  SetClock({});
  // Several runs of pages, whatever goes on a sheet.
  EXPECT_GT(ReadPdf(Dir.Path("out1.pdf")).Pages * Case.PagesPerSheet, 140);
  EXPECT_EQ(Documents[0], Documents[1]) << "2 workers";
  EXPECT_EQ(Documents[0], Documents[2]) << "8 workers";
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportWorkers,
                         ::testing::Values(TWorkersCase{"plain", 1, TDuplex::None, false, false, false, TSyntax::Classic},
                                           TWorkersCase{"two_up_both_sides_contents", 2, TDuplex::LongEdge, true, false,
                                                        false, TSyntax::Classic},
                                           TWorkersCase{"four_up_wrapped", 4, TDuplex::None, false, true, false,
                                                        TSyntax::Classic},
                                           TWorkersCase{"black_and_white_modern", 1, TDuplex::ShortEdge, true, false,
                                                        true, TSyntax::Modern},
                                           TWorkersCase{"mirrored_margins_contents", 1, TDuplex::LongEdge, true, false,
                                                        false, TSyntax::Classic, {12, 15, 30, 10}}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

/*
 * Checks how pages are laid out on sheets of paper, from the geometry of the cells to the exported
 * PDF and the command line options. TSheetLog stands in for the real printer beneath
 * TSheetPrinter: a placement is set, text is drawn, and the log notes that text under the cell
 * whose placement matches. Its summary string is then compared with a table. A sheet has to be
 * begun before anything is drawn, since text goes to the last sheet in the list.
 */
#include "page/Sheets.h"
#include "cli/CommandLine.h"
#include "export/PdfExport.h"
#include "tests/support/PdfText.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QRect>
#include <gtest/gtest.h>

namespace {

// A printer of sheets that notes, for each sheet, the text drawn in each
// cell, found by the placement in force.
class TSheetLog : public TPrinter, public TCanvas {
public:
  // The cells come from SheetCells, and TextOut compares placements for equality, so drawing under
  // any other placement fails the test.
  TSheetLog(QSize Sheet, int PagesPerSheet, QSize Page)
    : FSheet(Sheet), FCells(SheetCells(PagesPerSheet, Sheet, Page))
  {
  }

  // Sheets as "1.1 1.2|1.3 -|" : cells in order, "-" for an empty one, and
  // nothing for a blank sheet.
  QString Sheets() const
  {
    QStringList Out;
    for (const QStringList& Sheet : FSheets) {
      QStringList Cells = Sheet;
      // Only empty cells at the end are dropped; one before a used cell stays as "-". A sheet of
      // "1.3" and "-" gives "1.3", and a blank sheet gives nothing, which shows as two bars in a
      // row.
      while (!Cells.isEmpty() && Cells.last() == QLatin1String("-"))
        Cells.removeLast();
      Out << Cells.join(u' ');
    }
    return Out.join(u'|');
  }

  // The size of the whole sheet, whereas TSheetPrinter reports that of one page.
  int PageWidth() override { return FSheet.width(); }
  int PageHeight() override { return FSheet.height(); }
  TCanvas& Canvas() override { return *this; }
  bool Printing() const override { return FPrinting; }
  bool ToFile() const override { return true; }
  // Opens the first sheet itself, so NewPage is needed only from the second sheet on.
  void BeginDoc() override
  {
    FPrinting = true;
    NewSheet();
  }
  void NewPage() override { NewSheet(); }
  void EndDoc() override { FPrinting = false; }
  void Abort() override { FPrinting = false; }

  void TextOut(int, int, QStringView Text) override
  {
    const auto Cell = std::find(FCells.begin(), FCells.end(), FPlacement);
    // Returns before the end iterator could be turned into an index past the last cell.
    ASSERT_NE(Cell, FCells.end()) << "drawn outside every cell";
    QString& Shown = FSheets.back()[static_cast<qsizetype>(Cell - FCells.begin())];
    EXPECT_EQ(Shown, QStringLiteral("-")) << "two pages in one cell";
    Shown = Text.toString();
  }
  int TextWidth(QStringView) override { return 1; }
  int TextHeight(QStringView) override { return 1; }
  void Rectangle(int, int, int, int) override {}
  void Line(int, int, int, int) override {}
  void Place(const TPlacement& Placement) override { FPlacement = Placement; }

private:
  void NewSheet()
  {
    FSheets.push_back(QStringList(static_cast<qsizetype>(FCells.size()), QStringLiteral("-")));
    // A placement does not carry over to the next sheet; without a new call of Place, TextOut
    // looks up the default one.
    FPlacement = {};
  }

  QSize FSheet;
  std::vector<TPlacement> FCells;
  std::vector<QStringList> FSheets;
  TPlacement FPlacement;
  bool FPrinting = false;
};

} // namespace

TEST(Sheets, FilesStartOnANewSheetAndOnAFrontWhenTwoSided)
{
  // With two pages a sheet, two sides and files of 5, 1 and 2 pages, the first file fills sheets 1
  // to 3. Sheet 4 stays blank so that the second file starts on a front, sheet 5; sheet 6 is blank
  // for the same reason, and the third file takes sheet 7. A file that ends on a back needs no
  // blank sheet, and none follows the last file.
  const struct {
    int PagesPerSheet;
    TDuplex Duplex;
    std::vector<int> Files; // page counts
    const char* Sheets;
  } Cases[] = {
    {1, TDuplex::None, {3, 2}, "1.1|1.2|1.3|2.1|2.2"},
    {1, TDuplex::LongEdge, {3, 2}, "1.1|1.2|1.3||2.1|2.2"},
    {1, TDuplex::ShortEdge, {2, 3, 1}, "1.1|1.2|2.1|2.2|2.3||3.1"},
    {2, TDuplex::None, {3, 2}, "1.1 1.2|1.3|2.1 2.2"},
    {2, TDuplex::LongEdge, {3, 2}, "1.1 1.2|1.3|2.1 2.2"},
    {2, TDuplex::LongEdge, {5, 1, 2}, "1.1 1.2|1.3 1.4|1.5||2.1||3.1 3.2"},
    {4, TDuplex::None, {1, 1}, "1.1|2.1"},
    {4, TDuplex::LongEdge, {5, 4, 1}, "1.1 1.2 1.3 1.4|1.5|2.1 2.2 2.3 2.4||3.1"},
    {4, TDuplex::LongEdge, {9}, "1.1 1.2 1.3 1.4|1.5 1.6 1.7 1.8|1.9"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.PagesPerSheet << "-up, duplex " << static_cast<int>(Case.Duplex));
    const QSize Page(2000, 3000);
    // Two upright pages side by side need a sheet on its side; one or four fit a sheet of the
    // page's own shape.
    TSheetLog Log(Case.PagesPerSheet == 2 ? QSize(3000, 2000) : Page, Case.PagesPerSheet, Page);
    TSheetPrinter Sheets(Log, {Case.PagesPerSheet, Case.Duplex}, Page);
    EXPECT_EQ(QSize(Sheets.PageWidth(), Sheets.PageHeight()), Page);
    for (std::size_t File = 0; File < Case.Files.size(); ++File) {
      // NextFile already gives the file its first page, so NewPage is called only from page 2 on.
      Sheets.NextFile();
      for (int Number = 1; Number <= Case.Files[File]; ++Number) {
        if (Number > 1)
          Sheets.NewPage();
        Sheets.Canvas().TextOut(0, 0, QStringLiteral("%1.%2").arg(File + 1).arg(Number));
      }
    }
    Sheets.EndDoc();
    EXPECT_EQ(Log.Sheets(), QString::fromLatin1(Case.Sheets));
  }
}

TEST(Sheets, CellsHoldWholePagesInReadingOrderWithoutOverlap)
{
  const QSize A4Upright(9520, 13480);
  const QSize A4Landscape(13700, 9330);
  // Landscape pages, two to an upright sheet, go one above the other.
  const struct {
    int PagesPerSheet;
    QSize Sheet;
    QSize Page;
  } Cases[] = {{2, A4Landscape, A4Upright},
               {4, A4Upright, A4Upright},
               {2, QSize(3000, 100), A4Upright},
               {2, A4Upright, A4Landscape},
               {4, A4Landscape, A4Landscape}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.PagesPerSheet << " on " << Case.Sheet.width() << "x"
                                    << Case.Sheet.height());
    const std::vector<TPlacement> Cells = SheetCells(Case.PagesPerSheet, Case.Sheet, Case.Page);
    ASSERT_EQ(Cells.size(), static_cast<std::size_t>(Case.PagesPerSheet));
    for (std::size_t I = 0; I < Cells.size(); ++I) {
      const TPlacement& Cell = Cells[I];
      const QRectF Page(Cell.X, Cell.Y, Case.Page.width() * Cell.Scale, Case.Page.height() * Cell.Scale);
      // Clip has whole coordinates while a scaled page can end between them, hence the slack of
      // half a unit.
      EXPECT_TRUE(QRectF(Cell.Clip).adjusted(-0.5, -0.5, 0.5, 0.5).contains(Page)) << I;
      EXPECT_TRUE(QRect(QPoint(0, 0), Case.Sheet).contains(Cell.Clip)) << I;
      for (std::size_t J = 0; J < I; ++J) {
        EXPECT_FALSE(Cells[J].Clip.intersects(Cell.Clip)) << J << " and " << I;
        // Left to right, then top to bottom.
        EXPECT_TRUE(Cells[J].Clip.top() < Cell.Clip.top() || Cells[J].Clip.left() < Cell.Clip.left());
      }
    }
  }
  EXPECT_TRUE(SheetCells(1, A4Upright, A4Upright).front().IsIdentity());
  // Pages of A4 two to a sheet come out at about 0.7 of their size, either
  // way round.
  EXPECT_NEAR(SheetCells(2, A4Landscape, A4Upright).front().Scale, 0.69, 0.02);
  // Here the width sets the limit: 9520 / 13700 is 0.695, while half the height would allow 6740 /
  // 9330, or 0.722. In the case above it is the height, 9330 / 13480, or 0.692.
  EXPECT_NEAR(SheetCells(2, A4Upright, A4Landscape).front().Scale, 0.69, 0.02);
}

TEST(Sheets, ExportPutsPagesOnSheetsAndCountsPages)
{
  TTempDir Dir;
  QByteArray Lines;
  for (int I = 1; I <= 200; ++I)
    Lines += "x := " + QByteArray::number(I) + ";\n";
  TPdfExportOptions Options;
  // 3 pages and 1.
  Options.Inputs = {Dir.Write("three.pas", Lines), Dir.Write("one.pas", "begin end.\n")};
  Options.Output = Dir.Path("out.pdf");
  Options.Sheets = {2, TDuplex::LongEdge};
  ExportPdf(Options);
  const TPdfText Pdf = ReadPdf(Options.Output);
  EXPECT_EQ(Pdf.PageSize, QStringLiteral("842x595")) << "A4 on its side";
  QFile Written(Options.Output);
  ASSERT_TRUE(Written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(Written.readAll().contains("/ViewerPreferences << /Duplex /DuplexFlipLongEdge >>"))
    << "a reader prints it on both sides";
  // Sheet 1: pages 1 and 2; sheet 2 (its back): page 3; the second file
  // on sheet 3, the front of the next sheet of paper.
  ASSERT_EQ(Pdf.Pages, 3);
  // The printed numbers count the pages of a file, while Pdf.Pages and PageText count sheets.
  EXPECT_TRUE(Pdf.PageText(1).contains(QStringLiteral("Page 1/3")));
  EXPECT_TRUE(Pdf.PageText(1).contains(QStringLiteral("Page 2/3")));
  EXPECT_TRUE(Pdf.PageText(2).contains(QStringLiteral("Page 3/3")));
  EXPECT_TRUE(Pdf.PageText(3).contains(QStringLiteral("Page 1/1")));
  // Outline entries point to sheets, so the second file is at 3 although it begins with the fourth
  // page.
  EXPECT_EQ(Pdf.Outline, (std::vector<std::pair<int, QString>>{{1, Options.Inputs[0]}, {3, Options.Inputs[1]}}));
  // Page 1 on the left half, page 2 on the right.
  const TPdfSpan* First = Pdf.Find(1, QStringLiteral("Page 1/3"));
  const TPdfSpan* Second = Pdf.Find(1, QStringLiteral("Page 2/3"));
  ASSERT_TRUE(First && Second);
  // 421 is half the sheet's width of 842 points.
  EXPECT_LT(First->X, 421);
  EXPECT_GT(Second->X, 421);

  // Four a sheet, the second file starts on the front of the third sheet.
  Options.Inputs = {Options.Inputs[1], Options.Inputs[0]};
  // The file of one page now comes first and takes sheet 1. Sheet 2 is left blank, and all three
  // pages of the other file fit on sheet 3.
  Options.Sheets = {4, TDuplex::ShortEdge};
  ExportPdf(Options);
  const TPdfText Four = ReadPdf(Options.Output);
  EXPECT_EQ(Four.PageSize, QStringLiteral("595x842"));
  ASSERT_EQ(Four.Pages, 3);
  EXPECT_TRUE(Four.PageText(2).trimmed().isEmpty()) << "the back of the first sheet of paper";
  EXPECT_TRUE(Four.PageText(3).contains(QStringLiteral("Page 3/3")));
}

TEST(Sheets, CommandLineTakesPagesPerSheetAndSides)
{
  const auto Parse = [](QStringList Arguments) {
    // The parser expects the program's name as the first argument, as in argv.
    Arguments.prepend(QStringLiteral("prentalo"));
    return ParseCommandLine(Arguments);
  };
  const TCommandLine Export = Parse({"--pdf", "o.pdf", "--nup", "4", "--duplex", "short", "a.pas"});
  ASSERT_EQ(Export.Command, TCommand::ExportPdf);
  EXPECT_EQ(Export.Export.Sheets.PagesPerSheet, 4);
  EXPECT_EQ(Export.Export.Sheets.Duplex, TDuplex::ShortEdge);
  const TCommandLine Print = Parse({"--print", "--duplex", "long", "a.pas"});
  ASSERT_EQ(Print.Command, TCommand::Print);
  EXPECT_EQ(Print.Print.Sheets.Duplex, TDuplex::LongEdge);
  // Two-sided printing is enough for this, even with one page a sheet.
  EXPECT_TRUE(Print.Print.Sheets.NeedOneJob());
  EXPECT_FALSE(Parse({"--pdf", "o.pdf", "a.pas"}).Export.Sheets.NeedOneJob());
  // In turn: a count that is not offered, a count that is no number, an unknown side, and a sheet
  // option with neither --pdf nor --print.
  for (const QStringList& Wrong : {QStringList{"--pdf", "o.pdf", "--nup", "3", "a.pas"},
                                   QStringList{"--pdf", "o.pdf", "--nup", "two", "a.pas"},
                                   QStringList{"--pdf", "o.pdf", "--duplex", "both", "a.pas"},
                                   QStringList{"--nup", "2", "a.pas"}}) {
    const TCommandLine Line = Parse(Wrong);
    EXPECT_EQ(Line.Command, TCommand::Usage) << Wrong.join(' ').toStdString();
  }
}

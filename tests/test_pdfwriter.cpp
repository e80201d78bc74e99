#include "platform/Exceptions.h"
#include "platform/PdfFont.h"
#include "platform/PdfPrinter.h"
#include "platform/Printer.h"
#include "tests/support/TempDir.h"

#include <QFont>
#include <QPageSize>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

// Qt's own PDF writer behind the same printer interface: the reference
// that our writer must draw like.
class TQtPdfPrinter : public TPagedPrinter {
public:
  TQtPdfPrinter(const QString& FileName, const QPageSize& Paper) : FWriter(FileName)
  {
    FWriter.setPageSize(Paper);
    Bind(&FWriter);
  }
  ~TQtPdfPrinter() override { Abort(); }

  int PageWidth() override { return FWriter.width(); }
  int PageHeight() override { return FWriter.height(); }
  bool ToFile() const override { return true; }

protected:
  QString Target() const override { return QStringLiteral("Qt's PDF writer"); }

private:
  QPdfWriter FWriter;
};

void SetFont(TCanvas& Canvas, const char* Name, int Size, TFontStyles Style, TColor Color)
{
  Canvas.Font.Name = QString::fromLatin1(Name);
  Canvas.Font.Size = Size;
  Canvas.Font.Style = Style;
  Canvas.Font.Color = Color;
}

// Every kind of call the pages make, and text that takes each way through
// the writer: cells of a fixed-pitch font, laid-out text, glyphs from a
// fallback face, lines under and through text, opaque backgrounds.
void DrawSample(TPrinter& Printer)
{
  TCanvas& Canvas = Printer.Canvas();
  Printer.BeginDoc();
  Canvas.Brush.Style = TBrushStyle::bsClear;
  SetFont(Canvas, "Courier New", 10, 0, clBlack);
  const int Row = Canvas.TextHeight(u"Xy");
  const int Cell = Canvas.TextWidth(u"0");
  // Glyph numbers of E, F, y and * are bytes that PDF strings escape.
  Canvas.TextOut(0, 0, u"procedure Grüße(const S: string); {EFy*}");
  SetFont(Canvas, "Courier New", 10, fsBold, clBlack);
  Canvas.TextOut(0, Row, u"begin");
  SetFont(Canvas, "Courier New", 10, fsItalic, clGray);
  Canvas.TextOut(6 * Cell, Row, u"{ (nested) \\ back\rslash }");
  SetFont(Canvas, "Courier New", 10, 0, clBlue);
  Canvas.TextOut(0, 2 * Row, u"'arrow → and omega Ω'");
  SetFont(Canvas, "Courier New", 10, fsUnderline | fsStrikeOut, clRed);
  Canvas.TextOut(0, 3 * Row, u"underlined");
  SetFont(Canvas, "Arial", 12, fsBold, clBlue);
  Canvas.Brush = TBrush{RGBToColor(255, 255, 128), TBrushStyle::bsSolid};
  Canvas.TextOut(0, 4 * Row, u"AVAWAY Page 1/2");
  Canvas.Pen = TPen{clBlack, 2};
  Canvas.Rectangle(0, 6 * Row, 40 * Cell, 7 * Row);
  Canvas.Brush.Style = TBrushStyle::bsClear;
  Canvas.Pen = TPen{clSilver, 1};
  Canvas.Rectangle(Cell, 8 * Row, 20 * Cell, 9 * Row);
  Canvas.Line(0, 10 * Row, 40 * Cell, 10 * Row);
  Printer.NewPage();
  SetFont(Canvas, "Arial", 8, 0, clMaroon);
  Canvas.TextOut(Printer.PageWidth() - Canvas.TextWidth(u"Printed 1 Jan 2027"), 0, u"Printed 1 Jan 2027");
  Printer.EndDoc();
}

// What differs between what two PDFs show, as the comparison script tells.
QString Differences(const QString& First, const QString& Second)
{
  QProcess Python;
  Python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(PRENTALO_TESTS_DIR "/pdf_compare.py"), First, Second});
  if (!Python.waitForFinished(60000))
    return QStringLiteral("the comparison did not finish");
  return QString::fromUtf8(Python.readAllStandardOutput() + Python.readAllStandardError()).trimmed();
}

} // namespace

TEST(PdfWriter, PagesHaveTheGeometryOfQtsWriter)
{
  TTempDir Dir;
  for (const auto Id : {QPageSize::A4, QPageSize::Letter, QPageSize::A3}) {
    TPdfPrinter Ours(Dir.Path("ours.pdf"), QPageSize(Id), QStringLiteral("t"));
    TQtPdfPrinter Qt(Dir.Path("qt.pdf"), QPageSize(Id));
    EXPECT_EQ(Ours.PageWidth(), Qt.PageWidth()) << QPageSize(Id).name().toStdString();
    EXPECT_EQ(Ours.PageHeight(), Qt.PageHeight()) << QPageSize(Id).name().toStdString();
  }
}

TEST(PdfWriter, DrawsWhatQtsWriterDraws)
{
  TTempDir Dir;
  {
    TPdfPrinter Ours(Dir.Path("ours.pdf"), QPageSize(QPageSize::A4), QStringLiteral("sample"));
    DrawSample(Ours);
    TQtPdfPrinter Qt(Dir.Path("qt.pdf"), QPageSize(QPageSize::A4));
    DrawSample(Qt);
  }
  EXPECT_EQ(Differences(Dir.Path("qt.pdf"), Dir.Path("ours.pdf")), QString());
}

TEST(PdfWriter, FailuresToWriteAreReported)
{
  TPdfPrinter Missing(QStringLiteral("/nonexistent/folder/out.pdf"), QPageSize(QPageSize::A4), QString());
  EXPECT_THROW(Missing.BeginDoc(), EPrinter);
  EXPECT_FALSE(Missing.Printing());

  // A full disk shows only when the buffered bytes go out.
  TPdfPrinter Full(QStringLiteral("/dev/full"), QPageSize(QPageSize::A4), QString());
  Full.BeginDoc();
  Full.Canvas().TextOut(0, 0, u"text");
  EXPECT_THROW(Full.EndDoc(), EPrinter);
  Full.Abort();
  EXPECT_FALSE(Full.Printing());
  EXPECT_THROW(Full.Canvas().TextOut(0, 0, u"after the job"), EInvalidOperation);
}

TEST(PdfWriter, SubsetKeepsTheGlyphsUsedAndThoseTheyAreBuiltFrom)
{
  const QRawFont Raw = QRawFont::fromFont(QFont(QStringLiteral("Liberation Sans"), 12));
  ASSERT_TRUE(Raw.isValid());
  const QList<quint32> Glyphs = Raw.glyphIndexesForString(QStringLiteral("Aéz"));
  const quint32 A = Glyphs[0];
  const quint32 EAcute = Glyphs[1];
  const quint32 Z = Glyphs[2];
  const quint32 E = Raw.glyphIndexesForString(QStringLiteral("e"))[0];
  const QByteArray Subset = TrueTypeSubset(Raw, {{A, u'A'}, {EAcute, u'é'}});
  const QRawFont Small(Subset, Raw.pixelSize());
  ASSERT_TRUE(Small.isValid());
  EXPECT_EQ(Small.pathForGlyph(A), Raw.pathForGlyph(A));
  EXPECT_EQ(Small.pathForGlyph(EAcute), Raw.pathForGlyph(EAcute));
  EXPECT_TRUE(Small.pathForGlyph(Z).isEmpty()) << "a glyph not used";
  EXPECT_EQ(Small.pathForGlyph(E).isEmpty(), Raw.fontTable("glyf").isEmpty())
    << "é is built from e in TrueType faces";
  EXPECT_LT(Subset.size(), Raw.fontTable("glyf").size());
}

/*
 * Checks the PDF printer against Qt's own: one drawing routine runs through TPdfPrinter and
 * through QPdfWriter, both reached as a TPrinter, and a Python script compares the two files they
 * leave. Other tests need no reference and look at one piece directly: the glyph subset, the
 * shared font faces, the spelling of strings and numbers, a job that cannot be written or is
 * aborted. A job runs from BeginDoc through drawing and NewPage to EndDoc, and a file is read back
 * only after that. Tests that need an altered font first register a patched copy of an installed
 * one.
 */
#include "platform/Exceptions.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfFont.h"
#include "pdf/PdfPrinter.h"
#include "platform/QtPrinter.h"
#include "tests/support/PdfText.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QtEndian>
#include <functional>
#include <latch>
#include <thread>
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
    // The paper must be set before painting starts: Qt applies a later page size only from the
    // next new page.
    FWriter.setPageSize(Paper);
    Bind(&FWriter);
  }
  // FWriter is destroyed before the base class is, so a job still open has to be ended here, while
  // the writer it draws on exists.
  ~TQtPdfPrinter() override { Abort(); }

  int PageWidth() override { return FWriter.width(); }
  int PageHeight() override { return FWriter.height(); }
  bool ToFile() const override { return true; }

protected:
  QString Target() const override { return QStringLiteral("Qt's PDF writer"); }

private:
  QPdfWriter FWriter;
};

// Sets all four properties, so nothing of the font used before carries over into the next text.
void SetFont(TCanvas& Canvas, const char* Name, int Size, TFontStyles Style, TColor Color)
{
  Canvas.Font.Name = QString::fromLatin1(Name);
  Canvas.Font.Size = Size;
  Canvas.Font.Style = Style;
  Canvas.Font.Color = Color;
}

// Every kind of call the pages make, and text that takes each way through
// the writer: cells of the fixed-pitch font Mono, laid-out text, glyphs from
// a fallback face, lines under and through text, opaque backgrounds.
void DrawSample(TPrinter& Printer, const char* Mono)
{
  TCanvas& Canvas = Printer.Canvas();
  Printer.BeginDoc();
  Canvas.Brush.Style = TBrushStyle::bsClear;
  SetFont(Canvas, Mono, 10, 0, clBlack);
  // Measured after the font is set, as both values depend on it. They form the grid for the whole
  // first page, including the Arial line and the rectangles.
  const int Row = Canvas.TextHeight(u"Xy");
  const int Cell = Canvas.TextWidth(u"0");
  // Glyph numbers of E, F, y and * are bytes that PDF strings escape.
  Canvas.TextOut(0, 0, u"procedure Grüße(const S: string); {EFy*}");
  SetFont(Canvas, Mono, 10, fsBold, clBlack);
  Canvas.TextOut(0, Row, u"begin");
  SetFont(Canvas, Mono, 10, fsItalic, clGray);
  // Column 6 leaves one cell free after the five letters of "begin". The text holds parentheses, a
  // backslash and, through \r, a real carriage return: characters with a meaning of their own
  // inside PDF strings.
  Canvas.TextOut(6 * Cell, Row, u"{ (nested) \\ back\rslash }");
  SetFont(Canvas, Mono, 10, 0, clBlue);
  Canvas.TextOut(0, 2 * Row, u"'arrow → omega Ω check ✓'"); // ✓ comes from a fallback face
  SetFont(Canvas, Mono, 10, fsUnderline | fsStrikeOut, clRed);
  Canvas.TextOut(0, 3 * Row, u"underlined");
  SetFont(Canvas, "Arial", 12, fsBold, clBlue);
  // From here the solid brush paints a background behind text and fills the first rectangle. The
  // second one is drawn after the brush is clear again and so is an outline only.
  Canvas.Brush = TBrush{RGBToColor(255, 255, 128), TBrushStyle::bsSolid};
  // Pairs such as AV and WA are ones that fonts commonly kern, so letter positions here need not
  // be the plain sum of the widths. Row 5 stays empty because 12 point text is taller than a row
  // measured at 10 points.
  Canvas.TextOut(0, 4 * Row, u"AVAWAY Page 1/2");
  Canvas.Pen = TPen{clBlack, 2};
  Canvas.Rectangle(0, 6 * Row, 40 * Cell, 7 * Row);
  Canvas.Brush.Style = TBrushStyle::bsClear;
  Canvas.Pen = TPen{clSilver, 1};
  Canvas.Rectangle(Cell, 8 * Row, 20 * Cell, 9 * Row);
  Canvas.Line(0, 10 * Row, 40 * Cell, 10 * Row);
  Printer.NewPage();
  SetFont(Canvas, "Arial", 8, 0, clMaroon);
  // The width is taken in the Arial 8 just set, so the text ends exactly at the right edge of the
  // page.
  Canvas.TextOut(Printer.PageWidth() - Canvas.TextWidth(u"Printed 1 Jan 2027"), 0, u"Printed 1 Jan 2027");
  Printer.EndDoc();
}

// A Liberation face from where Debian installs it, renamed (to a name of
// the same length) and, if Restricted, with a licence that forbids embedding
// it. Empty when the face is not installed.
QString AddRenamedFont(const QString& File, const char* Family, const char* Renamed, bool Restricted)
{
  // The patch works on the raw bytes of the font file. Table offsets are not recomputed, which is
  // why both names need the same length: "Liberation Mono" and "Restricted Mono" have 15
  // characters each.
  QFile Original(QStringLiteral("/usr/share/fonts/truetype/liberation/") + File);
  if (!Original.open(QIODevice::ReadOnly))
    return {};
  QByteArray Font = Original.readAll();
  // Puts a zero byte before each character, which is big-endian UTF-16 as long as the name is
  // plain ASCII.
  const auto Utf16 = [](const QByteArray& Text) {
    QByteArray Bytes;
    for (const char C : Text)
      Bytes.append('\0').append(C);
    return Bytes;
  };
  const QByteArray Name(Family);
  const QByteArray NewName(Renamed);
  // The name occurs with its space as the family and without it as the PostScript name, and each
  // may be stored in UTF-16 or in single bytes, so four replacements are made.
  for (const auto& [From, To] : {std::pair{Name, NewName}, std::pair{QByteArray(Name).replace(" ", ""),
                                                                      QByteArray(NewName).replace(" ", "")}}) {
    Font.replace(Utf16(From), Utf16(To));
    Font.replace(From, To);
  }
  // An OpenType file starts with a 12 byte header, its table count at byte 4. Then follow 16 byte
  // entries: the tag first, the table's offset at byte 8, all numbers big-endian.
  const int Tables = qFromBigEndian<quint16>(Font.constData() + 4);
  for (int I = 0; Restricted && I < Tables; ++I) {
    const int Entry = 12 + 16 * I;
    if (Font.mid(Entry, 4) == "OS/2") {
      const auto Offset = static_cast<int>(qFromBigEndian<quint32>(Font.constData() + Entry + 8));
      // Bytes 8 and 9 of the OS/2 table are the embedding permissions. The value 2 stands for a
      // restricted licence.
      Font[Offset + 8] = 0;
      Font[Offset + 9] = 2;
    }
  }
  // A negative number means Qt did not accept the bytes; the caller then gets the same empty
  // string as for a missing file. The name returned is the one Qt read from the patched font, so
  // callers can check that the renaming worked.
  const int Id = QFontDatabase::addApplicationFontFromData(Font);
  return Id < 0 ? QString() : QFontDatabase::applicationFontFamilies(Id).value(0);
}

// Draws the same job through our writer into ours.pdf and through Qt's
// into qt.pdf, both on A4.
void DrawThroughBoth(const TTempDir& Dir, const std::function<void(TPrinter&)>& Draw)
{
  // Draw runs twice and has to begin and end the job itself. Both printers are destroyed on
  // return, before a caller compares the files.
  TPdfPrinter Ours(Dir.Path("ours.pdf"), QPageSize(QPageSize::A4), QStringLiteral("sample"));
  Draw(Ours);
  TQtPdfPrinter Qt(Dir.Path("qt.pdf"), QPageSize(QPageSize::A4));
  Draw(Qt);
}

// What differs between what two PDFs show, as the comparison script tells.
QString Differences(const QString& First, const QString& Second, const QStringList& Options = {})
{
  // An empty result means that no difference was found. Error output is part of the result, so a
  // script that crashes with a message fails the test instead of passing for a match.
  QProcess Python;
  Python.start(QStringLiteral("/usr/bin/python3"),
               QStringList{QStringLiteral(PRENTALO_TESTS_DIR "/pdf_compare.py"), First, Second} + Options);
  // Also false when Python could not be started, so a missing interpreter is reported as a
  // difference too.
  if (!Python.waitForFinished(60000))
    return QStringLiteral("the comparison did not finish");
  return QString::fromUtf8(Python.readAllStandardOutput() + Python.readAllStandardError()).trimmed();
}

} // namespace

// No job is begun here: the page size has to be known from the paper alone, since callers lay out
// pages before they print.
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

// A TrueType face (Liberation Mono stands in for Courier New) and one with
// CFF outlines.
TEST(PdfWriter, DrawsWhatQtsWriterDraws)
{
  TTempDir Dir;
  for (const char* Mono : {"Courier New", "Nimbus Mono PS"}) {
    // The second round writes over the files of the first, so the comparison has to happen inside
    // the loop.
    DrawThroughBoth(Dir, [&](TPrinter& Printer) { DrawSample(Printer, Mono); });
    EXPECT_EQ(Differences(Dir.Path("qt.pdf"), Dir.Path("ours.pdf")), QString()) << Mono;
  }
}

TEST(PdfWriter, FacesThatMayNotBeEmbeddedAreDrawnAsOutlines)
{
  const QString Family =
    AddRenamedFont(QStringLiteral("LiberationMono-Regular.ttf"), "Liberation Mono", "Restricted Mono", true);
  if (Family.isEmpty())
    GTEST_SKIP() << "Liberation Mono is not installed";
  ASSERT_EQ(Family, QStringLiteral("Restricted Mono"));
  // The two faces differ only in name and in the permission bytes, so different answers can come
  // only from the licence.
  EXPECT_FALSE(TPdfFont::Embeddable(QRawFont::fromFont(QFont(Family, 10))));
  EXPECT_TRUE(TPdfFont::Embeddable(QRawFont::fromFont(QFont(QStringLiteral("Liberation Mono"), 10))));

  TTempDir Dir;
  const auto Draw = [&](TPrinter& Printer) {
    Printer.BeginDoc();
    TCanvas& Canvas = Printer.Canvas();
    Canvas.Brush.Style = TBrushStyle::bsClear;
    Canvas.Font.Name = Family;
    Canvas.Font.Size = 10;
    Canvas.Font.Color = clMaroon;
    Canvas.TextOut(100, 100, u"begin {closed} end;");
    Printer.EndDoc();
  };
  DrawThroughBoth(Dir, Draw);
  // Qt draws the same outlines, but embeds the face all the same.
  EXPECT_EQ(Differences(Dir.Path("qt.pdf"), Dir.Path("ours.pdf"), {QStringLiteral("--outlines")}), QString());
  QFile Ours(Dir.Path("ours.pdf"));
  ASSERT_TRUE(Ours.open(QIODevice::ReadOnly));
  // AddRenamedFont wrote this spaceless form as the PostScript name, which is the name a PDF gives
  // to a font it embeds.
  const QByteArray Pdf = Ours.readAll();
  EXPECT_FALSE(Pdf.contains("RestrictedMono")) << "no font embedded";
}

// Every worker's canvas asks for the faces it meets, most at once when an
// export starts: each face is read once, and one being read holds up only
// those that need that face.
TEST(PdfWriter, FacesAskedForOnManyThreadsAtOnceAreReadOnce)
{
  const std::vector<QString> Families = {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans"),
                                         QStringLiteral("Liberation Serif")};
  constexpr int Threads = 8;
  // Sized before the threads start: each thread appends only to its own element, so no lock is
  // needed.
  std::vector<std::vector<const hb_face_t*>> Faces(Threads);
  std::latch Start(Threads);
  std::vector<std::thread> Askers;
  for (int Thread = 0; Thread < Threads; ++Thread)
    Askers.emplace_back([&, Thread] {
      // A raw font belongs to the thread that made it.
      std::vector<QRawFont> Raws;
      // Each thread starts with a different family, so that some ask for the same face at once and
      // others for different ones. Thread 1 asks for DejaVu Sans, Liberation Serif, Liberation
      // Mono.
      for (std::size_t Family = 0; Family < Families.size(); ++Family)
        Raws.push_back(QRawFont::fromFont(QFont(Families[(Family + Thread) % Families.size()], 10)));
      std::vector<THbFace> Kept;
      // The raw fonts are made before this point, so that the threads are released together into
      // the calls under test.
      Start.arrive_and_wait();
      for (const QRawFont& Raw : Raws)
        Kept.push_back(TPdfFont::SharedEmbeddableFace(Raw));
      // Undoes the rotation, so that Faces is in the order of Families. For thread 4 and family 0
      // the index is (3 - 1 + 0) % 3 = 2, and Kept[2] was made from family (2 + 4) % 3 = 0.
      // Reducing Thread first keeps the unsigned subtraction from wrapping.
      for (std::size_t Family = 0; Family < Families.size(); ++Family)
        Faces[Thread].push_back(Kept[(Families.size() - Thread % Families.size() + Family) % Families.size()].get());
    });
  // Faces may be read only after every thread has been joined.
  for (std::thread& Asker : Askers)
    Asker.join();
  for (std::size_t Family = 0; Family < Families.size(); ++Family) {
    ASSERT_NE(Faces[0][Family], nullptr) << Families[Family].toStdString();
    for (int Thread = 1; Thread < Threads; ++Thread)
      EXPECT_EQ(Faces[Thread][Family], Faces[0][Family]) << Families[Family].toStdString() << " on thread " << Thread;
  }
  // Equal pointers across threads would prove little if different families shared one face as
  // well.
  EXPECT_NE(Faces[0][0], Faces[0][1]);
  EXPECT_NE(Faces[0][1], Faces[0][2]);
}

// Only the regular face is registered under the new name, so bold and italic have no face of their
// own and must be made from it.
TEST(PdfWriter, FacesWithoutBoldOrItalicAreThickenedAndSlantedAsQtDoes)
{
  const QString Family =
    AddRenamedFont(QStringLiteral("LiberationSans-Regular.ttf"), "Liberation Sans", "Plainfield Sans", false);
  if (Family.isEmpty())
    GTEST_SKIP() << "Liberation Sans is not installed";
  ASSERT_EQ(Family, QStringLiteral("Plainfield Sans"));

  TTempDir Dir;
  const auto Draw = [&](TPrinter& Printer) {
    Printer.BeginDoc();
    TCanvas& Canvas = Printer.Canvas();
    Canvas.Brush.Style = TBrushStyle::bsClear;
    Canvas.Font.Name = Family;
    Canvas.Font.Size = 24;
    const std::pair<TFontStyles, const char16_t*> Lines[] = {
      {fsItalic, u"Slanted Italic"}, {fsBold, u"Thickened Bold"}, {fsBold | fsItalic, u"Both"}};
    int Y = 0;
    for (const auto& [Style, Text] : Lines) {
      Canvas.Font.Style = Style;
      Canvas.TextOut(100, Y, Text);
      Y += 500;
    }
    Printer.EndDoc();
  };
  DrawThroughBoth(Dir, Draw);
  EXPECT_EQ(Differences(Dir.Path("qt.pdf"), Dir.Path("ours.pdf"), {QStringLiteral("--pixels")}), QString());
}

TEST(PdfWriter, FailuresToWriteAreReported)
{
  // The file is opened in BeginDoc, not in the constructor, and a failure there leaves no job
  // open.
  TPdfPrinter Missing(QStringLiteral("/nonexistent/folder/out.pdf"), QPageSize(QPageSize::A4), QString());
  EXPECT_THROW(Missing.BeginDoc(), EPrinter);
  EXPECT_FALSE(Missing.Printing());

  // A full disk shows only when the buffered bytes go out.
  TPdfPrinter Full(QStringLiteral("/dev/full"), QPageSize(QPageSize::A4), QString());
  Full.BeginDoc();
  Full.Canvas().TextOut(0, 0, u"text");
  EXPECT_THROW(Full.EndDoc(), EPrinter);
  // Abort must be allowed after a failed EndDoc, and must leave the printer outside a job, where
  // drawing is refused.
  Full.Abort();
  EXPECT_FALSE(Full.Printing());
  EXPECT_THROW(Full.Canvas().TextOut(0, 0, u"after the job"), EInvalidOperation);

  // Pages are written behind the drawing: a long document stops soon after
  // the disk fills, not at its end.
  const QString Line = QStringLiteral("procedure TMainForm.Print; begin SourceList.Print end;").repeated(2);
  TPdfPrinter LongFull(QStringLiteral("/dev/full"), QPageSize(QPageSize::A4), QString());
  LongFull.BeginDoc();
  // Lives outside the lambda so that the count survives the exception. It counts the pages whose
  // NewPage returned.
  int Pages = 0;
  const auto DrawPages = [&] {
    // The limit ends the loop if no error ever comes, so the test then fails instead of running
    // on.
    for (; Pages < 100000; ++Pages) {
      for (int Y = 0; Y < 60; ++Y)
        LongFull.Canvas().TextOut(0, Y * 200, Line);
      LongFull.NewPage();
    }
  };
  EXPECT_THROW(DrawPages(), EPrinter);
  EXPECT_LT(Pages, 5000);
  LongFull.Abort();
  EXPECT_FALSE(LongFull.Printing());
}

TEST(PdfWriter, AbortingWithPagesStillToWriteReturnsAtOnce)
{
  TTempDir Dir;
  TPdfPrinter Printer(Dir.Path("out.pdf"), QPageSize(QPageSize::A4), QString());
  Printer.BeginDoc();
  // 18000 lines of text, enough to leave pages waiting when the job is aborted.
  for (int Page = 0; Page < 300; ++Page) {
    for (int Y = 0; Y < 60; ++Y)
      Printer.Canvas().TextOut(0, Y * 200, QStringLiteral("line %1 of page %2").arg(Y).arg(Page));
    Printer.NewPage();
  }
  Printer.Abort();
  EXPECT_FALSE(Printer.Printing());
  // The same printer writes the same file again. A single page reading "again" shows that no page
  // of the aborted job reached the new one.
  Printer.BeginDoc();
  Printer.Canvas().TextOut(0, 0, u"again");
  Printer.EndDoc();
  const TPdfText Read = ReadPdf(Dir.Path("out.pdf"));
  EXPECT_EQ(Read.Pages, 1);
  EXPECT_EQ(Read.PageText(1).trimmed(), QStringLiteral("again"));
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
  // Glyphs keep their numbers in the subset, which is why the same indexes are looked up in both
  // fonts below. The equal pixel size makes the outlines comparable.
  const QByteArray Subset = FontSubset(FaceOf(Raw).get(), {A, EAcute});
  const QRawFont Small(Subset, Raw.pixelSize());
  ASSERT_TRUE(Small.isValid());
  EXPECT_EQ(Small.pathForGlyph(A), Raw.pathForGlyph(A));
  EXPECT_EQ(Small.pathForGlyph(EAcute), Raw.pathForGlyph(EAcute));
  // A dropped glyph still has its number, but an empty outline.
  EXPECT_TRUE(Small.pathForGlyph(Z).isEmpty()) << "a glyph not used";
  // In a face with a glyf table, e must survive although it was not asked for, or é would lose its
  // base letter. In a face without that table it must be gone.
  EXPECT_EQ(Small.pathForGlyph(E).isEmpty(), Raw.fontTable("glyf").isEmpty())
    << "é is built from e in TrueType faces";
  EXPECT_LT(Subset.size(), Raw.fontTable("glyf").size());
}

// Titles of the outline and the document, in every script.
TEST(PdfWriter, TextStringsAreUtf16WithAByteOrderMark)
{
  // Four hex digits for each UTF-16 unit, high byte first. U+1F600 lies above 16 bits and becomes
  // a surrogate pair: 0xF600 remains after subtracting 0x10000, its upper bits 0x3D give D83D and
  // its lower bits 0x200 give DE00.
  const std::pair<QString, QByteArray> Cases[] = {
    {QString(), "<FEFF>"},
    {QStringLiteral("Ab1"), "<FEFF004100620031>"},
    {QStringLiteral("Ω中"), "<FEFF03A94E2D>"},
    {QString::fromUtf8("\xf0\x9f\x98\x80"), "<FEFFD83DDE00>"},
    {QString(QChar(0xFFFF)) + QChar(0x00FF) + QChar(0x0100), "<FEFFFFFF00FF0100>"},
  };
  for (const auto& [Text, Expected] : Cases) {
    EXPECT_EQ(PdfText(Text), Expected) << Text.toStdString();
    QByteArray After = "/Title ";
    AppendPdfText(After, Text);
    EXPECT_EQ(After, "/Title " + Expected);
  }
}

TEST(PdfWriter, NumbersKeepFourDecimalsWithoutTrailingZeros)
{
  const struct {
    double Value;
    const char* Written;
  } Cases[] = {
    {0, "0"},           {3, "3"},          {-2, "-2"},          {0.5, "0.5"},           {-0.5, "-0.5"},
    {1.25, "1.25"},     {0.0001, "0.0001"}, {-0.00004, "0"},    {0.99996, "1"},         {-1.0001, "-1.0001"},
    {46.3906, "46.3906"}, {0.7529411, "0.7529"}, {12345.06789, "12345.0679"}, {1e10 + 0.5, "10000000000.5"},
  };
  for (const auto& Case : Cases) {
    // The leading x shows that the number is appended to what the string already holds.
    std::string Out = "x";
    AppendPdfNumber(Out, Case.Value);
    EXPECT_EQ(Out, std::string("x") + Case.Written) << Case.Value;
  }
}

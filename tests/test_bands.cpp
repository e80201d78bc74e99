/*
 * Draws page headers and footers and compares the result with exact expectations. The fixture's
 * canvas writes each drawing call to a log as one line of text, and its character sizes equal the
 * font size, so that positions follow from plain arithmetic. Cases change a band, clear the log,
 * draw, and then read the log by position: fill, text, page indicator, two rules. One case
 * measures with a real Qt canvas instead, because invented widths say nothing about combining
 * marks or surrogate pairs. Clock and default locale belong to the whole process and are put back
 * after each fixture case.
 */
#include "platform/DateTime.h"
#include "tests/support/TestSourceList.h"

#include "platform/QtCanvas.h"

#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

namespace {

// Band text is as high as the font's size in points and 10 a character
// wide, so a 12-point band is 18 high; source rows are 11 high.
class Bands : public ::testing::Test {
protected:
  // The size functions go in before the fonts and the layout, which are computed from them. Each
  // font is read, changed and set again, so that only its size differs from the list's defaults.
  void SetUp() override
  {
    List.Canvas.CharWidth = [](const TFont& F) { return F.Size; };
    List.Canvas.CharHeight = [](const TFont& F) { return F.Size; };
    TFont Font = List.Header().Font();
    Font.Size = 12;
    List.Header().SetFont(Font);
    TFont Source = List.Font();
    Source.Size = 11;
    List.SetFont(Source);
    QByteArray Text;
    for (int I = 0; I < 100; ++I)
      Text += "x\n";
    List.LoadText(Text);
    List.LayOut(500, 150);
    List.Header().SetText(QStringLiteral("unit.pas"));
    // Cases compare the whole log or count its entries from 0, so nothing logged during the set-up
    // may remain.
    List.Canvas.Log.clear();
  }
  void TearDown() override
  {
    // A case may install a clock that refers to one of its local variables. Dropping it here keeps
    // a later case from calling it after that variable is gone.
    SetClock({});
    QLocale::setDefault(QLocale::c());
  }

  TTestSourceList List;
};

// A band is one and a half times its text high, 18 for size 12, and the text is centred: (18 - 12)
// / 2 = 3. "Page 3/12" has nine characters of 7, so 63, and starts twice that from the right edge:
// 500 - 126 = 374, at height (18 - 7) / 2 = 5. The rules lie 2 outside the band, at -2 and 20.
TEST_F(Bands, HeaderDrawsBandTextIndicatorAndRules)
{
  // A hundred lines on twelve pages means nine lines a page. The indicator's total comes from this
  // count.
  ASSERT_EQ(List.PageCount(), 12);
  List.Header().Draw(3);
  EXPECT_EQ(List.Canvas.Log,
            (QStringList{
              "rect 0,0-500,18 brush solid #C0C0C0 pen #C0C0C0 1",
              "text 12,3 \"unit.pas\" #FF0000 plain size 12 font \"ARIAL\" brush solid #C0C0C0",
              "text 374,5 \"Page 3/12\" #000000 plain size 7 font \"ARIAL\" brush solid #C0C0C0",
              "line 0,-2-500,-2 pen #000000 2",
              "line 0,20-500,20 pen #000000 2",
            }));
}

// The footer ends at the page's bottom, so it starts at 150 - 18 = 132. Four log entries instead
// of five show that the indicator is absent. The fill sets the pen's colour but not its width,
// hence the 3 in the first entry.
TEST_F(Bands, FooterHasNoPageIndicatorAndUsesThePenItFinds)
{
  List.Canvas.Pen.Width = 3;
  List.Footer().Draw(0);
  ASSERT_EQ(List.Canvas.Log.size(), 4);
  EXPECT_EQ(List.Canvas.Log[0], "rect 0,132-500,150 brush solid #80FFFF pen #80FFFF 3");
  EXPECT_TRUE(List.Canvas.Log[1].startsWith("text 12,135 \"\""));
}

TEST_F(Bands, BlackAndWhiteBandHasNoFillAndBlackText)
{
  // The last argument asks for black and white. Without a fill the text is the first log entry,
  // and the brush must be clear or the text would paint a background of its own.
  DrawBand(List.PageCanvas(), List.Header().Band(), 0, 500, 3, 12, true);
  EXPECT_EQ(List.Canvas.Log,
            (QStringList{
              "text 12,3 \"unit.pas\" #000000 plain size 12 font \"ARIAL\" brush clear #FFFFFF",
              "text 374,5 \"Page 3/12\" #000000 plain size 7 font \"ARIAL\" brush clear #FFFFFF",
              "line 0,-2-500,-2 pen #000000 2",
              "line 0,20-500,20 pen #000000 2",
            }));
}

// A text too long for the band is cut from the left so that it ends a
// margin (one X) before "Page p/m": at a folder where "…/" and the rest
// fit, else inside the name. A band without the indicator (the footer)
// draws its text whole. Here a
// character is 12 wide and "Page 3/12" 63, so the indicator starts at
// Width - 126 and the text may take Width - 150.
TEST_F(Bands, LongTextIsCutFromTheLeftToEndBeforeThePageIndicator)
{
  // At width 500 the room is 350, or 29 characters: a path of 29 takes 348 and stays whole, one of
  // 30 would take 360 and is cut. At 310 the room is 160, enough for the 13 characters of
  // "…/aasmtai.pas" (156). At 305 it is 155, so the slash goes too.
  const QString Path = QStringLiteral("/usr/share/fpcsrc/3.2.2/compiler/aasmtai.pas");
  const struct {
    const char* Name;
    QString Text;
    int Width;
    int Page;
    QString Shown;
  } Cases[] = {
    {"short", "unit.pas", 500, 3, "unit.pas"},
    {"exactly as wide as the room", "/fpc/compiler/x86/aasmcpu.pas", 500, 3, "/fpc/compiler/x86/aasmcpu.pas"},
    {"one character too wide", "/fpc/compiler/x86/aasmcpu1.pas", 500, 3, "…/compiler/x86/aasmcpu1.pas"},
    {"the folders that fit", Path, 500, 3, "…/3.2.2/compiler/aasmtai.pas"},
    {"a narrower window", Path, 420, 3, "…/compiler/aasmtai.pas"},
    {"room for the name alone", Path, 310, 3, "…/aasmtai.pas"},
    {"one character less", Path, 305, 3, "…aasmtai.pas"},
    {"not even the name", Path, 250, 3, "…tai.pas"},
    {"room for the ellipsis alone", Path, 162, 3, "…"},
    {"no room at all", Path, 161, 3, ""},
    {"an indicator wider than the band", Path, 100, 3, ""},
    {"a name without folders", "a_unit_name_much_longer_than_the_room.pas", 500, 3,
     "…uch_longer_than_the_room.pas"},
    {"a longer indicator", Path, 500, 1234, "…/compiler/aasmtai.pas"},
    {"no indicator", Path, 300, 0, Path},
  };
  for (const auto& [Name, Text, Width, Page, Shown] : Cases) {
    TBand Band = List.Header().Band();
    Band.Text = Text;
    List.Canvas.Log.clear();
    // The page count is never below the page, so page 1234 gives "Page 1234/1234": 14 characters,
    // 98 wide. That leaves 500 - 196 - 24 = 280 for the text, 23 characters.
    DrawBand(List.PageCanvas(), Band, 0, Width, Page, std::max(Page, 12));
    // Entry 0 is the fill and entry 1 the text, logged even when nothing of it is left. value()
    // returns an empty string for a missing entry, so a short log fails the match and does not
    // stop the program.
    const QRegularExpressionMatch Drawn =
      QRegularExpression(QStringLiteral("^text 12,3 \"(.*)\" #FF0000")).match(List.Canvas.Log.value(1));
    ASSERT_TRUE(Drawn.hasMatch()) << Name << ": " << List.Canvas.Log.join('\n').toStdString();
    EXPECT_EQ(Drawn.captured(1), Shown) << Name;
    if (Page > 0 && !Shown.isEmpty()) {
      // Takes the x out of "text 374,5 ...": the second word, up to its comma.
      const int LabelLeft = List.Canvas.Log.value(2).section(u' ', 1, 1).section(u',', 0, 0).toInt();
      EXPECT_LE(12 + 12 * Shown.size(), LabelLeft - 12) << Name << ": it ends a margin before the indicator";
    }
  }
}

// On a real canvas, wide characters, pairs of surrogates, marks and
// right-to-left text: the text cut fits, is the text's own end after "…",
// starts where a character starts, and takes as much as fits.
TEST(BandText, CutFitsAndSplitsNoCharacter)
{
  QImage Image(10, 10, QImage::Format_RGB32);
  // A fixed 96 dots per inch, given per metre, keeps the widths independent of any screen.
  Image.setDotsPerMeterX(qRound(96 / 0.0254));
  Image.setDotsPerMeterY(qRound(96 / 0.0254));
  TQtCanvas Canvas(&Image, QStringLiteral("not drawing"));
  Canvas.Font.Name = QStringLiteral("Arial");
  Canvas.Font.Size = 10;
  Canvas.Font.Style = fsBold;
  const QString Texts[] = {
    QString::fromUtf8("/home/用户/项目/编译器/很长的源代码文件名字.pas"),
    QString::fromUtf8("/p/😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀.pas"),
    QString::fromUtf8("/p/e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301.pas"),
    QString::fromUtf8("/المشروع/مجلد/ملف_طويل_جدا_جدا.pas"),
    QStringLiteral("/tmp/a\\x1bb\\nc/unit.pas"),
  };
  // Going 10 past the full width in steps of 7 makes sure that at least one room holds the whole
  // text.
  for (const QString& Text : Texts)
    for (int Room = 0; Room <= Canvas.TextWidth(Text) + 10; Room += 7) {
      const QString Cut = CutFromLeft(Canvas, Text, Room);
      const std::string Where = (Text + QStringLiteral(" in %1").arg(Room)).toStdString();
      // Nothing at all is right only where even the ellipsis is too wide.
      if (Cut.isEmpty()) {
        EXPECT_GT(Canvas.TextWidth(u"…"), Room) << Where;
        continue;
      }
      EXPECT_LE(Canvas.TextWidth(Cut), Room) << Where;
      if (Cut == Text)
        continue;
      ASSERT_TRUE(Cut.startsWith(u'…')) << Where;
      const QString Tail = Cut.mid(1);
      EXPECT_TRUE(Text.endsWith(Tail)) << Where;
      if (Tail.isEmpty())
        continue;
      QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Text);
      EXPECT_TRUE(Finder.isAtBoundary() || (Finder.setPosition(Text.size() - Tail.size()), Finder.isAtBoundary()))
        << Where;
      // A cut at a folder may leave room unused, so only a cut inside a name has to be the longest
      // possible. The check puts back one grapheme, which may be several UTF-16 units, and expects
      // it not to fit.
      if (!Tail.startsWith(u'/')) {
        Finder.setPosition(Text.size() - Tail.size());
        const qsizetype Longer = Finder.toPreviousBoundary();
        EXPECT_GT(Canvas.TextWidth(u'…' + Text.mid(Longer)), Room) << Where << ": one more character would not fit";
      }
    }
}

// The odd values set first would change if a hidden band touched font or pen before finding that
// it has nothing to draw.
TEST_F(Bands, HiddenBandDrawsNothingAndLeavesTheCanvas)
{
  List.Canvas.Font.Size = 99;
  List.Canvas.Pen.Width = 5;
  List.Canvas.Brush.Style = TBrushStyle::bsSolid;
  List.Header().SetShow(false);
  List.Header().Draw(1);
  EXPECT_TRUE(List.Canvas.Log.isEmpty());
  EXPECT_EQ(List.Canvas.Font.Size, 99);
  EXPECT_EQ(List.Canvas.Pen.Width, 5);
  EXPECT_EQ(List.Canvas.Brush.Style, TBrushStyle::bsSolid);
}

TEST_F(Bands, PageIndicatorIsHalfTheBandFontAtLeastSeven)
{
  for (const auto& [BandSize, LabelSize] : {std::pair{12, 7}, {15, 8}, {13, 7}, {20, 10}, {21, 10}, {23, 12}}) {
    TFont Font = List.Header().Font();
    Font.Size = BandSize;
    List.Header().SetFont(Font);
    List.Canvas.Log.clear();
    List.Header().Draw(1);
    EXPECT_TRUE(List.Canvas.Log[2].contains(QStringLiteral("size %1 ").arg(LabelSize))) << BandSize;
    EXPECT_EQ(List.Header().Font().Size, BandSize) << "the band keeps its own size";
  }
}

TEST_F(Bands, TextTallerThanTheBandRisesAboveItsTop)
{
  // H = 20 (text 13 high), the band text itself 23 high.
  List.Canvas.CharHeight = [](const TFont&) { return 13; };
  List.Canvas.TextHeights[QStringLiteral("tall")] = 23;
  // The character height changed after the fixture's layout, so the band heights must be computed
  // anew before Top() is read.
  List.UpdateLayout();
  List.Footer().SetText(QStringLiteral("tall"));
  List.Canvas.Log.clear();
  // Centring gives (20 - 23) / 2, which integer division truncates to -1. Rounding down would give
  // -2 and move the text one higher.
  const int Top = List.Footer().Top();
  List.Footer().Draw(0);
  EXPECT_TRUE(List.Canvas.Log[1].startsWith(QStringLiteral("text 12,%1 ").arg(Top - 1)));
}

TEST_F(Bands, FooterShowsTheTimeOfDrawingAndOnlyTheDateAtMidnight)
{
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QDateTime Clock(QDate(1999, 2, 16), QTime(14, 7, 53));
  // The clock reads the local variable by reference, so assigning to Clock moves the time for the
  // next DrawPage.
  SetClock([&] { return Clock; });
  List.DrawPage(1);
  EXPECT_EQ(List.Footer().Text(), "Printed 2/16/99 2:07:53 PM");
  Clock = QDateTime(QDate(1999, 2, 17), QTime(0, 0, 0));
  List.Footer().SetShow(false);
  List.DrawPage(1);
  EXPECT_EQ(List.Footer().Text(), "Printed 2/17/99") << "rewritten even when hidden";
  Clock = QDateTime(QDate(1999, 2, 17), QTime(0, 0, 0, 500));
  List.DrawPage(1);
  EXPECT_EQ(List.Footer().Text(), "Printed 2/17/99") << "to the second";
  Clock = QDateTime(QDate(1999, 2, 17), QTime(0, 0, 1));
  List.DrawPage(1);
  EXPECT_EQ(List.Footer().Text(), "Printed 2/17/99 12:00:01 AM");
}

// The system clock's text is kept for the rest of its second: it must
// still follow the clock, and a change of locale within that second.
TEST_F(Bands, FooterTimeFromTheSystemClockFollowsTheLocale)
{
  // The second may change between two calls, so the text may match the time taken just before or
  // just after it. Comparing with one of them alone would fail now and then.
  const auto Expected = [] {
    const QString Before = DateTimeToStr(QDateTime::currentDateTime());
    const QString Text = NowToStr();
    const QString After = DateTimeToStr(QDateTime::currentDateTime());
    return Text == Before || Text == After;
  };
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_TRUE(Expected());
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_TRUE(Expected()) << NowToStr().toStdString();
  EXPECT_TRUE(NowToStr().contains(u'.')) << "German dates: day.month.year";
}

} // namespace
